// check: damaged game directories, what is reported about each and the exit status; --repair
// and the copies it keeps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// Drives dustadmin's check over temporary game directories and pins its exit status, its findings
// and what it leaves on disk. WriteSoundGame lays down a game that check accepts; a test then
// overwrites, adds or removes a file, runs the tool, and compares the result. Status 0 means sound
// or fully mended, 1 means damage remains, and 2 means a file could not be read. Snapshots taken
// before and after a run prove that nothing was written where nothing should be, while the repair
// tests also compare the mended file and its backup byte for byte.
struct Damage {
  std::string file;
  // Counts from 1; 0 marks a finding about the file as a whole, such as a wrong length.
  std::int64_t record;
  std::string problem;  // a part of the text
};

// A sound game: two cowboys, a letter, a price list.
void WriteSoundGame(GameDir& game) {
  // The free slot and the free letter are there on purpose: records with every mark in place must
  // pass, although "@" is neither a date nor a real name. Only half-set marks count as damage.
  game.Write("player.dat", Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), FreeSlot()}));
  game.Write("mess.dat", Join<LetterBytes>({LetterBytes(), FreeLetter()}));
  // A gun record is 48 bytes: 40 of name, then two 4-byte little-endian numbers at offsets 40 and
  // 44.
  std::string gun(48, ' ');
  PutText(gun, 0, 40, "Colt");
  PutLittle(gun, 40, 4, 60);
  PutLittle(gun, 44, 4, 5);
  game.Write("guns.dat", gun);
  game.Write("DUSTM.TXT", "How to play\r\n");
  game.Write("open1.ans", "\x1b[2JThe town\r\n");  // found whatever the case, as the door does
  game.Write("OPEN1.ASC", "The town\r\n");
}

// Each case replaces one file of a sound game, so every finding must come from that file.
TEST(Check, EachKindOfDamageIsReportedWithItsRecordNumber) {
  // Builds a valid record, lets the case spoil one aspect of it, and returns the bytes, so that a
  // case can also append the result to other records.
  const auto cowboy_with = [](auto change) {
    CowboyBytes c = Cowboy("Jesse", "Calloway");
    change(c);
    return c.Bytes();
  };
  const auto letter_with = [](auto change) {
    LetterBytes l;
    change(l);
    return l.Bytes();
  };
  // Two sound records of 142 bytes to put before the bad one, which then has to be reported as
  // record 3. With 134 more bytes the file is 284 + 134 = 418 long, 8 short of three records.
  const std::string two = Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), Cowboy("Doc", "H")});
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    // The complete list in the order reported, not a selection: the number of findings must match
    // too.
    std::vector<Damage> damage;
  } kCases[] = {
      {"a short last record read as a record",
       "player.dat",
       two + Cowboy("Short", "Record").Bytes().substr(0, 134),
       {{"player.dat", 0,
         "418 bytes is not a whole number of 142-byte records: the last 134 "
         "bytes are read as record 3, its missing 8 bytes as zero"}}},
      {"a short tail the programs never read",
       "player.dat",
       two + "xy",
       {{"player.dat", 0, "the last 2 bytes are not read by the programs"}}},
      {"half a mail record, rounded to even: not read",
       "mess.dat",
       LetterBytes().Bytes().substr(0, 270),
       {{"mess.dat", 0, "the last 270 bytes are not read"}}},
      {"a date that cannot be read",
       "player.dat",
       two + cowboy_with([](CowboyBytes& c) { c.last_on = "1x-20-2026"; }),
       {{"player.dat", 3, "LastOn '1x-20-2026' is not a date"}}},
      {"a name that is not text",
       "player.dat",
       cowboy_with([](CowboyBytes& c) { c.cowboy_last = std::string("Cal\0way", 7); }),
       {{"player.dat", 1, "CowboyLast is not text: 'Cal\\x00way'"}}},
      {"Indians hired a number of times",
       "player.dat",
       cowboy_with([](CowboyBytes& c) { c.indians = 256; }),
       {{"player.dat", 1, "IndiansHired is 256"}}},
      {"a free slot marked by half",
       "player.dat",
       two + cowboy_with([](CowboyBytes& c) { c.user_first = c.cowboy_first = "@"; }),
       {{"player.dat", 3, "a free slot marked by half"}}},
      {"a cowboy the fights take for a free slot",
       "player.dat",
       cowboy_with([](CowboyBytes& c) { c.cowboy_first = c.cowboy_last = "@"; }),
       {{"player.dat", 1, "a free slot marked by half"}}},
      {"a letter free for the door but kept by the packing",
       "mess.dat",
       letter_with([](LetterBytes& l) { l.from_first = l.from_last = "@"; }),
       {{"mess.dat", 1, "a free record marked by half"}}},
      {"a letter with an unreadable date",
       "mess.dat",
       letter_with([](LetterBytes& l) { l.sent_on = "@@-@@-@@@@"; }),
       {{"mess.dat", 1, "SentOn '@@-@@-@@@@' is not a date"}}},
      {"a letter line that is not text",
       "mess.dat",
       letter_with([](LetterBytes& l) { l.lines[4] = "\x1b[2J"; }),
       {{"mess.dat", 1, "Line5 is not text: '\\x1B[2J'"}}},
      {"no price list", "guns.dat", "", {{"guns.dat", 0, "holds no guns"}}},
      {"a gun without a name",
       "guns.dat",
       std::string(40, '\0') + std::string(8, '\x01'),
       {{"guns.dat", 1, "GunName is empty"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    // The sound game goes first, since it writes the same file names and would otherwise overwrite
    // the damaged file.
    WriteSoundGame(game);
    game.Write(c.file, c.bytes);
    const auto before = Snapshot(game.Path());
    const AdminResult checked = game.Run({"check", "--json"});
    EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
    const nlohmann::json report = nlohmann::json::parse(checked.out);
    EXPECT_EQ(report["Status"], "damaged");
    // An ASSERT, because the loop below indexes the findings by position and must not run past a
    // shorter list.
    ASSERT_EQ(report["Findings"].size(), c.damage.size()) << checked.out;
    for (std::size_t i = 0; i < c.damage.size(); ++i) {
      const nlohmann::json& finding = report["Findings"][i];
      EXPECT_EQ(finding["File"], c.damage[i].file);
      EXPECT_EQ(finding["Record"], c.damage[i].record);
      EXPECT_NE(finding["Problem"].get<std::string>().find(c.damage[i].problem), std::string::npos)
          << finding["Problem"];
    }
    // Without --repair, check only looks: even a damaged game keeps its bytes and gains no backup
    // directory, which the snapshot would list.
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

TEST(Check, ASoundGameIsCleanAndAMissingPlayerFileIsSoundToo) {
  GameDir game;
  WriteSoundGame(game);
  const AdminResult checked = game.Run({"check"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "The game's files are sound.\n");

  GameDir fresh;
  WriteSoundGame(fresh);
  // A game nobody has played yet has neither file. The check must accept that and must not create
  // them by opening them.
  fresh.Dir().Remove("player.dat");
  fresh.Dir().Remove("mess.dat");
  EXPECT_EQ(fresh.Run({"check"}).status, 0);
  EXPECT_FALSE(fresh.Exists("player.dat"));
  EXPECT_FALSE(fresh.Exists("mess.dat"));
}

TEST(Check, AMissingFileOfTheInstallationIsDamage) {
  const struct {
    const char* name;
    const char* problem;
  } kCases[] = {
      {"guns.dat", "guns.dat: is missing: the gun shop cannot open its price list"},
      {"DUSTM.TXT", "DUSTM.TXT: is missing: the instructions (!) end the visit with error 53"},
      {"open1.ans", "OPEN1.ANS: is missing: a colour caller's visit ends with error 53"},
      {"OPEN1.ASC", "OPEN1.ASC: is missing: a plain-text caller's visit ends with error 53"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    WriteSoundGame(game);
    // Removed under the name it has on disk, here lower-case open1.ans, while the report gives the
    // name in capitals.
    game.Dir().Remove(c.name);
    const AdminResult checked = game.Run({"check"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find(c.problem), std::string::npos) << checked.out;
  }
}

TEST(Check, AnInterruptedNightIsWorthKnowingButNoDamage) {
  GameDir game;
  WriteSoundGame(game);
  // One whole 142-byte record, so the size in the message can be checked exactly. The finding is
  // printed, yet the status stays 0.
  game.Write("temp.dat", Cowboy("Jesse", "Calloway").Bytes());
  const AdminResult checked = game.Run({"check"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_NE(checked.out.find(
                "temp.dat: holds 142 bytes: a nightly run was interrupted; the next run removes it "
                "unread"),
            std::string::npos)
      << checked.out;
}

TEST(Check, AFileThatCannotBeReadGivesStatusTwo) {
  GameDir game;
  WriteSoundGame(game);
  game.Dir().Remove("mess.dat");
  // A directory in the file's place exists but cannot be read as a file. The real file has to be
  // removed first, or the directory could not be made.
  std::filesystem::create_directory(game.Path() / "mess.dat");
  const AdminResult checked = game.Run({"check"});
  EXPECT_EQ(checked.status, 2);
  EXPECT_NE(checked.out.find("mess.dat: cannot be read"), std::string::npos) << checked.out;
  // Nothing is mended while a file cannot even be read.
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes() + "xy");
  // The two stray bytes in player.dat are damage that a repair would normally drop, so an
  // unchanged snapshot shows that the unreadable mess.dat held back the mending of the other file
  // as well.
  const auto before = Snapshot(game.Path());
  EXPECT_EQ(game.Run({"check", "--repair"}).status, 2);
  EXPECT_EQ(Snapshot(game.Path()), before);
}

// A tail is completed when it is more than half a record and dropped otherwise: 134 of 142 bytes
// gain 8 zeros, 30 of 48 gain 18, while 2 of 142 and exactly 270 of 540 go. The last case leaves
// an empty mess.dat.
TEST(CheckRepair, AShortLastRecordIsCompletedOrDroppedAsTheProgramsReadItAfterABackup) {
  const std::string one = Cowboy("Jesse", "Calloway").Bytes();
  const std::string letter = LetterBytes().Bytes();
  const struct {
    const char* name;
    std::string file;
    std::string damaged;
    std::string mended;
  } kCases[] = {
      {"completed with zero bytes", "player.dat", one + one.substr(0, 134),
       one + one.substr(0, 134) + std::string(8, '\0')},
      {"dropped", "player.dat", one + "xy", one},
      {"half a mail record is dropped", "mess.dat", letter.substr(0, 270), ""},
      {"a gun record completed", "guns.dat", std::string(48 + 30, 'g'),
       std::string(48 + 30, 'g') + std::string(18, '\0')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    WriteSoundGame(game);
    game.Write(c.file, c.damaged);
    const AdminResult repaired = game.Run({"check", "--repair"});
    EXPECT_EQ(repaired.status, 0) << repaired.out;
    EXPECT_NE(repaired.out.find(" - mended"), std::string::npos) << repaired.out;
    EXPECT_EQ(game.Read(c.file), c.mended);
    // The directory is named after the fixture's fixed clock, 24 December 2026, 20:30:05, and
    // keeps the file as it was before mending.
    EXPECT_EQ(game.Read("backup/2026-12-24-203005/" + c.file), c.damaged);
    // A second look must find nothing more, so the mended length is one that check itself accepts.
    EXPECT_EQ(game.Run({"check"}).status, 0);
  }
}

TEST(CheckRepair, OnlyTheLengthIsMendedTheRestIsLeftForTheSysop) {
  GameDir game;
  WriteSoundGame(game);
  CowboyBytes bad = Cowboy("Jesse", "Calloway");
  // Fills the ten-byte field but is no date. Together with the two stray bytes this gives one
  // finding that can be mended and one that cannot.
  bad.last_on = "99-99-9999";
  const std::string damaged = bad.Bytes() + "xy";
  game.Write("player.dat", damaged);
  const AdminResult repaired = game.Run({"check", "--repair", "--json"});
  // Still 1 after a successful mend, because the unreadable date remains.
  EXPECT_EQ(repaired.status, 1);
  const nlohmann::json report = nlohmann::json::parse(repaired.out);
  EXPECT_EQ(report["Status"], "damaged");
  EXPECT_EQ(report["Backup"], (game.Path() / "backup/2026-12-24-203005").string());
  ASSERT_EQ(report["Findings"].size(), 2u);
  // The length is reported before the contents of the records, so the mended finding comes first.
  EXPECT_EQ(report["Findings"][0]["Mended"], true);
  EXPECT_EQ(report["Findings"][1]["Mended"], false);
  EXPECT_EQ(game.Read("player.dat"), bad.Bytes());
}

TEST(CheckRepair, NothingToMendWritesNothing) {
  GameDir game;
  WriteSoundGame(game);
  CowboyBytes bad = Cowboy("Jesse", "Calloway");
  // Damage inside a record of the right length, which a repair does not touch.
  bad.indians = 9;
  game.Write("player.dat", bad.Bytes());
  const auto before = Snapshot(game.Path());
  EXPECT_EQ(game.Run({"check", "--repair"}).status, 1);
  // Equal snapshots also mean that no backup directory was made, as directories are listed in
  // them.
  EXPECT_EQ(Snapshot(game.Path()), before);
}

}  // namespace
}  // namespace dustmarrow::testing
