// Passes over a whole record file that hold only a fixed number of records in memory at a time,
// however long the file is: the packing reads every record of the player or mail file once and
// writes the kept ones to its scratch file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/record_file.h"

namespace dustmarrow::maint {

// How many records one read or write moves: a few hundred kilobytes of mail at most.
inline constexpr std::int64_t kRecordsPerBatch = 256;

// Records 1 to file.Count() in order. A short last record reads with its missing bytes as zero.
class RecordReader {
 public:
  explicit RecordReader(const RecordFile& file);

  // The next record, valid until the next call; false after the last one.
  bool Next(std::string_view& record);
  // The number of the record Next gave last.
  std::int64_t Number() const { return next_ - 1; }

 private:
  const RecordFile& file_;
  std::int64_t count_;
  std::int64_t next_ = 1;
  std::string batch_;
  std::int64_t batch_first_ = 1;
};

// Appends records at numbers 1, 2, 3 ... of a file that starts empty.
class RecordWriter {
 public:
  explicit RecordWriter(RecordFile& file) : file_(file) {}

  void Add(std::string_view record);
  // Writes what is held back; call it before the file is synced.
  void Flush();

 private:
  RecordFile& file_;
  std::string batch_;
  std::int64_t written_ = 0;
};

}  // namespace dustmarrow::maint
