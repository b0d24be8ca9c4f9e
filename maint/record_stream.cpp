/*
 * Moves records in batches: the reader refills its buffer once the next record lies past it, and
 * the writer empties its own when full or flushed.
 */
#include "maint/record_stream.h"

#include <algorithm>

namespace dustmarrow::maint {

RecordReader::RecordReader(const RecordFile& file) : file_(file), count_(file.Count()) {}

bool RecordReader::Next(std::string_view& record) {
  if (next_ > count_) return false;
  const auto length = static_cast<std::int64_t>(file_.RecordLength());
  const std::int64_t held = static_cast<std::int64_t>(batch_.size()) / length;
  // The empty first batch holds 0 records, so the first call loads too; 600 records load from 1,
  // 257 and 513, the last load asking for 88.
  if (next_ >= batch_first_ + held) {
    batch_first_ = next_;
    batch_ = file_.ReadRecords(next_, std::min(kRecordsPerBatch, count_ - next_ + 1));
  }
  record = std::string_view(batch_).substr(
      static_cast<std::size_t>((next_ - batch_first_) * length), file_.RecordLength());
  ++next_;
  return true;
}

void RecordWriter::Add(std::string_view record) {
  batch_.append(record);
  if (batch_.size() >= kRecordsPerBatch * file_.RecordLength()) Flush();
}

void RecordWriter::Flush() {
  if (batch_.empty()) return;
  file_.WriteRecords(written_ + 1, batch_);
  written_ += static_cast<std::int64_t>(batch_.size() / file_.RecordLength());
  batch_.clear();
}

}  // namespace dustmarrow::maint
