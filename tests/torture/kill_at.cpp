// An interposer for the kill torture of dustmaint (LD_PRELOAD): it counts the calls that change
// files (a write or pwrite to a file, a truncate, a sync, a rename, an unlink) and at the k-th
// one kills the process with SIGKILL, just before the call or just after it, or makes that one
// call fail with EIO. Writes to the standard descriptors (the console) are not counted.
//
//   DUSTMARROW_KILL_AT=k            the call to act at, from 1; unset: only count
//   DUSTMARROW_KILL_HOW=before|after|fail
//   DUSTMARROW_KILL_COUNT=path      where the number of calls seen is written at exit
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long g_calls = 0;

long KillAt() {
  const char* at = std::getenv("DUSTMARROW_KILL_AT");
  return at != nullptr ? std::atol(at) : 0;
}

enum class How { kBefore, kAfter, kFail };

How KillHow() {
  const char* how = std::getenv("DUSTMARROW_KILL_HOW");
  if (how != nullptr && std::strcmp(how, "after") == 0) return How::kAfter;
  if (how != nullptr && std::strcmp(how, "fail") == 0) return How::kFail;
  return How::kBefore;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Runs one counted call: `call` is the real one.
template <typename Result, typename Call>
Result Counted(Call call) {
  const long number = ++g_calls;
  const bool here = number == KillAt();
  const How how = KillHow();
  if (here && how == How::kBefore) ::kill(::getpid(), SIGKILL);
  if (here && how == How::kFail) {
    errno = EIO;
    return static_cast<Result>(-1);
  }
  const Result result = call();
  if (here && how == How::kAfter) ::kill(::getpid(), SIGKILL);
  return result;
}

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("DUSTMARROW_KILL_COUNT");
  if (path == nullptr) return;
  if (std::FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%ld\n", g_calls);
    std::fclose(out);
  }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd <= STDERR_FILENO) return real(fd, buffer, count);
  return Counted<ssize_t>([&] { return real(fd, buffer, count); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Counted<ssize_t>([&] { return real(fd, buffer, count, offset); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Counted<ssize_t>([&] { return real(fd, buffer, count, offset); });
}

int ftruncate(int fd, off_t length) {
  static const auto real = Next<int (*)(int, off_t)>("ftruncate");
  return Counted<int>([&] { return real(fd, length); });
}

int ftruncate64(int fd, off64_t length) {
  static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
  return Counted<int>([&] { return real(fd, length); });
}

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  return Counted<int>([&] { return real(fd); });
}

int fdatasync(int fd) {
  static const auto real = Next<int (*)(int)>("fdatasync");
  return Counted<int>([&] { return real(fd); });
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  return Counted<int>([&] { return real(from, to); });
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return Counted<int>([&] { return real(from_directory, from, to_directory, to); });
}

int unlink(const char* path) {
  static const auto real = Next<int (*)(const char*)>("unlink");
  return Counted<int>([&] { return real(path); });
}

}  // extern "C"
