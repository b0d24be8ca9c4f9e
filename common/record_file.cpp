/*
 * Places record n at byte (n - 1) times the record length and passes the single-record calls on to
 * the multi-record ones, so that the offset is worked out in one place for reading and one for
 * writing.
 */
#include "common/record_file.h"

#include <cerrno>
#include <cmath>
#include <utility>

#include "common/errors.h"

namespace dustmarrow {

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length)
    : RecordFile(OpenGameFile(path, O_RDWR | O_CREAT), record_length) {}

RecordFile::RecordFile(File file, std::size_t record_length)
    : file_(std::move(file)), record_length_(record_length) {}

std::int64_t RecordFile::Count() const {
  return RecordCount(Length(), record_length_);
}

std::string RecordFile::Read(std::int64_t n) const {
  return ReadRecords(n, 1);
}

std::string RecordFile::ReadRecords(std::int64_t first, std::int64_t count) const {
  const std::size_t length = count > 0 ? static_cast<std::size_t>(count) * record_length_ : 0;
  std::string records(length, '\0');
  // A number below 1 reads as zero bytes without a look at the file.
  if (first < 1) return records;
  // What lies past the end of the file stays zero.
  file_.ReadAt((first - 1) * static_cast<std::int64_t>(record_length_), records.data(), length);
  return records;
}

void RecordFile::Write(std::int64_t n, std::string_view bytes) {
  if (bytes.size() != record_length_) {
    errno = EINVAL;
    ThrowFileError("write", Path().string());
  }
  WriteRecords(n, bytes);
}

void RecordFile::WriteRecords(std::int64_t first, std::string_view bytes) {
  if (first < 1 || bytes.size() % record_length_ != 0) {
    errno = EINVAL;
    ThrowFileError("write", Path().string());
  }
  // With 142-byte records, record 3 starts at byte 284; the check above keeps the offset from
  // going negative.
  file_.WriteAt((first - 1) * static_cast<std::int64_t>(record_length_), bytes);
}

}  // namespace dustmarrow
