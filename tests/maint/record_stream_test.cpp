#include "maint/record_stream.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/mail.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow::maint {
namespace {

using testing::TempDir;

std::string NumberedRecords(int count, std::size_t length) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    std::string record = std::to_string(i);
    record.resize(length, '.');
    bytes += record;
  }
  return bytes;
}

TEST(RecordFile, ReadsAndWritesRunsOfRecords) {
  TempDir dir;
  dir.Write("data", NumberedRecords(5, 4) + "xy");  // record 6 is 2 of 4 bytes
  RecordFile file(dir / "data", 4);
  EXPECT_EQ(file.ReadRecords(2, 3), "2...3...4...");
  EXPECT_EQ(file.ReadRecords(5, 3), std::string("5...xy\0\0", 8) + std::string(4, '\0'));
  EXPECT_EQ(file.ReadRecords(1, 0), "");
  file.WriteRecords(2, "AAAABBBB");
  file.WriteRecords(7, "CCCC");
  EXPECT_THROW(file.WriteRecords(1, "DDD"), FileError);
  EXPECT_THROW(file.WriteRecords(0, "DDDD"), FileError);
  file.Close();
  EXPECT_EQ(dir.Read("data"), std::string("1...AAAABBBB4...5...xy\0\0CCCC", 28));
}

TEST(RecordReader, GivesEveryRecordInOrderAcrossBatches) {
  for (const int count : {0, 1, int{kRecordsPerBatch} - 1, int{kRecordsPerBatch},
                          int{kRecordsPerBatch} + 1, 3 * int{kRecordsPerBatch} + 7}) {
    TempDir dir;
    const std::string bytes = NumberedRecords(count, 6);
    dir.Write("data", bytes);
    RecordFile file(dir / "data", 6);
    RecordReader reader(file);
    std::string seen;
    std::string_view record;
    std::int64_t numbers = 0;
    while (reader.Next(record)) {
      seen += record;
      numbers += reader.Number() == numbers + 1 ? 1 : 0;
    }
    EXPECT_EQ(seen, bytes) << count << " records";
    EXPECT_EQ(numbers, count) << count << " records";
  }
}

TEST(RecordWriter, AppendsFromRecordOneInBatches) {
  TempDir dir;
  RecordFile file(dir / "data", 6);
  RecordWriter writer(file);
  const std::string bytes = NumberedRecords(2 * int{kRecordsPerBatch} + 3, 6);
  for (std::size_t at = 0; at < bytes.size(); at += 6)
    writer.Add(std::string_view(bytes).substr(at, 6));
  writer.Flush();
  writer.Flush();  // nothing held back: nothing written twice
  file.Close();
  EXPECT_EQ(dir.Read("data"), bytes);
}

TEST(MailField, EachFieldWhereItLies) {
  std::string bytes;
  for (int i = 0; i < 540; ++i) bytes += static_cast<char>('A' + i % 26);
  struct {
    std::string MailRecord::*field;
    std::size_t offset, width;
  } const kCases[] = {
      {&MailRecord::SentOn, 0, 10},         {&MailRecord::FromFirst, 10, 25},
      {&MailRecord::FromLast, 35, 25},      {&MailRecord::ToUserFirst, 60, 15},
      {&MailRecord::ToUserLast, 75, 15},    {&MailRecord::ToCowboyFirst, 90, 25},
      {&MailRecord::ToCowboyLast, 115, 25}, {&MailRecord::Line1, 140, 80},
      {&MailRecord::Line2, 220, 80},        {&MailRecord::Line3, 300, 80},
      {&MailRecord::Line4, 380, 80},        {&MailRecord::Line5, 460, 80},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MailField(bytes, c.field), bytes.substr(c.offset, c.width)) << c.offset;
  }
}

}  // namespace
}  // namespace dustmarrow::maint
