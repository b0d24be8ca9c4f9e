/*
 * Checks fixed-length records byte for byte. Reading, writing and batching work on a file in a
 * temporary directory, with RecordReader and RecordWriter each built over a RecordFile; the mail
 * test cuts fields out of a string and needs no file. Written data is compared after the writer is
 * flushed and the file closed.
 */
#include "maint/record_stream.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/mail.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow::maint {
namespace {

using testing::TempDir;

// Pads each number with dots to the record length, so a misplaced record shows by its number:
// count 2 and length 4 give "1...2...". The resize would also cut a number with more digits than
// length.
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
  // Reading past the end gives zero bytes: record 6 has its missing two filled in, and record 7 is
  // all zeros. The explicit length 8 keeps the zeros inside the literal.
  EXPECT_EQ(file.ReadRecords(5, 3), std::string("5...xy\0\0", 8) + std::string(4, '\0'));
  EXPECT_EQ(file.ReadRecords(1, 0), "");
  file.WriteRecords(2, "AAAABBBB");
  // Record 7 starts at byte 24 but the file ends at 22, so the write leaves a gap of two bytes
  // that read as zero.
  file.WriteRecords(7, "CCCC");
  // Three bytes are no whole record of 4, and records count from 1, so both calls throw and record
  // 1 stays as it was.
  EXPECT_THROW(file.WriteRecords(1, "DDD"), FileError);
  EXPECT_THROW(file.WriteRecords(0, "DDDD"), FileError);
  file.Close();
  EXPECT_EQ(dir.Read("data"), std::string("1...AAAABBBB4...5...xy\0\0CCCC", 28));
}

TEST(RecordReader, GivesEveryRecordInOrderAcrossBatches) {
  // Sizes on both sides of a batch border, where a reader could drop, repeat or invent a record.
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
      // Goes up only when the number is the next one expected. After a skip from 1 to 3 it stays
      // at 1, and the final count comes out short.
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
  // Two full batches and three records over; those three fill no batch and depend on Flush.
  const std::string bytes = NumberedRecords(2 * int{kRecordsPerBatch} + 3, 6);
  for (std::size_t at = 0; at < bytes.size(); at += 6)
    writer.Add(std::string_view(bytes).substr(at, 6));
  writer.Flush();
  writer.Flush();  // nothing held back: nothing written twice
  file.Close();
  EXPECT_EQ(dir.Read("data"), bytes);
}

// A letter written out byte by byte; every field is read back exactly, blanks and all, so that a
// field read one byte early, late, short or long shows.
TEST(MailField, EachFieldWhereItLies) {
  const std::string kSentOn = "12-21-1989";
  const std::string kFromFirst = "Wild                     ";
  const std::string kFromLast = "Bill                     ";
  const std::string kToUserFirst = "Mary           ";
  const std::string kToUserLast = "Ann Smith      ";
  const std::string kToCowboyFirst = "Calamity                 ";
  const std::string kToCowboyLast = "Jane                     ";
  const std::string kLine1 = "You shot me down." + std::string(63, ' ');
  const std::string kLine2 = "I want my gold back." + std::string(60, ' ');
  const std::string kLine3 = std::string(80, '3');
  // Line4 is marked in its last byte and Line5 in both end bytes. Line4 read one byte early would
  // begin with a 3 from Line3 and lose its own 4.
  const std::string kLine4 = std::string(79, ' ') + "4";
  const std::string kLine5 = "5" + std::string(78, ' ') + "!";
  const std::string bytes = kSentOn + kFromFirst + kFromLast + kToUserFirst + kToUserLast +
                            kToCowboyFirst + kToCowboyLast + kLine1 + kLine2 + kLine3 + kLine4 +
                            kLine5;
  // Stops the test here if the layout has the wrong total length, since the comparisons below
  // would then mean little.
  ASSERT_EQ(bytes.size(), kMailRecordLength);
  struct {
    const char* name;
    std::string MailRecord::*field;
    const std::string& stored;
  } const kCases[] = {
      {"SentOn", &MailRecord::SentOn, kSentOn},
      {"FromFirst", &MailRecord::FromFirst, kFromFirst},
      {"FromLast", &MailRecord::FromLast, kFromLast},
      {"ToUserFirst", &MailRecord::ToUserFirst, kToUserFirst},
      {"ToUserLast", &MailRecord::ToUserLast, kToUserLast},
      {"ToCowboyFirst", &MailRecord::ToCowboyFirst, kToCowboyFirst},
      {"ToCowboyLast", &MailRecord::ToCowboyLast, kToCowboyLast},
      {"Line1", &MailRecord::Line1, kLine1},
      {"Line2", &MailRecord::Line2, kLine2},
      {"Line3", &MailRecord::Line3, kLine3},
      {"Line4", &MailRecord::Line4, kLine4},
      {"Line5", &MailRecord::Line5, kLine5},
  };
  for (const auto& c : kCases) EXPECT_EQ(MailField(bytes, c.field), c.stored) << c.name;
}

}  // namespace
}  // namespace dustmarrow::maint
