#include "common/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <utility>

#include "common/errors.h"

namespace dustmarrow {

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length)
    : path_(path), record_length_(record_length) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowFileError("open", path.string());
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)),
      record_length_(other.record_length_),
      fd_(std::exchange(other.fd_, -1)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    record_length_ = other.record_length_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::int64_t RecordFile::Length() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) ThrowFileError("stat", path_.string());
  return static_cast<std::int64_t>(status.st_size);
}

std::int64_t RecordFile::Count() const {
  return RecordCount(Length(), record_length_);
}

std::string RecordFile::Read(std::int64_t n) const {
  return ReadRecords(n, 1);
}

std::string RecordFile::ReadRecords(std::int64_t first, std::int64_t count) const {
  const std::size_t length = count > 0 ? static_cast<std::size_t>(count) * record_length_ : 0;
  std::string records(length, '\0');
  if (first < 1) return records;
  const off_t offset = static_cast<off_t>(first - 1) * static_cast<off_t>(record_length_);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd_, records.data() + done, length - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("read", path_.string());
    }
    if (got == 0) break;  // the end of the file: the rest stays zero
    done += static_cast<std::size_t>(got);
  }
  return records;
}

void RecordFile::Write(std::int64_t n, std::string_view bytes) {
  if (bytes.size() != record_length_) {
    errno = EINVAL;
    ThrowFileError("write", path_.string());
  }
  WriteRecords(n, bytes);
}

void RecordFile::WriteRecords(std::int64_t first, std::string_view bytes) {
  if (first < 1 || bytes.size() % record_length_ != 0) {
    errno = EINVAL;
    ThrowFileError("write", path_.string());
  }
  const off_t offset = static_cast<off_t>(first - 1) * static_cast<off_t>(record_length_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("write", path_.string());
    }
    done += static_cast<std::size_t>(put);
  }
}

void RecordFile::Sync() {
  if (::fsync(fd_) != 0) ThrowFileError("sync", path_.string());
}

void RecordFile::Clear() {
  if (::ftruncate(fd_, 0) != 0) ThrowFileError("truncate", path_.string());
}

void RecordFile::Close() {
  if (fd_ >= 0) {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) ThrowFileError("close", path_.string());
  }
}

}  // namespace dustmarrow
