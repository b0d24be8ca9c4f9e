#include "maint/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/errors.h"

namespace dustmarrow::maint {
namespace {

// The length of the file, or -1 when there is none.
off_t LengthOrMissing(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return status.st_size;
  if (errno == ENOENT) return -1;
  ThrowFileError("stat", path.string());
}

void SyncDirectoryOf(const std::filesystem::path& path) {
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowFileError("open", directory.string());
  const bool synced = ::fsync(fd) == 0;
  const int error_number = errno;
  ::close(fd);
  if (!synced) {
    errno = error_number;
    ThrowFileError("sync", directory.string());
  }
}

void Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    ThrowFileError("rename " + from.string() + " to", to.string());
  }
  SyncDirectoryOf(to);
}

}  // namespace

void RecoverScratch(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  if (LengthOrMissing(scratch) <= 0) return;
  if (LengthOrMissing(file) <= 0) {
    // The packed copy may not have reached the disk before the run stopped; flush it first, so
    // that the rename can never leave an empty file in the place of a whole one.
    RecordFile packed(scratch, 1);
    packed.Sync();
    packed.Close();
    Rename(scratch, file);
    return;
  }
  RecordFile stale(scratch, 1);
  stale.Clear();
  stale.Close();
}

void ReplaceWithScratch(RecordFile& file, RecordFile& scratch) {
  scratch.Sync();
  const std::filesystem::path from = scratch.Path();
  const std::filesystem::path to = file.Path();
  scratch.Close();
  file.Close();
  Rename(from, to);
}

}  // namespace dustmarrow::maint
