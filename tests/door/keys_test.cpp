#include "door/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace dustmarrow {
namespace {

std::vector<KeyEvent> Decode(const std::string& bytes, int pause_ms = 0) {
  KeyDecoder decoder;
  for (const char c : bytes) decoder.Add(static_cast<unsigned char>(c));
  decoder.Timeout(pause_ms);
  std::vector<KeyEvent> events;
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

KeyEvent Char(unsigned char c) { return {KeyEvent::Kind::kCharacter, c, SysopKey::kAltD}; }
KeyEvent Key(SysopKey key) { return {KeyEvent::Kind::kSysopKey, 0, key}; }
KeyEvent Ignored() { return {KeyEvent::Kind::kIgnored, 0, SysopKey::kAltD}; }

TEST(KeyDecoder, TheSysopsKeysAsTerminalsSendThem) {
  struct {
    const char* bytes;
    KeyEvent event;
  } const kCases[] = {
      {"\x1bOQ", Key(SysopKey::kF2)},      // xterm, tmux
      {"\x1b[12~", Key(SysopKey::kF2)},    // rxvt
      {"\x1b[[B", Key(SysopKey::kF2)},     // the Linux console
      {"\x1b[1Q", Key(SysopKey::kF2)},
      {"\x1b[18~", Key(SysopKey::kF7)},
      {"\x1b[21~", Key(SysopKey::kF10)},
      {"\x1b[A", Key(SysopKey::kUp)},
      {"\x1bOA", Key(SysopKey::kUp)},      // application cursor mode
      {"\x1b[B", Key(SysopKey::kDown)},
      {"\x1bOB", Key(SysopKey::kDown)},
      {"\x1b" "d", Key(SysopKey::kAltD)},  // Alt alone
      {"\x1b" "D", Key(SysopKey::kAltD)},  // with Shift or Caps Lock
      {"\x1b[15~", Ignored()},             // F5: another two-character code
      {"\x1b[1;5A", Ignored()},            // Ctrl+Up
      {"\x1bOP", Ignored()},               // F1
      {"\x1bx", Ignored()},                // Alt+x
      {"\x1b[[A", Ignored()},              // F1 on the Linux console
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decode(c.bytes), std::vector<KeyEvent>{c.event}) << c.bytes + 1;
  }
}

TEST(KeyDecoder, OrdinaryKeysPassThrough) {
  EXPECT_EQ(Decode("a\r\x7f\xe4"),
            (std::vector<KeyEvent>{Char('a'), Char('\r'), Char(127), Char(0xe4)}));
}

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
  EXPECT_EQ(Decode("\x1b\x1bOQ"), (std::vector<KeyEvent>{Char(27), Key(SysopKey::kF2)}));
  EXPECT_EQ(Decode("\x1b[A\x1b[Bx"),
            (std::vector<KeyEvent>{Key(SysopKey::kUp), Key(SysopKey::kDown), Char('x')}));
}

}  // namespace
}  // namespace dustmarrow
