/*
 * Checks the two packing stages of the nightly run, which copy the records worth keeping to a
 * scratch file and rename it over the original. Pure sums for interest and rest are tried first,
 * then each stage on files in a directory of its own. MailStage and PlayerStage write the input,
 * open both files and capture the screen; their Pack runs the stage, checks that the scratch file
 * is gone and returns the packed bytes. Input without a single record takes another path, where
 * nothing is renamed, so those tests call the packers directly.
 */
#include "maint/packing.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>

#include "common/bytes.h"
#include "tests/maint/fixtures.h"

namespace dustmarrow::maint {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::Letter;
using testing::Records;
using testing::TempDir;

// Fourteen days before this is 03-06-2026, a date that packing still keeps.
const CivilTime kToday{2026, 3, 20, 2, 0, 0};
constexpr const char* kFresh = "03-18-2026";
constexpr const char* kOld = "03-01-2026";  // expired on 03-15

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The interest is a twentieth rounded down, also below zero: 39 earns 1, 19 earns nothing, and -1
// loses a whole 1 where plain integer division would give 0. 2045222540 + 102261127 passes the
// 32-bit limit and is held there.
TEST(Upkeep, BankInterestIsFloorOfFivePerCentHeldAtTheLimits) {
  struct {
    std::int32_t bank, after;
  } const kCases[] = {
      {100, 105},         {19, 19},     {20, 21},
      {39, 40},           {0, 0},       {50, 52},
      {-1, -2},           {-19, -20},   {-20, -21},
      {-100, -105},       {kMax, kMax}, {2045222520, 2147483646},
      {2045222540, kMax}, {kMin, kMin},
  };
  for (const auto& c : kCases) EXPECT_EQ(BankAfterInterest(c.bank), c.after) << c.bank;
}

// 45 + 4 + 1 is 50. Rounding down makes -11 into -11 - 2 + 1 = -12, while -1 and -10 stand still,
// so a negative strength never recovers by rest. 1952257860 lands exactly on the limit without
// being cut.
TEST(Upkeep, StrengthGrowsByATenthRoundedDownPlusOne) {
  struct {
    std::int32_t strength, after;
  } const kCases[] = {
      {45, 50},     {0, 1},       {1, 2},
      {9, 10},      {10, 12},     {-1, -1},
      {-10, -10},   {-11, -12},   {1952257860, 2147483647},
      {kMax, kMax}, {kMin, kMin},
  };
  for (const auto& c : kCases) EXPECT_EQ(StrengthAfterRest(c.strength), c.after) << c.strength;
}

// A scratch directory with both files of one packing stage and the captured screen.
struct Stage {
  explicit Stage(std::string_view file_bytes, std::string_view file, std::size_t length,
                 std::string_view scratch)
      : file_name(file), scratch_name(scratch) {
    // The input must be on disk before the RecordFile opens it. Opening the scratch file creates
    // it, which the tests of empty files rely on.
    dir.Write(file, file_bytes);
    records.emplace(dir / file, length);
    scratch_records.emplace(dir / scratch, length);
  }

  // Declared first and so destroyed last, after the record files inside it are gone.
  TempDir dir;
  std::string file_name, scratch_name;
  // Optional because they can be opened only in the constructor's body, once the input is written.
  std::optional<RecordFile> records, scratch_records;
  std::ostringstream out;
  // Holds on to out, so it has to be declared after it.
  Console console{out, false};
};

struct MailStage : Stage {
  explicit MailStage(std::string_view bytes)
      : Stage(bytes, kMailFile, kMailRecordLength, "temper.dat") {}
  // Only for input with at least one record; otherwise the scratch file stays and the check here
  // fails.
  std::string Pack() {
    PackMailFile(*records, *scratch_records, kToday, console);
    EXPECT_FALSE(dir.Exists(scratch_name)) << "the scratch file was renamed into place";
    return dir.Read(file_name);
  }
};

struct PlayerStage : Stage {
  explicit PlayerStage(std::string_view bytes)
      : Stage(bytes, kPlayerFile, kPlayerRecordLength, "temp.dat") {}
  std::string Pack() {
    PackPlayerFile(*records, *scratch_records, kToday, console);
    EXPECT_FALSE(dir.Exists(scratch_name)) << "the scratch file was renamed into place";
    return dir.Read(file_name);
  }
};

const std::string kMailHeading =
    "                     Packing Message Database\n\n"
    "                     Checking for old Messages\n\n";
const std::string kPlayerHeading =
    "                       Packing Player Database\n\n"
    "          Checking for players who haven't logged on in 14 days\n\n";

// Unlike player packing, this stage prints no line for what it drops, so the screen shows the
// heading alone in each case. A file whose records all go is still replaced, by an empty one.
TEST(PackMailFile, DropsFreeAndOldRecordsAndKeepsTheRestInOrder) {
  const MailRecord a = Letter("Anna", "Bob", "Brown", kFresh, "first");
  // Fourteen days old to the day, which is not yet too old.
  const MailRecord b = Letter("Ben", "Cat", "Cole", "03-06-2026", "expires today");
  const MailRecord c3 = Letter("Cy", "Dan", "Dale", "03-20-2026", "written tonight");
  const MailRecord old = Letter("Old", "Eve", "Eden", kOld);
  // Two letters with the same text to different cowboys are two letters.
  const MailRecord same1 = Letter("Sam", "Fay", "Fox", kFresh, "same words");
  const MailRecord same2 = Letter("Sam", "Gus", "Gale", kFresh, "same words");
  struct {
    const char* what;
    std::string before, after;
  } const kCases[] = {
      {"[A, free, B, C]", Records({a, FreedMail(), b, c3}), Records({a, b, c3})},
      {"all free", Records({FreedMail(), FreedMail(), FreedMail()}), ""},
      {"old letters", Records({old, a, old, old, b}), Records({a, b})},
      {"all old", Records({old, old}), ""},
      {"same text", Records({same1, FreedMail(), same2}), Records({same1, same2})},
      {"nothing to drop", Records({a, b, c3}), Records({a, b, c3})},
  };
  for (const auto& c : kCases) {
    MailStage stage(c.before);
    EXPECT_EQ(stage.Pack(), c.after) << c.what;
    EXPECT_EQ(stage.out.str(), kMailHeading) << c.what;
  }
}

// Either half of the mark alone could be a real letter, so both are needed before a record is
// thrown away. Blanks around the mark do not count.
TEST(PackMailFile, FreeMeansTheFiveLinesAndTheSenderAllReadTheMark) {
  MailRecord lines_only = Letter("Anna", "Bob", "Brown", kFresh);  // a letter of five "@" lines
  lines_only.Line1 = lines_only.Line2 = lines_only.Line3 = lines_only.Line4 = lines_only.Line5 =
      "  @  ";
  MailRecord sender_only = Letter("@", "Bob", "Brown", kFresh);
  sender_only.FromLast = "@";
  MailRecord padded_free = FreedMail();
  // The fresh date leaves the mark as the one reason to drop this record.
  padded_free.SentOn = kFresh;  // freed today by the door, lines with blanks around the mark
  padded_free.Line3 = " @ ";
  EXPECT_FALSE(IsFreeForPacking(EncodeMail(lines_only)));
  EXPECT_FALSE(IsFreeForPacking(EncodeMail(sender_only)));
  EXPECT_TRUE(IsFreeForPacking(EncodeMail(padded_free)));

  MailStage stage(Records({lines_only, sender_only, padded_free}));
  EXPECT_EQ(stage.Pack(), Records({lines_only, sender_only}));
}

TEST(PackMailFile, AnEmptyFileIsLeftAsItIsWithItsScratchFile) {
  for (const std::size_t length : {0, 200}) {  // 200 bytes round to no record at all
    MailStage stage(std::string(length, 'x'));
    // Called directly, since Pack expects the scratch file to be gone. The 200 stray bytes must
    // survive as they are, not be replaced by an empty file.
    PackMailFile(*stage.records, *stage.scratch_records, kToday, stage.console);
    EXPECT_EQ(stage.dir.Read(kMailFile), std::string(length, 'x'));
    EXPECT_TRUE(stage.dir.Exists("temper.dat"));
    EXPECT_EQ(stage.dir.Read("temper.dat"), "");
    EXPECT_EQ(stage.out.str(), kMailHeading);
  }
}

// A date that cannot be read counts as expired, so the garbage record goes, though its other
// fields are sound.
TEST(PackMailFile, DamagedFileIsPackedInOrderWithEveryLiveRecord) {
  const MailRecord a = Letter("Anna", "Bob", "Brown", kFresh);
  const MailRecord b = Letter("Ben", "Cat", "Cole", kFresh);
  MailRecord garbage = a;
  garbage.SentOn = "\xff\x01garbage!";
  // The last record cut short after 300 of its 540 bytes still counts (the count rounds up) and
  // keeps its date, so it is kept, its missing bytes zero.
  const std::string cut = EncodeMail(b).substr(0, 300);
  MailStage stage(Records({a, garbage, FreedMail()}) + cut);
  // The cut record is written back at full length: 300 bytes and 240 zeros make 540.
  EXPECT_EQ(stage.Pack(), EncodeMail(a) + cut + std::string(240, '\0'));

  // Far past the end of the last record's half, a piece is not a record at all.
  MailStage fragment(Records({a, b}) + std::string(100, 'z'));
  // 1180 bytes are 2.19 records, which rounds to 2, so the 100 stray bytes vanish in the packing.
  EXPECT_EQ(fragment.Pack(), Records({a, b}));
}

// Every third letter is old, so 334 go and 666 stay. The number in the recipient's name makes each
// letter unique, so one lost, doubled or out of order would show.
TEST(PackMailFile, ManyRecordsStreamThroughSeveralBatches) {
  std::string before, after;
  for (int i = 0; i < 1000; ++i) {
    const MailRecord letter = Letter("Anna", "Bob", std::to_string(i), i % 3 ? kFresh : kOld);
    before += EncodeMail(letter);
    if (i % 3) after += EncodeMail(letter);
  }
  MailStage stage(before);
  EXPECT_EQ(stage.Pack(), after);
}

// Compares raw bytes instead of decoded records, so that a fault shared by encoder and decoder
// cannot hide.
TEST(PackPlayerFile, BankInterestAndStrengthInTheirBytes) {
  PlayerRecord cowboy = Cowboy("Tex", "Ritter", kFresh);
  cowboy.Bank = 100;
  cowboy.Strength = 45;
  PlayerRecord poor = Cowboy("Slim", "Pickens", kFresh);
  poor.Bank = 19;
  poor.Strength = 0;
  PlayerStage stage(Records({cowboy, poor}));
  const std::string after = stage.Pack();
  ASSERT_EQ(after.size(), 2 * kPlayerRecordLength);
  // Strength at offset 130, Bank at 138, little-endian.
  EXPECT_EQ(after.substr(130, 4), std::string("\x32\0\0\0", 4));  // 50
  // The length 4 is given because the string would otherwise end at its first zero byte.
  EXPECT_EQ(after.substr(138, 4), std::string("\x69\0\0\0", 4));  // 105
  EXPECT_EQ(after.substr(142 + 130, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(after.substr(142 + 138, 4), std::string("\x13\0\0\0", 4));  // 19 stays 19
  // Everything else is as it was.
  std::string expected = Records({cowboy, poor});
  // Three replacements are enough: the second cowboy's bank of 19 earns nothing.
  expected.replace(130, 4, std::string("\x32\0\0\0", 4));
  expected.replace(138, 4, std::string("\x69\0\0\0", 4));
  expected.replace(142 + 130, 4, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(after, expected);
  EXPECT_EQ(stage.out.str(), kPlayerHeading);
}

// A player's number is his place in the file, so Three moves from the third place to the second
// and Four from the fourth to the third.
TEST(PackPlayerFile, RemovingCowboyTwoOfFourRenumbersTheOthers) {
  const PlayerRecord one = Cowboy("One", "Eye", kFresh);
  const PlayerRecord two = Cowboy("Two", "Gun", kOld);
  const PlayerRecord three = Cowboy("Three", "Toes", kFresh);
  const PlayerRecord four = Cowboy("Four", "Aces", kFresh);
  PlayerStage stage(Records({one, two, three, four}));
  const std::string after = stage.Pack();
  // The offsets below need three whole records.
  ASSERT_EQ(after.size(), 3 * kPlayerRecordLength);
  EXPECT_EQ(DecodePlayer(after.substr(0, 142)).CowboyFirst.substr(0, 3), "One");
  EXPECT_EQ(DecodePlayer(after.substr(142, 142)).CowboyFirst.substr(0, 5), "Three");
  EXPECT_EQ(DecodePlayer(after.substr(284, 142)).CowboyFirst.substr(0, 4), "Four");
  // 50 + 2: a record that moves up is still paid its interest.
  EXPECT_EQ(DecodePlayer(after.substr(142, 142)).Bank, 52);
  EXPECT_EQ(stage.out.str(), kPlayerHeading + "            Deleting Two Gun\n");
}

// A free slot goes without a word, while an expired record is named on the screen. The old free
// slot is both and gets its line, so the date is judged before the mark.
TEST(PackPlayerFile, FreeSlotsGoAndHalfMarkedRecordsStayUntouched) {
  const PlayerRecord cowboy = Cowboy("Tex", "Ritter", kFresh);
  // Kept because it is not free, but paid nothing because it is not a cowboy: its bank stays 100
  // and its strength 45.
  PlayerRecord half = Cowboy("@", "Ritter", kFresh);  // neither a cowboy nor free
  half.Bank = 100;
  PlayerRecord old_free = FreeSlot(kOld);  // freed long ago and, oddly, never packed away
  PlayerStage stage(Records({FreeSlot(kFresh), half, old_free, cowboy}));
  PlayerRecord paid = cowboy;
  paid.Bank = 52;
  paid.Strength = 50;
  EXPECT_EQ(stage.Pack(), Records({half, paid}));
  EXPECT_EQ(stage.out.str(), kPlayerHeading + "            Deleting @ @\n");
}

// Values at the limits must come through without wrapping, and the unreadable date costs Lost Date
// his place as an expired one would.
TEST(PackPlayerFile, DamagedFileIsPackedInOrderWithEveryLiveRecord) {
  PlayerRecord rich = Cowboy("Rich", "Man", kFresh);
  rich.Bank = kMax;
  rich.Strength = kMax;
  PlayerRecord broke = Cowboy("Broke", "Man", kFresh);
  broke.Bank = kMin;
  broke.Strength = -25;
  PlayerRecord garbage = Cowboy("Lost", "Date", "\x01\x02-\x03\x04-????");
  const PlayerRecord last = Cowboy("Cut", "Short", kFresh);
  // The last record cut after 120 of its 142 bytes: Strength, GunStrength and Bank read 0.
  const std::string cut = EncodePlayer(last).substr(0, 120);
  PlayerStage stage(Records({rich, garbage, broke}) + cut);
  PlayerRecord broke_after = broke;
  // A tenth of -25 rounded down is -3, and -25 - 3 + 1 is -27.
  broke_after.Strength = -27;
  std::string cut_after = cut + std::string(22, '\0');
  // The missing strength reads 0 and rests up to 1; the missing bank earns nothing on 0 and stays
  // zero.
  bytes::PutInt32(cut_after, 130, 1);
  EXPECT_EQ(stage.Pack(), Records({rich, broke_after}) + cut_after);
  EXPECT_EQ(stage.out.str(), kPlayerHeading + "            Deleting Lost Date\n");
}

// No record means no rename, so the scratch file opened by the stage is left behind; the heading
// is printed all the same.
TEST(PackPlayerFile, AnEmptyFileIsLeftAsItIsWithItsScratchFile) {
  PlayerStage stage("");
  PackPlayerFile(*stage.records, *stage.scratch_records, kToday, stage.console);
  EXPECT_EQ(stage.dir.Read(kPlayerFile), "");
  EXPECT_TRUE(stage.dir.Exists("temp.dat"));
  EXPECT_EQ(stage.out.str(), kPlayerHeading);
}

}  // namespace
}  // namespace dustmarrow::maint
