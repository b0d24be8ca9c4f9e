// A random-access file of fixed-length records, numbered from 1, with nothing else in it: the
// player file, the mail file, the guns file and the nightly run's scratch files.
//
// A damaged file whose length is not a whole number of records still works: the count rounds to
// the nearest whole number, a short last record reads with its missing bytes as zero, and nothing
// is ever truncated. A write that fails leaves the file as it was (see file_system.h); every
// failure of the operating system throws FileError.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace dustmarrow {

// The number of records every program sees in a file of `length` bytes: the length divided by the
// record length, rounded to the nearest whole number (a half to the even neighbour).
inline std::int64_t RecordCount(std::int64_t length, std::size_t record_length) {
  const double records = static_cast<double>(length) / static_cast<double>(record_length);
  return static_cast<std::int64_t>(std::nearbyint(records));
}

class RecordFile {
 public:
  // Opens the file for reading and writing, creating it empty when it is missing, as a game file
  // (OpenGameFile: no links, nothing but a regular file).
  RecordFile(const std::filesystem::path& path, std::size_t record_length);
  // Works on a file opened already, as the caller chose to open it.
  RecordFile(File file, std::size_t record_length);

  // The file length divided by the record length, rounded to the nearest whole number.
  std::int64_t Count() const;
  std::int64_t Length() const { return file_.Length(); }

  // Record n (from 1): exactly RecordLength() bytes, zero where the file ends first.
  std::string Read(std::int64_t n) const;
  // Writes record n; n = Count() + 1 appends. `bytes` must be one record long.
  void Write(std::int64_t n, std::string_view bytes);

  // `count` records from record `first` on in one read, zero where the file ends first: what a
  // pass over a whole file uses instead of one system call per record.
  std::string ReadRecords(std::int64_t first, std::int64_t count) const;
  // Whole records from record `first` on in one write. `bytes` must be a whole number of records.
  void WriteRecords(std::int64_t first, std::string_view bytes);

  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }

  std::size_t RecordLength() const { return record_length_; }
  const std::filesystem::path& Path() const { return file_.Path(); }
  // The open file itself, for what only the file layer does (ReplaceFileAtomically).
  File& Handle() { return file_; }

 private:
  File file_;
  std::size_t record_length_;
};

}  // namespace dustmarrow
