// The owners file: what the game writes it reads back, a hostile or damaged file costs at most its
// bad lines, and a planted link or FIFO is refused.
#include "common/owners.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/errors.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::TempDir;

TEST(CowboyOwners, WhatIsWrittenReadsBackWithEveryByteOfItsFields) {
  CowboyOwners owners;
  owners.Set("Christopherson-", "Smythe Junior", "17");
  owners.Set("Mary", "Ann Smith", "user\tkey%\n\x7f");
  owners.Set("  Sysop ", "", "1");  // stored trimmed, found trimmed
  owners.Set("#1", "Kid", "#");     // never read as a remark
  const std::string bytes = owners.Encode();
  EXPECT_EQ(bytes,
            "# Dustmarrow: who rides which cowboy\n"
            "Christopherson-\tSmythe Junior\t17\n"
            "Mary\tAnn Smith\tuser%09key%25%0A%7F\n"
            "Sysop\t\t1\n"
            "%231\tKid\t%23\n");
  const CowboyOwners back = CowboyOwners::Parse(bytes);
  ASSERT_EQ(back.Entries().size(), 4u);
  ASSERT_NE(back.KeyOf("#1", "Kid"), nullptr);
  EXPECT_EQ(*back.KeyOf("#1", "Kid"), "#");
  ASSERT_NE(back.KeyOf("Mary", "Ann Smith"), nullptr);
  EXPECT_EQ(*back.KeyOf("Mary", "Ann Smith"), "user\tkey%\n\x7f");
  ASSERT_NE(back.KeyOf("Sysop", " "), nullptr);
  EXPECT_EQ(*back.KeyOf("Sysop", " "), "1");
  EXPECT_EQ(back.KeyOf("mary", "Ann Smith"), nullptr) << "case counts, as in the player file";
}

TEST(CowboyOwners, SetReplacesRemoveAndKeepOnlyDrop) {
  CowboyOwners owners;
  owners.Set("John", "Smith", "1");
  owners.Set("Jim", "Smith", "2");
  owners.Set("John", "Smith", "3");
  EXPECT_EQ(owners.Entries().size(), 2u);
  EXPECT_EQ(*owners.KeyOf("John", "Smith"), "3");
  EXPECT_TRUE(owners.Remove("Jim", "Smith"));
  EXPECT_FALSE(owners.Remove("Jim", "Smith"));
  owners.Set("Bart", "Fitz", "4");
  owners.KeepOnly([](const CowboyOwner& e) { return e.first == "Bart"; });
  ASSERT_EQ(owners.Entries().size(), 1u);
  EXPECT_EQ(owners.Entries()[0].key, "4");
}

// Each line that is no entry costs itself alone.
TEST(CowboyOwners, LinesThatAreNoEntryAreIgnored) {
  struct {
    const char* what;
    std::string line;
  } const kCases[] = {
      {"no tab", "John Smith 1\n"},
      {"a raw control byte", "John\tSm\x1bith\t1\n"},
      {"a bad escape in a name", "Jo%zzhn\tSmith\t1\n"},
  };
  for (const auto& c : kCases) {
    const CowboyOwners owners = CowboyOwners::Parse("Bart\tFitz\t9\n" + c.line + "Jim\tX\t2\n");
    EXPECT_EQ(owners.KeyOf("John", "Smith"), nullptr) << c.what;
    EXPECT_NE(owners.KeyOf("Bart", "Fitz"), nullptr) << c.what;
    EXPECT_NE(owners.KeyOf("Jim", "X"), nullptr) << c.what;
  }
  // A last line without its end was cut short: not an entry. Run into the next line, it is read
  // with it as one line, whose key is then damaged (below): the cowboy stays owned.
  EXPECT_EQ(CowboyOwners::Parse("Bart\tFitz\t9\nJohn\tSmith\t1").KeyOf("John", "Smith"), nullptr);
  const CowboyOwners run_on = CowboyOwners::Parse("John\tSmith\t1Jim\tX\t2\n");
  ASSERT_NE(run_on.KeyOf("John", "Smith"), nullptr);
  EXPECT_EQ(*run_on.KeyOf("John", "Smith"), "");
  EXPECT_EQ(run_on.KeyOf("Jim", "X"), nullptr);
}

// A damaged key still says the cowboy is somebody's: he is kept with an empty key, which matches
// no caller's, and written back so, whoever writes the file next.
TEST(CowboyOwners, ALineWhoseKeyIsDamagedKeepsItsCowboyOwned) {
  struct {
    const char* what;
    std::string line;
  } const kCases[] = {
      {"too few fields", "John\tSmith\n"},
      {"too many fields", "John\tSmith\t1\t2\n"},
      {"an empty key", "John\tSmith\t\n"},
      {"a cut escape", "John\tSmith\t1%4\n"},
      {"a bad escape", "John\tSmith\t%zz\n"},
      {"a lower-case escape", "John\tSmith\t%0a\n"},
      {"a key too long", "John\tSmith\t" + std::string(kLongestOwnerKey + 1, 'k') + "\n"},
  };
  for (const auto& c : kCases) {
    const CowboyOwners owners = CowboyOwners::Parse("Bart\tFitz\t9\n" + c.line + "Jim\tX\t2\n");
    ASSERT_NE(owners.KeyOf("John", "Smith"), nullptr) << c.what;
    EXPECT_EQ(*owners.KeyOf("John", "Smith"), "") << c.what;
    EXPECT_NE(owners.KeyOf("Jim", "X"), nullptr) << c.what;
    const CowboyOwners back = CowboyOwners::Parse(owners.Encode());
    ASSERT_NE(back.KeyOf("John", "Smith"), nullptr) << c.what;
    EXPECT_EQ(*back.KeyOf("John", "Smith"), "") << c.what;
  }
}

TEST(CowboyOwners, TheFirstEntryOfANameCountsAndNothingPastTheLimitIsRead) {
  const CowboyOwners twice = CowboyOwners::Parse("John\tSmith\t1\nJohn\tSmith\t2\n");
  EXPECT_EQ(*twice.KeyOf("John", "Smith"), "1");
  EXPECT_EQ(twice.Entries().size(), 1u);

  std::string huge(kOwnersLimit - 4, '#');
  huge += "\nJohn\tSmith\t1\n";  // crosses the limit: cut, and so not an entry
  EXPECT_TRUE(CowboyOwners::Parse(huge).Entries().empty());
}

TEST(ReadOwners, AMissingFileIsEmptyAndAWrittenOneReadsBack) {
  TempDir dir;
  EXPECT_TRUE(ReadOwners(dir / kOwnersFile).Entries().empty());
  CowboyOwners owners;
  owners.Set("John", "Smith", "5");
  WriteOwners(dir / kOwnersFile, owners);
  EXPECT_EQ(*ReadOwners(dir / kOwnersFile).KeyOf("John", "Smith"), "5");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no scratch file left behind";
}

TEST(ReadOwners, ALinkOrAFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  dir.Write("elsewhere", "John\tSmith\t5\n");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / kOwnersFile).c_str()), 0);
  EXPECT_THROW(ReadOwners(dir / kOwnersFile), FileError);
  dir.Remove(kOwnersFile);
  ASSERT_EQ(::mkfifo((dir / kOwnersFile).c_str(), 0600), 0);
  EXPECT_THROW(ReadOwners(dir / kOwnersFile), FileError);
}

}  // namespace
}  // namespace dustmarrow
