/*
 * Exercises fixed-length records in real files under a temporary directory, and the search for a
 * mail record that a new letter may take. Records are numbered from 1, so Count() + 1 is where an
 * append goes. Tests that compare the bytes on disk close the file first and then read it back
 * through TempDir.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/mail.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::TempDir;

TEST(RecordFile, OpeningCreatesAnEmptyFile) {
  TempDir dir;
  RecordFile file(dir / "player.dat", 142);
  EXPECT_TRUE(dir.Exists("player.dat"));
  EXPECT_EQ(file.Count(), 0);
}

// An exact half goes to the even count: 71 / 142 is 0.5 and gives 0, 213 / 142 is 1.5 and gives 2,
// 355 / 142 is 2.5 and gives 2 again.
TEST(RecordFile, CountRoundsToTheNearestWholeNumberOfRecords) {
  struct {
    std::size_t length;
    std::int64_t count;
  } const kCases[] = {
      {0, 0},   {70, 0},  {71, 0},  {72, 1},  {141, 1}, {142, 1},
      {212, 1}, {213, 2}, {284, 2}, {334, 2}, {355, 2}, {356, 3},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    dir.Write("player.dat", std::string(c.length, 'x'));
    RecordFile file(dir / "player.dat", 142);
    EXPECT_EQ(file.Count(), c.count) << c.length << " bytes";
  }
}

TEST(RecordFile, ShortLastRecordReadsAsZerosAndNothingIsTruncated) {
  TempDir dir;
  dir.Write("data", std::string(10, 'a') + std::string(7, 'b'));  // record 2 is 7 of 10 bytes
  RecordFile file(dir / "data", 10);
  // 17 / 10 is 1.7 and rounds to 2, so the partial record counts.
  EXPECT_EQ(file.Count(), 2);
  EXPECT_EQ(file.Read(2), std::string(7, 'b') + std::string(3, '\0'));
  EXPECT_EQ(file.Read(5), std::string(10, '\0'));
  file.Close();
  // Neither the reads, one of them past the end, nor Close pads the file to a whole record.
  EXPECT_EQ(dir.Read("data").size(), 17u);
}

TEST(RecordFile, WritesInPlaceAndAppendsAtCountPlusOne) {
  TempDir dir;
  RecordFile file(dir / "data", 4);
  file.Write(1, "aaaa");
  file.Write(2, "bbbb");
  file.Write(1, "cccc");
  file.Write(file.Count() + 1, "dddd");
  EXPECT_EQ(file.Count(), 3);
  EXPECT_EQ(file.Read(3), "dddd");
  file.Close();
  EXPECT_EQ(dir.Read("data"), "ccccbbbbdddd");
}

TEST(RecordFile, RefusesAWrongLengthAndReportsMissingDirectories) {
  TempDir dir;
  RecordFile file(dir / "data", 4);
  EXPECT_THROW(file.Write(1, "abc"), FileError);
  try {
    RecordFile missing(dir / "no-such-dir" / "data", 4);
    FAIL() << "opened a file in a missing directory";
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), ENOENT);
  }
}

// Both halves of the sender get the same text, so "@" makes a record that counts as free.
std::string Letter(const char* from) {
  MailRecord m;
  m.FromFirst = from;
  m.FromLast = from;
  return EncodeMail(m);
}

TEST(FindMailSlot, FirstFreeRecordElseAppend) {
  struct {
    std::vector<const char*> senders;  // "@" marks a free record
    std::int64_t number;
    bool reused;
  } const kCases[] = {
      {{}, 1, false},
      {{"A"}, 2, false},
      {{"A", "B", "C"}, 4, false},
      {{"A", "@", "C", "@"}, 2, true},
      {{"@"}, 1, true},
      {{"A", "B", "@"}, 3, true},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    RecordFile mail(dir / "mess.dat", kMailRecordLength);
    for (std::size_t i = 0; i < c.senders.size(); ++i) {
      mail.Write(static_cast<std::int64_t>(i + 1), Letter(c.senders[i]));
    }
    // The lowest free number wins: A, @, C, @ gives 2, not 4. With none free the slot is Count() +
    // 1.
    const MailSlot slot = FindMailSlot(mail);
    EXPECT_EQ(slot.number, c.number) << c.senders.size() << " records";
    EXPECT_EQ(slot.reused, c.reused) << c.senders.size() << " records";
  }
}

TEST(FindMailSlot, HalfFromMarkIsInUse) {
  TempDir dir;
  RecordFile mail(dir / "mess.dat", kMailRecordLength);
  MailRecord half;
  half.FromFirst = "@";
  half.FromLast = "Central";
  mail.Write(1, EncodeMail(half));
  EXPECT_EQ(FindMailSlot(mail).number, 2);
}

}  // namespace
}  // namespace dustmarrow
