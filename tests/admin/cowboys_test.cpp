// list, show, set and remove on player files written by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// Three records: a cowboy, a free slot, and a cowboy whose names hold a quote, a control byte
// and code page 437 letters (0xA4 is ñ, 0xAB is ½).
std::string ThreeRecords() {
  // Cowboy gives the same names to the caller and his cowboy, so the cowboy's two names are set
  // apart below: the list prints them in different columns, and the JSON under different fields.
  CowboyBytes odd = Cowboy("Bad\"Bill", "Ctl\x01");
  // The escape ends at the "o", which is no hexadecimal digit, so the name is four bytes in the
  // file; as UTF-8 it is five.
  odd.cowboy_first = "Ni\xa4o";
  odd.cowboy_last = "Half";
  odd.gun = "Colt \xab";
  // Negative and largest values test the sign and the width of the four-byte numbers: -5 is stored
  // as FB FF FF FF, and 2147483647 below as FF FF FF 7F.
  odd.gold = -5;
  odd.quickness = 7;
  odd.strength = 2147483647;
  odd.gun_strength = 12;
  odd.bank = 300;
  odd.indians = 1;
  // A cowboy's number is his record's place counted from 1, so these are 1, 2 and 3 at the offsets
  // 0, 142 and 284. The tests below name them by these numbers.
  return Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), FreeSlot(), odd});
}

TEST(ListCowboys, TheTableMarksFreeSlotsAndShowsNamesAsTheSysopCanReadThem) {
  GameDir game;
  game.Write("player.dat", ThreeRecords());
  const AdminResult listed = game.Run({"list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The whole text is compared, so widths count too: "Colt ½ (12)" is padded as 11 characters
  // although its ½ takes two bytes in UTF-8. The closing line adds the 12 records still missing
  // from 15 to the 1 free slot, which gives 13.
  EXPECT_EQ(
      listed.out,
      "#  Board name        Cowboy          Gold  Bank    Strength  Quickness  Gun          "
      "Last on     Indians\n"
      "1  Jesse Calloway    Jesse Calloway   100    50          45          1  none (0)     "
      "12-20-2026\n"
      "2  (free slot)\n"
      "3  Bad\"Bill Ctl\\x01  Niño Half         -5   300  2147483647          7  Colt ½ (12)  "
      "12-20-2026  hired\n"
      "\n"
      "3 records of 15, 1 free slot; 13 more new cowboys may enrol before the nightly run "
      "packs the file.\n");
}

// The door counts the records before it looks for a free slot: in a full file a freed slot is
// taken only after the nightly run, and remove and list both say so.
TEST(RemoveCowboy, InAFullGameTheSlotIsTakenOnlyAfterTheNightlyRun) {
  // The two cases stand on either side of the limit. With 14 records there is one unused place and
  // one freed slot, so 2 may enrol; with 15 the count alone turns a new cowboy away, and the freed
  // slot adds nothing.
  struct Case {
    int records;
    const char* removed_line;
    const char* list_line;
  } const kCases[] = {
      {14, "His slot is free for the next new cowboy, and the nightly run packs it away.\n",
       "14 records of 15, 1 free slot; 2 more new cowboys may enrol before the nightly run packs "
       "the file.\n"},
      {15,
       "The game is full: his slot can be taken by a new cowboy after the nightly run packs the "
       "file.\n",
       "15 records of 15, 1 free slot; no new cowboy may enrol until the nightly run packs the "
       "file.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.records);
    GameDir game;
    std::vector<CowboyBytes> cowboys;
    // The names count from 0 and the records from 1, so the cowboy removed as number 5 is No4.
    for (int i = 0; i < c.records; ++i) cowboys.push_back(Cowboy("Kid", "No" + std::to_string(i)));
    game.Write("player.dat", Join(cowboys));
    const AdminResult removed = game.Run({"remove", "5"}, "y\n");
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_NE(removed.out.find(c.removed_line), std::string::npos) << removed.out;
    const AdminResult listed = game.Run({"list"});
    EXPECT_NE(listed.out.find(c.list_line), std::string::npos) << listed.out;
  }
}

TEST(ListCowboys, JsonHasOneObjectPerRecordUnderTheRecordsFieldNames) {
  GameDir game;
  game.Write("player.dat", ThreeRecords());
  const AdminResult listed = game.Run({"list", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The parser throws on text that is not JSON, which fails the test, so the quote in record 3
  // must have been escaped properly to get past this line.
  const nlohmann::json list = nlohmann::json::parse(listed.out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["Number"], 1);
  EXPECT_EQ(list[0]["FreeSlot"], false);
  EXPECT_EQ(list[0]["UserFirst"], "Jesse");
  EXPECT_EQ(list[0]["Gold"], 100);
  EXPECT_EQ(list[1]["FreeSlot"], true);
  // A free slot keeps all its fields in the JSON, marks included; a reader has to go by FreeSlot
  // and not by a missing name.
  EXPECT_EQ(list[1]["CowboyFirst"], "@");
  const nlohmann::json& odd = list[2];
  EXPECT_EQ(odd["UserFirst"], "Bad\"Bill");
  // Parsed back, the control byte is itself again, where the table spells it out as \x01 for the
  // terminal. The blanks that pad the field to 15 bytes are gone in both.
  EXPECT_EQ(odd["UserLast"], "Ctl\x01");
  EXPECT_EQ(odd["CowboyFirst"], "Niño");
  EXPECT_EQ(odd["GunName"], "Colt ½");
  EXPECT_EQ(odd["Gold"], -5);
  EXPECT_EQ(odd["Strength"], 2147483647);
  EXPECT_EQ(odd["IndiansHired"], 1);
  EXPECT_EQ(odd["LastOn"], "12-20-2026");
  EXPECT_EQ(odd["Bank"], 300);
  EXPECT_EQ(odd["GunStrength"], 12);
  EXPECT_EQ(odd["Quickness"], 7);
}

TEST(ListCowboys, AMissingOrEmptyPlayerFileIsAGameWithoutCowboysAndIsNotCreated) {
  GameDir game;
  // One of player.dat, mess.dat and guns.dat must be there, even if empty, or the command would
  // refuse the directory with status 2 before it looked for cowboys.
  game.Write("guns.dat", "");  // a game as installed, before its first caller
  const AdminResult listed = game.Run({"list", "--json"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(nlohmann::json::parse(listed.out), nlohmann::json::array());
  EXPECT_FALSE(game.Exists("player.dat"));
  EXPECT_EQ(game.Run({"list"}).out, "No cowboys yet: the first caller becomes cowboy 1.\n");
}

TEST(ShowCowboy, OneRecordWholeAndAsJson) {
  GameDir game;
  game.Write("player.dat", ThreeRecords());
  const AdminResult shown = game.Run({"show", "3"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Record        3 (cowboy)\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("UserLast      Ctl\\x01\n"), std::string::npos);
  EXPECT_NE(shown.out.find("Strength      2147483647\n"), std::string::npos);
  // A free slot can be shown, though set and remove refuse one with status 1.
  const nlohmann::json record = nlohmann::json::parse(game.Run({"show", "2", "--json"}).out);
  EXPECT_EQ(record["Number"], 2);
  EXPECT_EQ(record["FreeSlot"], true);
}

// What set writes: the new values at their offsets of the record, every other byte of the file
// as it was.
TEST(SetCowboy, WritesOnlyTheFieldsGivenAtTheirOffsets) {
  // Offset and width describe the first assignment of a case only. Numbers are stored low byte
  // first: 2500 is 0x09C4, so Gold becomes C4 09 00 00. Values with zero bytes are built with a
  // length, since a plain literal would end at the first zero. "Winchester ½ é" is 14 bytes in
  // code page 437, so 16 blanks fill the field of 30. Field names are taken in any case of
  // letters.
  const struct {
    std::vector<std::string> assignments;
    std::size_t offset;
    std::size_t width;
    std::string bytes;  // expected at the offset
  } kCases[] = {
      {{"Gold=2500"}, 92, 4, std::string("\xc4\x09\0\0", 4)},
      {{"bank=-1"}, 138, 4, "\xff\xff\xff\xff"},
      {{"STRENGTH=2147483647"}, 130, 4, "\xff\xff\xff\x7f"},
      {{"Quickness=-2147483648"}, 96, 4, std::string("\0\0\0\x80", 4)},
      {{"GunStrength=+12"}, 134, 4, std::string("\x0c\0\0\0", 4)},
      {{"IndiansHired=1"}, 90, 2, std::string("\x01\0", 2)},
      {{"LastOn=02-29-2028"}, 0, 10, "02-29-2028"},
      // UTF-8 on the command line, code page 437 in the file: ½ is 0xAB, é is 0x82.
      {{"GunName=Winchester ½ é"}, 100, 30, "Winchester \xab \x82" + std::string(16, ' ')},
      {{"GunName=" + std::string(30, 'x')}, 100, 30, std::string(30, 'x')},
      {{"Gold=7", "Bank=8"}, 92, 4, std::string("\x07\0\0\0", 4)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.assignments.front());
    GameDir game;
    // A damaged tail after the second record must stay exactly as it is.
    const std::string before = Join<CowboyBytes>({Cowboy("A", "B"), Cowboy("C", "D")}) + "tail";
    game.Write("player.dat", before);
    std::vector<std::string> arguments = {"set", "2"};
    arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
    const AdminResult set = game.Run(arguments);
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string after = game.Read("player.dat");
    ASSERT_EQ(after.size(), before.size());
    // The 142 steps over the first record: Gold of cowboy 2 lies at 142 + 92 = 234.
    EXPECT_EQ(after.substr(142 + c.offset, c.width), c.bytes);
    // The old file with only these bytes exchanged is what must come out, so a change anywhere
    // else fails the test. That includes the record's LastOn: set does not stamp today's date
    // there, as remove does.
    std::string expected = before;
    expected.replace(142 + c.offset, c.width, c.bytes);
    // The case with two assignments also changes Bank, at 142 + 138 = 280, which offset and width
    // do not cover.
    if (c.assignments.size() == 2) expected.replace(142 + 138, 4, std::string("\x08\0\0\0", 4));
    EXPECT_EQ(after, expected);
  }
}

// The report gives the field its proper name, Gold, although the command spelled it "gold".
TEST(SetCowboy, ReportsEachChangeFromOldToNew) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  const AdminResult set = game.Run({"set", "1", "gold=5", "GunName=Colt"});
  EXPECT_EQ(set.out, "Cowboy 1, Jesse Calloway:\n  Gold: 100 -> 5\n  GunName: none -> Colt\n");
}

// Every refusal names its reason and leaves every file as it was, even when the other
// assignments of the same command were good.
TEST(SetCowboy, RefusalsWriteNothing) {
  // Status 1 is for a well-formed command whose value or record is refused, 64 for one that cannot
  // be understood. The numbers lie one past the limits that the test above accepts, as does the
  // name of 31 letters; 2027 has no 29 February, 2028 has. 1234567890 would fit in 32 bits and is
  // still not taken as a number, while 3 is a number without a record. The escape sequence must
  // come back spelled out, so that the message does not act on the sysop's terminal.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } kCases[] = {
      {{"set", "1", "Gold=abc"}, 1, "Gold must be a whole number"},
      {{"set", "1", "Bank=12", "Gold=2147483648"}, 1, "Gold must be a whole number"},
      {{"set", "1", "Gold=-2147483649"}, 1, "Gold must be a whole number"},
      {{"set", "1", "Gold="}, 1, "Gold must be a whole number"},
      {{"set", "1", "Gold=1.5"}, 1, "Gold must be a whole number"},
      {{"set", "1", "IndiansHired=2"}, 1, "IndiansHired must be 1"},
      {{"set", "1", "LastOn=02-29-2027"}, 1, "LastOn must be a date"},
      {{"set", "1", "LastOn=12-24-26"}, 1, "LastOn must be a date"},
      {{"set", "1", "LastOn=13-01-2026"}, 1, "LastOn must be a date"},
      {{"set", "1", "GunName=" + std::string(31, 'x')}, 1, "longer than the field's 30"},
      {{"set", "1", "GunName=☃"}, 1, "code page 437 lacks"},
      {{"set", "1", "GunName=\xff\xfe"}, 1, "code page 437 lacks"},
      {{"set", "1", "GunName=a\tb"}, 1, "control characters"},
      {{"set", "1", "GunName=  "}, 1, "must not be empty"},
      {{"set", "1", "UserFirst=Bob"}, 1, "UserFirst is not a field a sysop may change"},
      {{"set", "1", "Gold=1", "gold=2"}, 1, "Gold is given twice"},
      {{"set", "2", "Gold=1"}, 1, "record 2 is a free slot, not a cowboy"},
      {{"set", "3", "Gold=1"}, 1, "there is no cowboy 3: player.dat holds 2 records"},
      {{"set", "0", "Gold=1"}, 64, "'0' is not a cowboy's number"},
      {{"set", "x1", "Gold=1"}, 64, "'x1' is not a cowboy's number"},
      {{"set", "+1", "Gold=1"}, 64, "'+1' is not a cowboy's number"},
      {{"set", "1234567890", "Gold=1"}, 64, "'1234567890' is not a cowboy's number"},
      {{"set", "1", "\x1b[2J"}, 64, "'\\x1B[2J' is not FIELD=VALUE"},
      {{"set", "1"}, 64, "what to change?"},
      {{"set", "1", "Gold"}, 64, "'Gold' is not FIELD=VALUE"},
      {{"set"}, 64, "which cowboy?"},
      {{"set", "--force", "1", "Gold=1"}, 64, "unknown option '--force'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.size() > 2 ? c.arguments[2] : c.arguments.back());
    GameDir game;
    // Record 2 is free and record 3 does not exist, which the cases for those two numbers rely on.
    game.Write("player.dat", Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), FreeSlot()}));
    const auto before = Snapshot(game.Path());
    const AdminResult set = game.Run(c.arguments);
    EXPECT_EQ(set.status, c.status);
    EXPECT_NE(set.err.find(c.message), std::string::npos) << set.err;
    // No change may be reported before a refusal: in the case with Bank=12 the first assignment is
    // good, and it must be neither written nor announced.
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

TEST(RemoveCowboy, FreesTheSlotAsASuicideDoesAndKeepsHisLetters) {
  GameDir game;
  // An empty last name is stored as 15 or 25 blanks, and the message below must join the names
  // without a stray space before the bracket.
  CowboyBytes sysop = Cowboy("Sysop", "");
  sysop.indians = 1;  // an order against him stays, as it does after a suicide
  sysop.gold = 900;
  game.Write("player.dat", Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), sysop}));
  LetterBytes letter;
  letter.to_user_first = letter.to_cowboy_first = "Sysop";
  letter.to_user_last = letter.to_cowboy_last = "";
  game.Write("mess.dat", letter.Bytes());
  const std::string first = game.Read("player.dat").substr(0, 142);

  const AdminResult removed = game.Run({"remove", "2"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  // 44 is the length of the expected sentence; what the tool prints after it is left open here.
  EXPECT_EQ(removed.out.substr(0, 44), "Removed cowboy 2, Sysop (Sysop on the board)");

  // FreeSlot starts with the fixture's own date and no order, so both are set to what the removal
  // must leave. The 900 gold is not carried over: the expected record has 0.
  CowboyBytes freed = FreeSlot();
  freed.last_on = "12-24-2026";  // saved as every record is saved: today
  freed.indians = 1;
  const std::string after = game.Read("player.dat");
  // Comparing the whole file also shows that it stays two records long, so no other cowboy's
  // number shifts until the nightly run packs it.
  EXPECT_EQ(after, first + freed.Bytes());
  EXPECT_EQ(game.Read("mess.dat"), letter.Bytes());

  const AdminResult again = game.Run({"remove", "2"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("record 2 is a free slot"), std::string::npos);
  EXPECT_EQ(game.Read("player.dat"), after);
}

TEST(RemoveCowboy, AHalfMarkedSlotIsNoCowboyToRemove) {
  GameDir game;
  // Only the two first names carry the mark; the last names and the gun do not. The record is thus
  // neither a whole free slot nor a cowboy.
  CowboyBytes half = Cowboy("@", "Calloway");
  game.Write("player.dat", half.Bytes());
  const auto before = Snapshot(game.Path());
  const AdminResult removed = game.Run({"remove", "1"});
  EXPECT_EQ(removed.status, 1);
  EXPECT_NE(removed.err.find("marked free by half"), std::string::npos) << removed.err;
  EXPECT_EQ(Snapshot(game.Path()), before);
}

TEST(ReplacingAFile, KeepsItsModeAndLeavesNoScratchFileBehind) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  // The mode has to differ from what a newly made file commonly gets, 0644 under a umask of 022,
  // or a lost mode could go unnoticed.
  std::filesystem::permissions(game.Path() / "player.dat", std::filesystem::perms(0640));
  ASSERT_EQ(game.Run({"set", "1", "Gold=1"}).status, 0);
  EXPECT_EQ(std::filesystem::status(game.Path() / "player.dat").permissions(),
            std::filesystem::perms(0640));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(game.Path())) {
    // The game's lock file, which the command's lock created, holds no data.
    if (entry.path().filename() != kLockFile) names.push_back(entry.path().filename().string());
  }
  // A scratch file left in the directory would be a second name in this list.
  EXPECT_EQ(names, std::vector<std::string>{"player.dat"});
}

// A sysop working as root leaves the files to the user the door runs as: a replaced file keeps
// its owner, a new one (a backup, a score file) takes the owner of the game directory.
TEST(ReplacingAFile, KeepsTheOwnerOfTheFileOrOfTheGameDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give files away";
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  // File and directory get different owners, so that the checks can tell which of the two was
  // passed on. The ids need no accounts behind them, as chown takes bare numbers.
  ASSERT_EQ(::chown((game.Path() / "player.dat").c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chown(game.Path().c_str(), 1234, 1235), 0);
  ASSERT_EQ(game.Run({"set", "1", "Gold=1"}).status, 0);
  // The backup's directory is named by the fake clock, which stands at 20:30:05, hence 203005 in
  // the table below. Its copy of player.dat is a new file and takes the game directory's owner,
  // not that of the file it was copied from.
  ASSERT_EQ(game.Run({"new-season", "--yes"}).status, 0);
  ASSERT_EQ(game.Run({"scores"}).status, 0);
  const struct {
    const char* name;
    uid_t user;
    gid_t group;
  } kOwners[] = {
      {"player.dat", 4321, 4322},
      {"scores.ans", 1234, 1235},
      {"backup", 1234, 1235},
      {"backup/2026-12-24-203005", 1234, 1235},
      {"backup/2026-12-24-203005/player.dat", 1234, 1235},
  };
  for (const auto& owner : kOwners) {
    // The word struct is needed because a function named stat hides the type of that name.
    struct stat status {};
    ASSERT_EQ(::stat((game.Path() / owner.name).c_str(), &status), 0) << owner.name;
    EXPECT_EQ(status.st_uid, owner.user) << owner.name;
    EXPECT_EQ(status.st_gid, owner.group) << owner.name;
  }
}

// Root writing the bulletins into a board directory others can write: a file planted under a
// bulletin's name passes on neither its owner nor its mode; and backup/ as a link is not followed.
TEST(ReplacingAFile, APlantedFileOrLinkGivesNothingAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  TempDir board;
  board.Write("scores.ans", "planted");
  ASSERT_EQ(::chown((board.Path() / "scores.ans").c_str(), 4321, 4322), 0);
  // The mode is set after the owner because a chown may clear the set-user and set-group bits,
  // which are the 06 in front of 777.
  ASSERT_EQ(::chmod((board.Path() / "scores.ans").c_str(), 06777), 0);
  ASSERT_EQ(game.Run({"scores", "-o", board.Path().string()}).status, 0);
  struct stat status {};
  ASSERT_EQ(::stat((board.Path() / "scores.ans").c_str(), &status), 0);
  EXPECT_NE(status.st_uid, 4321u);
  // The mask keeps the set-user, set-group and sticky bits in the comparison and drops the file
  // type, so none of the planted bits can slip through.
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.Path(), game.Path() / "backup");
  const AdminResult refused = game.Run({"new-season", "--yes"});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("is not a directory of its own"), std::string::npos) << refused.err;
  // The link's target was empty before, so anything in it now would have been written through the
  // link.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

}  // namespace
}  // namespace dustmarrow::testing
