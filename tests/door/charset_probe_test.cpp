#include "door/charset_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/vterm_screen.h"

namespace dustmarrow {
namespace {

using testing::VtermScreen;

CharsetProbe Fed(std::string_view answers) {
  CharsetProbe probe;
  for (const char c : answers) probe.Add(static_cast<unsigned char>(c));
  return probe;
}

TEST(CharsetProbe, TheColumnsTheCharacterTookDecide) {
  const struct {
    const char* name;
    std::string answers;
    bool answered;
    Charset verdict;
    std::string cleanup;
  } kCases[] = {
      {"one column: UTF-8", "\x1b[5;1R\x1b[5;2R", true, Charset::kUtf8, "\r \x1b[5;1H"},
      {"three columns: code page 437", "\x1b[5;1R\x1b[5;4R", true, Charset::kCp437,
       "\r   \x1b[5;1H"},
      {"no answer", "", false, Charset::kCp437, "\r   \r"},
      {"the first answer only", "\x1b[7;30R", false, Charset::kCp437, "\r   \x1b[7;30H"},
      {"a column that fits neither", "\x1b[2;9R\x1b[2;3R", true, Charset::kCp437, "\r  \x1b[2;9H"},
      {"a column past any the character could take", "\x1b[1;1R\x1b[1;70R", true, Charset::kCp437,
       "\r   \x1b[1;1H"},
      {"no column at all", "\x1b[0;0R\x1b[0;0R", true, Charset::kCp437, "\r\r"},
      {"garbage", "\x1b[5n~~\x1b]R", false, Charset::kCp437, "\r   \r"},
  };
  for (const auto& c : kCases) {
    const CharsetProbe probe = Fed(c.answers);
    EXPECT_EQ(probe.Answered(), c.answered) << c.name;
    EXPECT_EQ(probe.Verdict(), c.verdict) << c.name;
    EXPECT_EQ(probe.Cleanup(), c.cleanup) << c.name;
  }
}

TEST(CharsetProbe, TypingThatCameWithTheAnswersIsHandedBack) {
  CharsetProbe probe = Fed("n\x1b[5;1R\xc3\x1b[5;2R\xa9!");
  EXPECT_EQ(probe.Verdict(), Charset::kUtf8);
  EXPECT_EQ(probe.TakeUnread(), "n\xc3\xa9!");
  // An answer cut off by the time limit is handed back whole, to be taken off the line later.
  probe = Fed("\x1b[5;1R\x1b[5;");
  EXPECT_FALSE(probe.Answered());
  EXPECT_EQ(probe.TakeUnread(), "\x1b[5;");
  // A line that brings nothing but garbage fills no more than a line's buffer.
  probe = Fed(std::string(3 * CharsetProbe::kMostUnread, 'x') + "\x1b[1;1R");
  EXPECT_EQ(probe.TakeUnread(), std::string(CharsetProbe::kMostUnread, 'x'));
}

// A terminal asked for real: libvterm answers the question; the probe must tell its character set
// and leave its screen as it found it, the cursor where it stood.
TEST(CharsetProbe, ARealTerminalIsToldApartAndLeftAsItWas) {
  const struct {
    const char* name;
    bool utf8;
    std::string before;  // what the board left on the screen
    Charset verdict;
  } kCases[] = {
      {"UTF-8, on a fresh row", true, "Loading the door...\r\n", Charset::kUtf8},
      {"8-bit, on a fresh row", false, "Loading the door...\r\n", Charset::kCp437},
      {"UTF-8, the cursor out in a row", true, "\x1b[10;30H", Charset::kUtf8},
      {"8-bit, the cursor out in a row", false, "\x1b[10;30H", Charset::kCp437},
      {"UTF-8, at the foot of the screen", true, "\x1b[25;80H", Charset::kUtf8},
  };
  for (const auto& c : kCases) {
    VtermScreen terminal(c.utf8);
    terminal.Feed(c.before);
    const std::string screen = terminal.Text();
    const int row = terminal.CursorRow();
    const int column = terminal.CursorColumn();

    terminal.Feed(CharsetProbe::Question());
    CharsetProbe probe = Fed(terminal.TakeAnswers());
    ASSERT_TRUE(probe.Answered()) << c.name;
    EXPECT_EQ(probe.Verdict(), c.verdict) << c.name;
    terminal.Feed(probe.Cleanup());
    EXPECT_EQ(terminal.Text(), screen) << c.name;
    EXPECT_EQ(terminal.CursorRow(), row) << c.name;
    EXPECT_EQ(terminal.CursorColumn(), column) << c.name;
  }
}

}  // namespace
}  // namespace dustmarrow
