#include "door/keys.h"

#include <string_view>

#include "common/cp437.h"

namespace dustmarrow {
namespace {

// Which terminal sends what for the sysop's keys. Every other sequence is another key (F5, or one
// of these with a modifier, as Shift+Up is ESC [1;2A) and is ignored.
struct KeyVariant {
  std::string_view sequence;
  SysopKey key;
};
constexpr KeyVariant kKeyVariants[] = {
    {"\x1bOQ", SysopKey::kF2},    // xterm, screen, tmux
    {"\x1b[12~", SysopKey::kF2},  // rxvt, and xterm's VT220 keyboard
    {"\x1b[[B", SysopKey::kF2},   // the Linux console
    {"\x1b[1Q", SysopKey::kF2},   // the same with its first parameter written out
    {"\x1b[18~", SysopKey::kF7},  // all of them, the Linux console too
    {"\x1b[21~", SysopKey::kF10},
    {"\x1b[A", SysopKey::kUp},  // normal cursor mode
    {"\x1b[1A", SysopKey::kUp},
    {"\x1bOA", SysopKey::kUp},  // application cursor mode
    {"\x1b[B", SysopKey::kDown},
    {"\x1b[1B", SysopKey::kDown},
    {"\x1bOB", SysopKey::kDown},
    // Alt with a key arrives as ESC and the key: Alt+D as ESC d, or ESC D with Shift or Caps Lock.
    {"\x1b"
     "d",
     SysopKey::kAltD},
    {"\x1b"
     "D",
     SysopKey::kAltD},
};

KeyEvent Character(unsigned char c) {
  return {KeyEvent::Kind::kCharacter, c, SysopKey::kAltD};
}
KeyEvent Sysop(SysopKey key) {
  return {KeyEvent::Kind::kSysopKey, 0, key};
}
KeyEvent Ignored() {
  return {KeyEvent::Kind::kIgnored, 0, SysopKey::kAltD};
}

KeyEvent KeyOf(std::string_view sequence) {
  for (const KeyVariant& variant : kKeyVariants) {
    if (variant.sequence == sequence) return Sysop(variant.key);
  }
  return Ignored();
}

}  // namespace

void KeyDecoder::AddToCharacter(unsigned char byte) {
  for (const Utf8Decoder::Piece& piece : character_.Add(byte)) {
    if (piece.malformed) {
      // A character broken off, or bytes of one whose start was lost, count for nothing.
      events_.push_back(Ignored());
    } else if (piece.code_point < 0x80) {
      events_.push_back(Character(static_cast<unsigned char>(piece.code_point)));
    } else {
      // Only the upper half has typed characters: the glyphs of the lower half stand for control
      // characters, which no key should type.
      const std::optional<unsigned char> converted = Cp437FromUnicode(piece.code_point);
      events_.push_back(converted ? Character(*converted) : Ignored());
    }
  }
}

void KeyDecoder::Take(const EscapeToken& token) {
  switch (token.kind) {
    case EscapeToken::Kind::kText:
      return AddToCharacter(token.byte);
    case EscapeToken::Kind::kEscape:
      return events_.push_back(Character(token.byte));
    case EscapeToken::Kind::kAlt:
    case EscapeToken::Kind::kCsi:
    case EscapeToken::Kind::kSs3:
    case EscapeToken::Kind::kConsole:
      return events_.push_back(KeyOf(token.sequence));
    case EscapeToken::Kind::kBroken:
    case EscapeToken::Kind::kTooLong:
      // Nothing of it types anything: the byte that broke it off goes with it.
      return events_.push_back(Ignored());
  }
}

void KeyDecoder::Add(unsigned char byte) {
  const std::optional<EscapeToken> token = tokens_.Add(byte);
  if (token) return Take(*token);
  if (character_.Pending()) {
    // An ESC breaks off a character begun.
    events_.push_back(Ignored());
    character_.Reset();
  }
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (elapsed_ms < kEscapeTimeoutMs) return;
  if (character_.Pending()) {
    events_.push_back(Ignored());
    character_.Reset();
  }
  if (const std::optional<EscapeToken> token = tokens_.Timeout(elapsed_ms)) Take(*token);
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace dustmarrow
