// scores: the three score files drawn on a caller's terminal and compared as pictures of text.
#include <gtest/gtest.h>

#include "tests/admin/admin_fixture.h"
#include "tools/terminal_screen.h"

namespace dustmarrow::testing {
namespace {

std::vector<std::string> Picture(const std::string& bytes) {
  TerminalScreen screen;
  screen.Feed(bytes);
  std::vector<std::string> rows;
  for (int row = 0; row < screen.UsedRows(); ++row) rows.push_back(screen.RowText(row));
  return rows;
}

std::vector<std::string> Lines(const std::string& text, std::string_view end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t stop = text.find(end, start);
    EXPECT_NE(stop, std::string::npos) << "the last line has no line end";
    if (stop == std::string::npos) break;
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

CowboyBytes Ranked(std::string first, std::string last, int quickness, int strength,
                   std::string gun) {
  CowboyBytes c = Cowboy(std::move(first), std::move(last));
  c.quickness = quickness;
  c.strength = strength;
  c.gun = std::move(gun);
  return c;
}

// Ranked by quickness, then strength, then number; free slots left out; a name's control bytes
// (here an erase-screen sequence) shown as blanks, so that no caller's terminal obeys them.
TEST(Scores, TheCowboysRankedByQuicknessThenPower) {
  GameDir game;
  CowboyBytes evil = Ranked("\x1b[2J", "Evil", 1, 10, "none");
  game.Write(
      "player.dat",
      Join<CowboyBytes>(
          {Ranked("Jesse", "Calloway", 3, 60, "Colt Peacemaker"), FreeSlot(),
           Ranked("Doc", "Holliday", 5, 20, "Derringer"), Ranked("Sysop", "", 3, 90, "none"),
           Ranked("Ni\xa4o", "Pe\xa4\x61", 3, 60, "Winchester \xab"), evil,
           Ranked(std::string(25, 'L'), std::string(25, 'M'), 0, -4, std::string(30, 'G'))}));
  const AdminResult written = game.Run({"scores"});
  ASSERT_EQ(written.status, 0) << written.err;

  const std::vector<std::string> expected = {
      "                         The Fastest Guns of Dustmarrow",
      "                                as of 12-24-2026",
      "",
      "  Rank  Cowboy                           Quickness  Power  Gun",
      "  ----  -------------------------------- ---------  -----  --------------------",
      "    1.  Doc Holliday                             5     20  Derringer",
      "    2.  Sysop                                    3     90  none",
      "    3.  Jesse Calloway                           3     60  Colt Peacemaker",
      "    4.  Niño Peña                                3     60  Winchester ½",
      "    5.   [2J Evil                                1     10  none",
      "    6.  LLLLLLLLLLLLLLLLLLLLLLLLL MMMMMM         0     -4  GGGGGGGGGGGGGGGGGGGG",
      "",
      "  6 cowboys ride in Dustmarrow; room for 9 more.",
  };
  const std::string ansi = game.Read("scores.ans");
  EXPECT_EQ(Picture(ansi), expected);
  EXPECT_EQ(Picture(game.Read("scores.asc")), expected);
  EXPECT_EQ(Lines(game.Read("scores.txt"), "\n"), expected);
  // The board sends the files as they are: CR LF line ends, and no other control byte than the
  // ESC of the colour sequences.
  for (const char* name : {"scores.ans", "scores.asc"}) {
    const bool ansi_file = std::string(name) == "scores.ans";
    for (const std::string& line : Lines(game.Read(name), "\r\n")) {
      for (const char c : line) {
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || (ansi_file && c == '\x1b'))
            << name << ": " << line;
      }
    }
  }
  EXPECT_EQ(game.Read("scores.asc").find('\x1b'), std::string::npos);
}

// Names a caller chose, written for a board that expands its own codes in the files it shows:
// each board's code comes out as look-alike characters that are no code of any board.
TEST(Scores, ABoardsOwnCodesInANameAreNoCodeInTheBulletins) {
  GameDir game;
  game.Write("player.dat", Join<CowboyBytes>({Ranked("@EXEC:RM", "-RF@", 5, 45, "none"),
                                              Ranked("|07Red", "%UN", 4, 45, "Colt|14"),
                                              Ranked("\x03"
                                                     "4Heart",
                                                     "\x01hKid", 3, 45, "none")}));
  ASSERT_EQ(game.Run({"scores"}).status, 0);
  const std::vector<std::string> expected = {
      "    1.  ªEXEC:RM -RFª                            5     45  none",
      "    2.  │07Red ÷UN                               4     45  Colt│14",
      "    3.   4Heart  hKid                            3     45  none",
  };
  for (const char* name : {"scores.ans", "scores.asc", "scores.txt"}) {
    SCOPED_TRACE(name);
    const std::string bytes = game.Read(name);
    const std::vector<std::string> rows =
        name == std::string("scores.txt") ? Lines(bytes, "\n") : Picture(bytes);
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.begin() + 8), expected);
    for (const char code : {'@', '|', '%', '\x01', '\x03'}) {
      EXPECT_EQ(bytes.find(code), std::string::npos) << "0x" << std::hex << int(code);
    }
  }
}

TEST(Scores, TheColoursAreThoseOfTheCowboyList) {
  GameDir game;
  game.Write("player.dat", Ranked("Doc", "Holliday", 5, 20, "Derringer").Bytes());
  ASSERT_EQ(game.Run({"scores"}).status, 0);
  TerminalScreen screen;
  screen.Feed(game.Read("scores.ans"));
  // The terminal numbers its colours in ANSI order (8-15 bright), not in the PC's order.
  constexpr int kBrightRed = 9, kBrightGreen = 10, kYellow = 11, kBrightBlue = 12, kBrightCyan = 14,
                kBrightWhite = 15;
  const struct {
    int row;
    int column;
    int colour;
  } kCells[] = {
      {0, 25, kYellow},       // the title
      {1, 32, kBrightWhite},  // the date
      {5, 4, kBrightRed},     // the rank, as the list's numbers
      {5, 8, kBrightCyan},    // the name, as the list's names
      {5, 49, kBrightBlue},   // quickness, as the list's
      {5, 56, kBrightGreen},  // power, as the list's
      {5, 59, kYellow},       // the gun
  };
  for (const auto& cell : kCells) {
    SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
    EXPECT_NE(screen.At(cell.row, cell.column).byte, ' ');
    EXPECT_EQ(screen.At(cell.row, cell.column).foreground, cell.colour);
  }
}

TEST(Scores, AGameWithoutCowboysAndADamagedFileOfTooManyStillFitOnePage) {
  GameDir empty;
  empty.Write("guns.dat", "");  // a game as installed, before its first caller
  ASSERT_EQ(empty.Run({"scores"}).status, 0);
  EXPECT_EQ(Picture(empty.Read("scores.ans")).back(),
            "  No cowboy rides in Dustmarrow yet: the first to come takes the lead.");
  EXPECT_FALSE(empty.Exists("player.dat"));

  GameDir crowded;
  std::vector<CowboyBytes> cowboys;
  for (int i = 1; i <= 30; ++i)
    cowboys.push_back(Ranked("Rider", std::to_string(i), i, 45, "none"));
  crowded.Write("player.dat", Join(cowboys));
  ASSERT_EQ(crowded.Run({"scores"}).status, 0);
  const std::vector<std::string> rows = Picture(crowded.Read("scores.ans"));
  EXPECT_LE(rows.size(), 23u);
  EXPECT_EQ(rows[5], "    1.  Rider 30                                30     45  none");
  EXPECT_EQ(rows.back(), "  30 cowboys ride in Dustmarrow; room for 0 more.");
}

TEST(Scores, WritesIntoAnotherDirectoryOrRefusesOneThatIsNot) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  std::filesystem::create_directory(game.Path() / "text");
  // Named as a sysop might type it; the tool names the directory it wrote in full.
  const AdminResult written = game.Run({"scores", "-o", (game.Path() / "text" / ".").string()});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "Wrote scores.ans, scores.asc and scores.txt in " +
                             (game.Path() / "text").string() + ".\n");
  EXPECT_TRUE(game.Exists("text/scores.ans"));
  EXPECT_TRUE(game.Exists("text/scores.asc"));
  EXPECT_TRUE(game.Exists("text/scores.txt"));
  EXPECT_FALSE(game.Exists("scores.ans"));

  const auto before = Snapshot(game.Path());
  const AdminResult refused = game.Run({"scores", "--output", (game.Path() / "nowhere").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("is not a directory; nothing written"), std::string::npos);
  EXPECT_EQ(Snapshot(game.Path()), before);
}

// A replace that fails (here a directory where scores.ans should go) leaves no scratch file
// behind and goes no further.
TEST(Scores, AFailedWriteLeavesNoScratchFileAndStops) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  std::filesystem::create_directory(game.Path() / "scores.ans");
  const auto before = Snapshot(game.Path());
  const AdminResult written = game.Run({"scores"});
  EXPECT_EQ(written.status, 2);
  EXPECT_NE(written.err.find("scores.ans"), std::string::npos) << written.err;
  EXPECT_EQ(Snapshot(game.Path()), before);
}

}  // namespace
}  // namespace dustmarrow::testing
