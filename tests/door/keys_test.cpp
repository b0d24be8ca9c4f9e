#include "door/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace dustmarrow {
namespace {

// The pause is applied once, after the last byte. A test that needs a pause between bytes has to
// drive its own decoder.
std::vector<KeyEvent> Decode(const std::string& bytes, int pause_ms = 0) {
  KeyDecoder decoder;
  for (const char c : bytes) decoder.Add(static_cast<unsigned char>(c));
  decoder.Timeout(pause_ms);
  std::vector<KeyEvent> events;
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

// The key field means nothing for a character; kAltD merely fills it, as it does in Ignored.
KeyEvent Char(unsigned char c) {
  return {KeyEvent::Kind::kCharacter, c, SysopKey::kAltD};
}
KeyEvent Key(SysopKey key) {
  return {KeyEvent::Kind::kSysopKey, 0, key};
}
KeyEvent Ignored() {
  return {KeyEvent::Kind::kIgnored, 0, SysopKey::kAltD};
}

// The same letter can mean different keys: ESC [ B is Down, while ESC [ [ B is F2. A modifier
// makes a known key unknown, so ESC [ A is Up but ESC [ 1 ; 5 A is ignored. Each sequence gives
// exactly one event, so none of its bytes turns up as typing.
TEST(KeyDecoder, TheSysopsKeysAsTerminalsSendThem) {
  struct {
    const char* bytes;
    KeyEvent event;
  } const kCases[] = {
      {"\x1bOQ", Key(SysopKey::kF2)},    // xterm, screen, tmux
      {"\x1b[12~", Key(SysopKey::kF2)},  // rxvt
      {"\x1b[[B", Key(SysopKey::kF2)},   // the Linux console
      {"\x1b[1Q", Key(SysopKey::kF2)},
      {"\x1b[18~", Key(SysopKey::kF7)},   // all of them, the Linux console too
      {"\x1b[21~", Key(SysopKey::kF10)},  // all of them
      {"\x1b[A", Key(SysopKey::kUp)},     // normal cursor mode
      {"\x1bOA", Key(SysopKey::kUp)},     // application cursor mode
      {"\x1b[B", Key(SysopKey::kDown)},
      {"\x1bOB", Key(SysopKey::kDown)},
      // ESC d in octal: after \x1b the d would be read as one more hex digit.
      {"\033d", Key(SysopKey::kAltD)},  // Alt alone
      {"\033D", Key(SysopKey::kAltD)},  // with Shift or Caps Lock
      {"\x1b[15~", Ignored()},          // F5: another two-character code
      {"\x1b[1;5A", Ignored()},         // Ctrl+Up
      {"\x1bOP", Ignored()},            // F1
      {"\x1bx", Ignored()},             // Alt+x
      {"\x1b[[A", Ignored()},           // F1 on the Linux console
      {"\x1b[[E", Ignored()},           // F5 on the Linux console
      {"\x1b[1;2Q", Ignored()},         // Shift+F2
      {"\x1bO2Q", Ignored()},           // Shift+F2 where it comes as SS3
      {"\x1b[1;3B", Ignored()},         // Alt+Down
      {"\x1b[200~", Ignored()},         // the start of a paste
      {"\x1b\x04", Ignored()},          // Ctrl+Alt+D
  };
  for (const auto& c : kCases) {
    // Skipping the first byte keeps the raw ESC out of the failure message.
    EXPECT_EQ(Decode(c.bytes), std::vector<KeyEvent>{c.event}) << c.bytes + 1;
  }
}

TEST(KeyDecoder, OrdinaryKeysPassThrough) {
  EXPECT_EQ(Decode("a\r\x7f\xc3\xa4"),
            (std::vector<KeyEvent>{Char('a'), Char('\r'), Char(127), Char(0x84)}));
}

// A character that is broken off gives one ignored event, and the byte that broke it is then
// decoded afresh: in "\xe2\x96" followed by a, the a is still typed. The smiling face does exist
// in code page 437, but at a control code, so it must not pass for a key.
TEST(KeyDecoder, TheTerminalsUtf8BecomesCodePage437) {
  struct {
    const char* name;
    const char* bytes;
    int pause_ms;
    std::vector<KeyEvent> events;
  } const kCases[] = {
      {"two bytes", "\xc3\xa9", 0, {Char(0x82)}},
      {"three bytes", "\xe2\x96\x91", 0, {Char(0xb0)}},
      {"not in the code page", "\xe2\x82\xac", 0, {Ignored()}},
      {"four bytes, not in the code page", "\xf0\x9f\x90\x8e", 0, {Ignored()}},
      {"a lower-half glyph is no key", "\xe2\x98\xba", 0, {Ignored()}},
      {"waiting for the rest", "\xe2\x96", KeyDecoder::kEscapeTimeoutMs - 1, {}},
      {"the rest never came", "\xe2\x96", KeyDecoder::kEscapeTimeoutMs, {Ignored()}},
      {"broken off by a key",
       "\xe2\x96"
       "a",
       0,
       {Ignored(), Char('a')}},
      {"broken off by ESC", "\xc3\x1b[A", 0, {Ignored(), Key(SysopKey::kUp)}},
      {"a stray continuation byte",
       "\xa9"
       "a",
       0,
       {Ignored(), Char('a')}},
      {"Alt with a letter of the upper half",
       "\x1b\xc3\xa9"
       "a",
       0,
       {Ignored(), Ignored(), Char('a')}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decode(c.bytes, c.pause_ms), c.events) << c.name;
  }
}

// The limit is inclusive: one millisecond short of it the ESC is still pending with no event to
// fetch, and at the limit it becomes a typed character 27.
TEST(KeyDecoder, ALoneEscapeWaitsForItsTimeout) {
  KeyDecoder decoder;
  decoder.Add(27);
  decoder.Timeout(KeyDecoder::kEscapeTimeoutMs - 1);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.Next());
  decoder.Timeout(KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(decoder.Next(), Char(27));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, ABrokenSequenceIsDroppedAtTheTimeout) {
  EXPECT_EQ(Decode("\x1b[1", KeyDecoder::kEscapeTimeoutMs), std::vector<KeyEvent>{Ignored()});
  // A second ESC turns the first into a typed one, because nothing had followed it yet. Once a [
  // or O has followed, the broken start is ignored instead.
  EXPECT_EQ(Decode("\x1b\x1bOQ"), (std::vector<KeyEvent>{Char(27), Key(SysopKey::kF2)}));
  EXPECT_EQ(Decode("\x1b[A\x1b[Bx"),
            (std::vector<KeyEvent>{Key(SysopKey::kUp), Key(SysopKey::kDown), Char('x')}));
}

TEST(KeyDecoder, ASequenceSplitOverTwoReadsStillDecodes) {
  struct {
    const char* bytes;
    SysopKey key;
  } const kCases[] = {
      {"\x1bOQ", SysopKey::kF2},   {"\x1b[[B", SysopKey::kF2},   {"\x1b[12~", SysopKey::kF2},
      {"\x1b[18~", SysopKey::kF7}, {"\x1b[21~", SysopKey::kF10}, {"\x1b[A", SysopKey::kUp},
      {"\x1bOB", SysopKey::kDown}, {"\033D", SysopKey::kAltD},
  };
  for (const auto& c : kCases) {
    const std::string bytes = c.bytes;
    // Tries every cut from after the ESC to before the last byte; "\x1b[12~" is cut in four
    // places. No cut may give an early event or leave anything pending at the end.
    for (std::size_t split = 1; split < bytes.size(); ++split) {
      KeyDecoder decoder;
      for (const char b : bytes.substr(0, split)) decoder.Add(static_cast<unsigned char>(b));
      // The rest comes in the next read, a moment later but before the timeout.
      decoder.Timeout(KeyDecoder::kEscapeTimeoutMs - 1);
      EXPECT_TRUE(decoder.Pending());
      EXPECT_FALSE(decoder.Next());
      for (const char b : bytes.substr(split)) decoder.Add(static_cast<unsigned char>(b));
      EXPECT_EQ(decoder.Next(), Key(c.key)) << bytes.substr(1) << " split at " << split;
      EXPECT_FALSE(decoder.Next());
      EXPECT_FALSE(decoder.Pending());
    }
  }
}

// The order of calls decides: Timeout has to be told of the pause before the next byte is added.
// If d were added first, ESC and d would join into Alt+D however long the pause had been.
TEST(KeyDecoder, AKeyTypedAfterTheTimeoutIsNotPartOfTheSequence) {
  struct {
    int pause_ms;
    std::vector<KeyEvent> events;
  } const kCases[] = {
      {KeyDecoder::kEscapeTimeoutMs - 1, {Key(SysopKey::kAltD)}},
      {KeyDecoder::kEscapeTimeoutMs, {Char(27), Char('d')}},
  };
  for (const auto& c : kCases) {
    KeyDecoder decoder;
    decoder.Add(27);
    decoder.Timeout(c.pause_ms);
    decoder.Add('d');
    std::vector<KeyEvent> events;
    while (auto event = decoder.Next()) events.push_back(*event);
    EXPECT_EQ(events, c.events) << c.pause_ms;
  }
}

TEST(KeyDecoder, AnEscapeBreaksOffTheSequenceBeforeIt) {
  // Nothing of the broken sequence leaks out as typed characters.
  EXPECT_EQ(Decode("\x1b[\x1b[A"), (std::vector<KeyEvent>{Ignored(), Key(SysopKey::kUp)}));
  // The literal is split because d is a hex digit and would be read as part of \x1b.
  EXPECT_EQ(Decode("\x1b[1\x1b"
                   "d"),
            (std::vector<KeyEvent>{Ignored(), Key(SysopKey::kAltD)}));
  EXPECT_EQ(Decode("\x1bO\x1bOQx"),
            (std::vector<KeyEvent>{Ignored(), Key(SysopKey::kF2), Char('x')}));
}

// A sequence too long to keep is still dropped whole: one ignored event, and nothing of its tail
// typed, whatever its length; the key after it is read as ever.
TEST(KeyDecoder, AnOverLongSequenceIsDroppedWhole) {
  struct {
    std::string bytes;
    std::vector<KeyEvent> events;
  } const kCases[] = {
      {"\x1b[" + std::string(300, '7') + "Ax", {Ignored(), Char('x')}},
      {"\x1b[" + std::string(100000, ';') + "~\x1b[A", {Ignored(), Key(SysopKey::kUp)}},
      {"\x1bO" + std::string(40, '2') + "Qy", {Ignored(), Char('y')}},
      // An ESC inside it starts the next sequence, as it does in a short one.
      {"\x1b[" + std::string(40, '1') + "\x1b" + "d", {Ignored(), Key(SysopKey::kAltD)}},
      // The byte that breaks it off goes with it, as with a short one.
      {"\x1b[" + std::string(40, '1') + "\rz", {Ignored(), Char('z')}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decode(c.bytes), c.events) << c.bytes.size();
  }
  // Left unfinished, it waits no longer than the timeout.
  KeyDecoder decoder;
  for (const char b : "\x1b[" + std::string(50, '1')) decoder.Add(static_cast<unsigned char>(b));
  decoder.Timeout(KeyDecoder::kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.Pending());
  decoder.Add('q');
  EXPECT_EQ(decoder.Next(), Ignored());
  EXPECT_EQ(decoder.Next(), Char('q'));
}

// A long pause affects only what is unfinished; events waiting to be fetched stay as they are and
// in order.
TEST(KeyDecoder, TheTimeoutLeavesFinishedKeysAlone) {
  EXPECT_EQ(Decode("\x1b[A", 1000), std::vector<KeyEvent>{Key(SysopKey::kUp)});
  EXPECT_EQ(Decode("ab", 1000), (std::vector<KeyEvent>{Char('a'), Char('b')}));
  // Alt with [ or O looks like the start of a sequence until the timeout.
  EXPECT_EQ(Decode("\x1bO", KeyDecoder::kEscapeTimeoutMs), std::vector<KeyEvent>{Ignored()});
}

}  // namespace
}  // namespace dustmarrow
