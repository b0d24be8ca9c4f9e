/*
 * Plays the main menu against a scripted remote caller and compares the text sent back with the
 * expected screens. The fixture stores one player, logs him on and queues typed lines for
 * MainMenu, which goes on asking for commands until a quit is confirmed. Expected transcripts are
 * put together from PlainMenu, the prompt and the quit texts, so they read in the order the caller
 * sees them. Start must run before PlayMenu, because the menu works on the visit that Start opens.
 */
#include "game/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_harness.h"
#include "tests/support/screen_texts.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::GameHarness;
using testing::kClear;
using testing::kPressEnter;
using testing::StartRemote;

// The sixteen items as the caller reads them, each after "[" and its key.
const char* const kItems[] = {
    "B]ribe Indians to attack                   ",
    "C]asino                                    ",
    "D]isplay stats'                            ",
    "F]ight Cowboys in Gun Fight                ",
    "G]un Shop/Ammunition                       ",
    "H]eal",
    "K]ill Yourself",
    "L]ist Cowboys",
    "N]ews",
    "O]ther Cowboy Info",
    "P]ost Office",
    "Q]uit",
    "R]ob Bank",
    "S]tore Gold (Bank)",
    "X]pert Mode",
    "!] Instructions",
};

// The whole menu screen of a plain-text caller.
std::string PlainMenu() {
  std::string menu = kClear + std::string(29, ' ') + "Dustmarrow \r\n\r\n";
  for (const char* item : kItems) menu += std::string(16, ' ') + "[" + item + "\r\n";
  return menu + "\r\n";
}

const std::string kPrompt = " Command? ";

class MenuTest : public ::testing::Test {
 protected:
  // A remote caller logged on as John Smith, record 1.
  void Start(const std::string& graphics = "MONO") {
    // The player is stored before the log-on, which looks for record 1. A failed ASSERT leaves
    // only this helper, so the test body would still run on.
    h.AddPlayers({Cowboy("John", "Smith")});
    ASSERT_TRUE(StartRemote(h, 1, graphics));
  }
  // Plays the menu until the visit ends; the keys must end it.
  void PlayMenu(const std::string& keys) {
    // All answers are queued before the menu runs, each ended by "\r". Play gives false when the
    // screen ended the visit and true when it returned.
    h.Type(keys);
    EXPECT_FALSE(h.Play([](Visit& v) { MainMenu(v); }));
  }
  GameHarness h;
};

const std::string kQuitAnswered = "\r\n Are you Sure [y/n] ";
const std::string kBanner =
    "\r\n \r\n Closing Dustmarrow  C r e e k!!\r\n"
    "         Returning to Boothollow . Please wait while Wildcat loads! \r\n";

TEST_F(MenuTest, TheMenuScreenInColour) {
  Start("COLOR");
  PlayMenu("q\ry\r");
  const std::string blue = "\x1b[1;34;40m", cyan = "\x1b[1;36;40m", green = "\x1b[1;32;40m",
                    red = "\x1b[1;31;40m", magenta = "\x1b[1;35;40m", white = "\x1b[1;37;40m";
  // The title changes colour with each letter in a cycle of five, blue, cyan, green, red, magenta,
  // run through twice for the ten letters.
  std::string menu = "\x1b[2J\x1b[1;33;40m\x0c\r\n" + blue + std::string(29, ' ') + "D" + cyan +
                     "u" + green + "s" + red + "t" + magenta + "m" + blue + "a" + cyan + "r" +
                     green + "r" + red + "o" + magenta + "w \r\n\r\n";
  for (const std::string item : kItems) {
    // An item starts with its key and "]", so substr(0, 1) is the key and substr(2) the text after
    // the bracket. For "H]eal" that gives a blue H, a red bracket and a blue "eal".
    menu += red + std::string(16, ' ') + "[" + blue + item.substr(0, 1) + red + "]" + blue +
            item.substr(2) + "\r\n";
  }
  menu += "\r\n" + white + kPrompt + red + "q\r\n";
  // Only the start is compared, as the quit question and the closing banner follow the echoed q.
  EXPECT_EQ(h.Caller().substr(0, menu.size()), menu);
}

TEST_F(MenuTest, ThePlainMenuThenQuitSavesTheCowboy) {
  Start();
  // Both amounts end in a half to pin the rounding on saving: a tie goes to the even neighbour, so
  // 97.5 is stored as 98 and 52.5 as 52.
  h.visit->CurrentPlayer.Gold = 97.5;  // gains of this visit
  h.visit->CurrentPlayer.Bank = 52.5;
  PlayMenu("q\ry\r");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.Caller(), PlainMenu() + kPrompt + "q\r\n" + kQuitAnswered + "y\r\n" + kBanner);
  const std::string record = h.dir.Read(kPlayerFile);
  ASSERT_EQ(record.size(), kPlayerRecordLength);
  EXPECT_EQ(record.substr(0, 10), "12-21-1989");
  // The amounts are four bytes, lowest first, so 0x62 is 98. The explicit length 4 keeps the zero
  // bytes, where a plain C string would end.
  EXPECT_EQ(record.substr(92, 4), std::string("\x62\x00\x00\x00", 4));   // 98
  EXPECT_EQ(record.substr(138, 4), std::string("\x34\x00\x00\x00", 4));  // 52
}

// "xy" quits because its last character is y, while "yes" ends in s and brings the menu back.
TEST_F(MenuTest, QuitNeedsAYesAsTheLastCharacter) {
  const struct {
    const char* answer;
    bool quits;
  } kCases[] = {
      {"y", true}, {"Y", true}, {"xy", true}, {"n", false}, {"yes", false}, {"", false},
  };
  for (const auto& c : kCases) {
    // Every case begins with a new player file, so that John Smith is record 1 again.
    h.dir.Remove(kPlayerFile);
    Start();
    h.ClearCaller();
    // A visit that stays in the menu is quit a second time.
    PlayMenu(std::string("q\r") + c.answer + (c.quits ? "\r" : "\rq\ry\r"));
    std::string expected = PlainMenu() + kPrompt + "q\r\n" + kQuitAnswered + c.answer + "\r\n";
    if (!c.quits) {
      expected += PlainMenu() + kPrompt + "q\r\n" + kQuitAnswered + "y\r\n";
    }
    EXPECT_EQ(h.Caller(), expected + kBanner) << c.answer;
  }
}

TEST_F(MenuTest, ExpertModeShowsOnlyThePromptAndQuestionMarkDrawsTheMenuOnce) {
  Start();
  // In expert mode z and the empty line bring just the prompt again, and ? draws the menu once
  // without leaving the mode. The second x, typed as a capital, switches it off, and the menu is
  // back before the next prompt.
  PlayMenu("x\r?\rz\r\rX\rq\ry\r");
  EXPECT_EQ(h.Caller(), PlainMenu() + kPrompt + "x\r\n" +
                            "\r\n\r\n Turning Xpert Mode On! \r\n\r\n" +  // one switch
                            kPrompt + "?\r\n" + PlainMenu() + kPrompt + "z\r\n" + kPrompt + "\r\n" +
                            kPrompt + "X\r\n" + "\r\n\r\n Turning Xpert Mode Off \r\n\r\n" +
                            PlainMenu() + kPrompt + "q\r\n" + kQuitAnswered + "y\r\n" + kBanner);
}

TEST_F(MenuTest, UnknownKeysAndEmptyLinesRedrawTheMenu) {
  Start();
  PlayMenu("\r7\rq\ry\r");
  EXPECT_EQ(h.Caller(), PlainMenu() + kPrompt + "\r\n" + PlainMenu() + kPrompt + "7\r\n" +
                            PlainMenu() + kPrompt + "q\r\n" + kQuitAnswered + "y\r\n" + kBanner);
}

// "xl" must open the cowboy list and not switch expert mode, since the x before the last character
// is ignored.
TEST_F(MenuTest, TheLastCharacterOfTheLinePicksTheScreenInAnyCase) {
  h.dir.Write("DUSTM.TXT", "how to play\r\n");
  const struct {
    const char* line;
    const char* shown;
  } kCases[] = {
      {"d", "Your Stats"},        {"ld", "Your Stats"}, {"xl", "Quickness"},
      {"o", "Other Cowboy Info"}, {"!", "how to play"},
  };
  for (const auto& c : kCases) {
    h.dir.Remove(kPlayerFile);
    Start();
    // Each screen leaves on an empty line; then the caller quits.
    PlayMenu(std::string(c.line) + "\r\r\rq\ry\r");
    const std::string caller = h.Caller();
    EXPECT_NE(caller.find(kPrompt + c.line + "\r\n"), std::string::npos) << c.line;
    EXPECT_NE(caller.find(c.shown), std::string::npos) << c.line;
    EXPECT_EQ(h.status, 0) << c.line;
  }
}

TEST_F(MenuTest, AMenuAfterALongScreenIsNeverBrokenByMore) {
  Start();
  // A screen that ended without a question, 15 lines into its page.
  ASSERT_TRUE(h.Play([](Visit& v) {
    for (int i = 0; i < 15; ++i) v.Line("line");
  }));
  // Guards the set-up: the 15 lines and the menu's sixteen items make 31, more than a page of 23,
  // so a line count carried over into the menu would bring up the More question.
  ASSERT_EQ(h.visit->LinesOnPage(), 15);
  PlayMenu("q\ry\r");
  EXPECT_EQ(h.Caller().find("More"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
