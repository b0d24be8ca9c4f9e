/*
 * Feeds bytes through a CharsetLine in both directions and compares them with what the door or the
 * caller's terminal must get. The test keeps a pointer to the inner line, fills its waiting bytes
 * and drains the filter until nothing more comes; output goes the other way, through Send into the
 * inner line's record. Read cases are cut in two at every position and drained after each part, so
 * whatever the filter holds back between reads is tried at every byte boundary.
 */
#include "filters/charset_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dustmarrow {
namespace {

// A line whose far end the test plays: bytes put in `waiting` arrive, bytes sent are kept.
struct ScriptedLine : CallerLine {
  void Send(std::string_view bytes) override { sent += bytes; }
  std::optional<unsigned char> Receive() override {
    // Nothing waiting means nothing now, not the end of the line: a test may add bytes and read
    // on.
    if (waiting.empty()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(waiting.front());
    waiting.erase(0, 1);
    return byte;
  }
  bool CarrierDetect() override { return true; }
  void RaiseDtr() override {}
  void Close() override {}

  std::string waiting;
  std::string sent;
};

struct Filter {
  explicit Filter(Charset charset, bool drop_reports = false, std::string unread = {}) {
    auto far = std::make_unique<ScriptedLine>();
    // Taken before the move below hands the line over; it is good only as long as the filter keeps
    // that line.
    scripted = far.get();
    line = std::make_unique<CharsetLine>(std::move(far), charset, drop_reports, std::move(unread));
  }
  // Everything waiting now, as the door reads it: until nothing more comes out.
  std::string Drain() {
    std::string read;
    while (const std::optional<unsigned char> byte = line->Receive())
      read += static_cast<char>(*byte);
    return read;
  }
  ScriptedLine* scripted;
  std::unique_ptr<CharsetLine> line;
};

struct ReadCase {
  const char* name;
  std::string arrives;
  std::string read;
};

// Each case arrives in two reads split at every position, and must read the same every time.
void ExpectReadSplitAnywhere(Charset charset, bool drop_reports, const ReadCase& c) {
  for (std::size_t split = 0; split <= c.arrives.size(); ++split) {
    Filter filter(charset, drop_reports);
    filter.scripted->waiting = c.arrives.substr(0, split);
    // An unfinished character or answer stays inside the filter here: with \xc3\xa9 cut in the
    // middle, this drain gives nothing for \xc3 and the next one gives \x82.
    std::string read = filter.Drain();
    filter.scripted->waiting = c.arrives.substr(split);
    read += filter.Drain();
    EXPECT_EQ(read, c.read) << c.name << ", split after " << split << " bytes";
  }
}

TEST(CharsetLine, AUtf8TerminalsTypingIsReadAsCodePage437SplitAnywhere) {
  // A whole character the code page lacks becomes one question mark however long it is, while
  // bytes that form no character give one each: the five overlong bytes read as five.
  const ReadCase kCases[] = {
      {"ASCII and Enter", "Tex;1\r", "Tex;1\r"},
      {"two bytes", "Jos\xc3\xa9\r", "Jos\x82\r"},
      {"three bytes", "\xe2\x96\x91\xe2\x95\x94", "\xb0\xc9"},
      {"four bytes, not in the code page", "\xf0\x9f\x90\x8e\r", "?\r"},
      {"not in the code page", "5\xe2\x82\xac", "5?"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", "?????"},
      {"a character broken off by Backspace", "\xc3\x08", "?\x08"},
      {"a stray continuation byte", "a\xa9", "a?"},
  };
  for (const ReadCase& c : kCases) ExpectReadSplitAnywhere(Charset::kUtf8, false, c);
}

TEST(CharsetLine, AnswersToTheCursorQuestionNeverArriveAsTyping) {
  // An answer is ESC [ row ; column R with both numbers present. Anything else comes out byte for
  // byte once it stops fitting; in the case that begins afresh, the first \x1b[3 is let go and the
  // second ESC starts a new match, which is dropped.
  const ReadCase kUtf8Cases[] = {
      {"an answer between keys", "a\x1b[12;2Rb", "ab"},
      {"two answers", "\x1b[1;1R\x1b[1;4R", ""},
      {"an answer between two accented letters", "\xc3\xa9\x1b[5;2R\xc3\xa8", "\x82\x8a"},
      {"a cursor key is no answer", "\x1b[A", "\x1b[A"},
      {"a sequence that goes wrong", "\x1b[1;2x", "\x1b[1;2x"},
      {"an ESC that begins afresh", "\x1b[3\x1b[3;4R", "\x1b[3"},
      {"too many digits", "\x1b[12345;1R", "\x1b[12345;1R"},
      {"no row", "\x1b[;1R", "\x1b[;1R"},
      {"no column", "\x1b[1;R", "\x1b[1;R"},
  };
  for (const ReadCase& c : kUtf8Cases) ExpectReadSplitAnywhere(Charset::kUtf8, true, c);
  // With code page 437 every other byte comes through as it arrived.
  const ReadCase kCp437Cases[] = {
      {"8-bit text around an answer", "\x82\x1b[5;4R\xdb\xff", "\x82\xdb\xff"},
      {"a cursor key", "\x1b[B\x1b", "\x1b[B"},
  };
  // The last ESC of the cursor key case stays held back, since it could begin an answer.
  for (const ReadCase& c : kCp437Cases) ExpectReadSplitAnywhere(Charset::kCp437, true, c);
}

TEST(CharsetLine, BytesTakenOffTheLineBeforeAreReadFirst) {
  // The probe left the start of a character and of a late answer; their rests come on the line.
  Filter filter(Charset::kUtf8, true, "x\xc3");
  // The \xa9 completes the \xc3 given at construction, while \x1b[4 waits for the rest of its
  // answer and is dropped with it.
  filter.scripted->waiting = "\xa9\x1b[4";
  EXPECT_EQ(filter.Drain(), "x\x82");
  filter.scripted->waiting = ";2Ry";
  EXPECT_EQ(filter.Drain(), "y");
}

TEST(CharsetLine, ScreensGoToAUtf8TerminalAsGlyphsWithTheirControls) {
  // Bytes 01, 7f and 09 reach a UTF-8 terminal as pictures, but ESC, form feed, CR, LF, Backspace
  // and BEL stay controls.
  const struct {
    Charset charset;
    std::string sent;
    std::string arrives;
  } kCases[] = {
      {Charset::kUtf8, "\x1b[2J\x1b[H\x1b[1;33;40m\x0c\r\n", "\x1b[2J\x1b[H\x1b[1;33;40m\x0c\r\n"},
      {Charset::kUtf8, "\xc9\xcd\xbb \x01\x7f\x09", "╔═╗ ☺⌂○"},
      {Charset::kUtf8, "ab\x08 \x08\x07", "ab\x08 \x08\x07"},
      {Charset::kCp437, "\xc9\xcd\xbb \x01\x7f\x0c", "\xc9\xcd\xbb \x01\x7f\x0c"},
  };
  for (const auto& c : kCases) {
    Filter filter(c.charset);
    filter.line->Send(c.sent);
    EXPECT_EQ(filter.scripted->sent, c.arrives);
  }
}

TEST(CharsetLine, TheSysopNamesTheCharset) {
  EXPECT_EQ(CharsetNamed("cp437"), Charset::kCp437);
  EXPECT_EQ(CharsetNamed("utf8"), Charset::kUtf8);
  EXPECT_EQ(CharsetNamed("auto"), Charset::kAuto);
  // Names match in lower case only.
  EXPECT_EQ(CharsetNamed("UTF8"), std::nullopt);
  EXPECT_EQ(CharsetNamed(""), std::nullopt);
}

}  // namespace
}  // namespace dustmarrow
