// Visits of callers whose terminals read UTF-8, chosen by the sysop or found by asking the
// terminal, and of those whose terminals are asked and turn out to be BBS terminals.
#include <gtest/gtest.h>

#include <string>

#include "door/charset_probe.h"
#include "door/title.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

// The title screen as a colour caller's terminal gets it, up to its prompt; `clear` is what
// clears the screen.
std::string TitleBytes(const std::string& clear) {
  std::string title =
      clear + "\r\n\r\n\r\n\x1b[1;33;40m" + std::string(31, ' ') + "Dustmarrow \r\n";
  for (int i = 0; i < 17; ++i) title += "\r\n";
  return title + "\x1b[1;31;40m" + std::string(28, ' ') + "[ Enter To Start ] ";
}
const std::string kBbsClear = "\x1b[2J\x1b[1;33;40m\x0c";
const std::string kUtf8Clear = "\x1b[2J\x1b[H\x1b[1;33;40m";

class CharsetVisitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.dir.Write("OPEN1.ANS", "");
    h.dir.Write("OPEN1.ASC", "");
  }
  bool Start(Charset charset, const std::string& graphics = "COLOR") {
    h.charset = charset;
    DropFile drop;
    drop.graphics = graphics;
    return h.Start(h.WriteDoorFiles(drop));
  }
  // The caller's terminal answers the cursor question `seconds` after the visit starts.
  void TerminalAnswers(double seconds, const std::string& answers) {
    h.platform.After(seconds, [this, answers] { h.platform.CallerTypes(answers); });
  }
  bool Title() {
    return h.Play([](Visit& v) { TitleScreen(v); });
  }
  std::string ReadLine() {
    h.Play([](Visit& v) { v.ReadLine(); });
    return h.visit->InputText;
  }
  VisitHarness h;
};

TEST_F(CharsetVisitTest, AUtf8CallerGetsTheTitleAsGlyphsHomedAndWithoutAFormFeed) {
  h.dir.Write("OPEN1.ANS", "\x1b[1;33m\xc9\xcd\xbb \xdb\xb1\xfa\x0e\t\r\n");
  ASSERT_TRUE(Start(Charset::kUtf8));
  h.platform.CallerTypes("\r\r");
  ASSERT_TRUE(Title());
  EXPECT_EQ(h.Caller().substr(0, TitleBytes(kUtf8Clear).size()), TitleBytes(kUtf8Clear));
  EXPECT_EQ(h.Caller().find('\x0c'), std::string::npos);
  // The picture's own sequences pass, its other bytes go as their glyphs (shift-out and tab
  // too, which would switch a terminal's character set or move its cursor), as on the sysop's
  // screen.
  EXPECT_NE(h.Caller().find("\x1b[1;33m╔═╗ █▒·♫○\r\n\r"), std::string::npos) << h.Caller();
  EXPECT_NE(h.platform.terminal.output.find("\x1b[1;33m╔═╗ █▒·♫○\r\n"), std::string::npos);
  // The sysop's screen clears as it always has, and shows what the caller is getting.
  EXPECT_EQ(h.visit->Local.RowText(24).substr(68, 5), "UTF-8");
}

TEST_F(CharsetVisitTest, AUtf8CallersTypingIsCodePage437AndTheLimitCountsItsCharacters) {
  ASSERT_TRUE(Start(Charset::kUtf8));
  h.ClearCaller();
  h.platform.CallerTypes("Jos\xc3\xa9\xe2\x82\xac\x7f;\xe2\x96");
  h.platform.After(1, [this] { h.platform.CallerTypes("\x91\r"); });
  EXPECT_EQ(ReadLine(), "Jos\x82");
  EXPECT_EQ(h.Caller(), "José?\x08 \x08;░\r\n") << "the echo, as UTF-8";
  EXPECT_EQ(ReadLine(), "\xb0") << "the character split over two reads";

  std::string long_line;
  for (int i = 0; i < 300; ++i) long_line += "\xc3\xa9";
  h.platform.CallerTypes(long_line + "\r");
  EXPECT_EQ(ReadLine(), std::string(255, '\x82'));
}

TEST_F(CharsetVisitTest, APlainTextUtf8CallerGetsNoFormFeedEither) {
  h.dir.Write("OPEN1.ASC", "Plain \xb0\r\n");
  ASSERT_TRUE(Start(Charset::kUtf8, "MONO"));
  h.platform.CallerTypes("\r\r");
  ASSERT_TRUE(Title());
  EXPECT_EQ(h.Caller().find('\x1b'), std::string::npos);
  EXPECT_EQ(h.Caller().find('\x0c'), std::string::npos);
  EXPECT_NE(h.Caller().find("Plain ░\r\n"), std::string::npos);
}

TEST_F(CharsetVisitTest, AutoAsksAColourCallersTerminalAndTakesItsAnswer) {
  const std::string question(CharsetProbe::Question());
  const struct {
    const char* name;
    std::string answers;
    double after_seconds;
    Charset charset;
    std::string cleanup;
    std::string title;
  } kCases[] = {
      {"a UTF-8 terminal", "\x1b[3;1R\x1b[3;2R", 0.05, Charset::kUtf8, "\r \x1b[3;1H",
       TitleBytes(kUtf8Clear)},
      {"a BBS terminal", "\x1b[3;1R\x1b[3;4R", 0.3, Charset::kCp437, "\r   \x1b[3;1H",
       TitleBytes(kBbsClear)},
      {"a terminal that answers too late", "\x1b[3;1R\x1b[3;2R", 1.5, Charset::kCp437, "\r   \r",
       TitleBytes(kBbsClear)},
      {"a terminal that never answers", "", 0, Charset::kCp437, "\r   \r", TitleBytes(kBbsClear)},
  };
  for (const auto& c : kCases) {
    h.platform.line = {};
    if (!c.answers.empty()) TerminalAnswers(c.after_seconds, c.answers);
    ASSERT_TRUE(Start(Charset::kAuto)) << c.name;
    EXPECT_EQ(h.visit->Setup().caller_charset, c.charset) << c.name;
    EXPECT_EQ(h.visit->Setup().charset_shown, c.charset == Charset::kUtf8 ? "UTF-8" : "CP437")
        << c.name;
    h.platform.After(2, [this] { h.platform.CallerTypes("\r\r"); });
    ASSERT_TRUE(Title()) << c.name;
    // The answer, even a late one, never reaches the game as typing: it would have been echoed.
    EXPECT_EQ(h.Caller().substr(0, question.size() + c.cleanup.size() + c.title.size() + 2),
              question + c.cleanup + c.title + "\r\n")
        << c.name;
  }
}

TEST_F(CharsetVisitTest, TypingThatCameWithTheAnswerIsTheCallersFirstLine) {
  TerminalAnswers(0.1, "\x1b[3;1R\xc3\x1b[3;2R\xa9\r");
  ASSERT_TRUE(Start(Charset::kAuto));
  EXPECT_EQ(ReadLine(), "\x82");
}

TEST_F(CharsetVisitTest, ATerminalThatFloodsTheLineWithGarbageGetsCodePage437) {
  std::string garbage;
  for (int i = 0; i < 1000; ++i) garbage += "\x1b[?1;2c\xff\xfe";
  h.platform.CallerTypes(garbage);
  ASSERT_TRUE(Start(Charset::kAuto));
  EXPECT_EQ(h.visit->Setup().caller_charset, Charset::kCp437);
  // What the probe kept of it is read as the caller's typing, as any garbage typed would be: the
  // terminal's sequences dropped, the rest taken.
  h.platform.CallerTypes("\r");
  const std::string line = ReadLine();
  EXPECT_EQ(line.substr(0, 4), "\xff\xfe\xff\xfe");
  EXPECT_EQ(line.find('['), std::string::npos);
}

TEST_F(CharsetVisitTest, NobodyIsAskedWhoCannotAnswer) {
  // A plain-text caller gets no escape sequence at all, a local game has no caller.
  ASSERT_TRUE(Start(Charset::kAuto, "MONO"));
  EXPECT_EQ(h.visit->Setup().caller_charset, Charset::kCp437);
  EXPECT_EQ(h.visit->Setup().charset_shown, "CP437");
  EXPECT_EQ(h.Caller(), "");
  EXPECT_EQ(h.platform.waited_ms, 0);

  VisitHarness local;
  local.charset = Charset::kAuto;
  ASSERT_TRUE(local.Start("LOCAL"));
  EXPECT_EQ(local.visit->Setup().caller_charset, Charset::kCp437);
  EXPECT_EQ(local.visit->Setup().charset_shown, "");
}

TEST_F(CharsetVisitTest, TheSysopsOwnChoiceOfCodePage437IsNotShown) {
  ASSERT_TRUE(Start(Charset::kCp437));
  EXPECT_EQ(h.visit->Setup().charset_shown, "");
  EXPECT_EQ(h.visit->Local.RowText(24).substr(66, 9), std::string(9, ' '));
}

TEST_F(CharsetVisitTest, TheStatusRowMakesRoomForALongSpeedOrLeavesTheCharsetOut) {
  const struct {
    const char* speed;
    const char* from_column_60;
  } kCases[] = {
      {"9600", "(9600)   UTF-8"},
      {"115200", "(115200) UTF-8"},
      {"1152000", "(1152000) UTF-8"},
      {"38400 telnet", "(38400 telnet)"},
  };
  for (const auto& c : kCases) {
    // A speed as a board's drop file may give it, beyond what our own drop file's codes give.
    VisitHarness run;
    run.charset = Charset::kUtf8;
    DoorStart start = OwnStart(run.WriteDoorFiles());
    ASSERT_TRUE(start.info) << c.speed;
    start.info->SpeedText = c.speed;
    ASSERT_TRUE(run.Start(start)) << c.speed;
    ASSERT_TRUE(run.Play([](Visit& v) { v.ClearScreen(); }));
    const std::string row = run.visit->Local.RowText(24);
    EXPECT_EQ(row.substr(59, 16).substr(0, std::string(c.from_column_60).size()), c.from_column_60)
        << c.speed;
    EXPECT_EQ(row.substr(59, 16).find_last_not_of(' ') + 1, std::string(c.from_column_60).size())
        << c.speed;
    EXPECT_EQ(run.visit->Local.RowText(25).substr(1, 19), "[ALT-D]=Drop to DOS") << c.speed;
  }
}

}  // namespace
}  // namespace dustmarrow
