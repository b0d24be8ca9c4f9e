#include "door/keys.h"

#include "common/cp437.h"

namespace dustmarrow {
namespace {

constexpr unsigned char kEscape = 27;
// The longest sequence worth keeping; the rest of a longer one is skipped without being kept, up
// to the byte that ends it, so that it is dropped whole and its tail never types anything.
constexpr std::size_t kLongestSequence = 16;

KeyEvent Character(unsigned char c) {
  return {KeyEvent::Kind::kCharacter, c, SysopKey::kAltD};
}
KeyEvent Sysop(SysopKey key) {
  return {KeyEvent::Kind::kSysopKey, 0, key};
}
KeyEvent Ignored() {
  return {KeyEvent::Kind::kIgnored, 0, SysopKey::kAltD};
}

bool IsParameter(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// A complete CSI sequence (ESC [ parameters final) as a key. A key with a modifier (Shift+Up is
// ESC [1;2A) is another key and is ignored.
KeyEvent FromCsi(const std::string& parameters, char final) {
  if (parameters.empty() || parameters == "1") {
    if (final == 'A') return Sysop(SysopKey::kUp);
    if (final == 'B') return Sysop(SysopKey::kDown);
    if (final == 'Q' && parameters == "1") return Sysop(SysopKey::kF2);
  }
  if (final == '~') {
    if (parameters == "12") return Sysop(SysopKey::kF2);  // rxvt, and xterm's VT220 keyboard
    if (parameters == "18") return Sysop(SysopKey::kF7);
    if (parameters == "21") return Sysop(SysopKey::kF10);
  }
  return Ignored();
}

// A complete SS3 sequence (ESC O final), as xterm, screen and tmux send F1 to F4, and the cursor
// keys in application-cursor mode.
KeyEvent FromSs3(const std::string& parameters, char final) {
  if (!parameters.empty()) return Ignored();  // a modifier, as in ESC O 2 Q
  if (final == 'Q') return Sysop(SysopKey::kF2);
  if (final == 'A') return Sysop(SysopKey::kUp);
  if (final == 'B') return Sysop(SysopKey::kDown);
  return Ignored();
}

}  // namespace

void KeyDecoder::AddToCharacter(unsigned char byte) {
  for (const Utf8Decoder::Piece& piece : character_.Add(byte)) {
    if (piece.malformed) {
      // A character broken off, or bytes of one whose start was lost, count for nothing.
      events_.push_back(Ignored());
    } else if (piece.code_point < 0x80) {
      // The byte that broke a character off starts afresh.
      AddOutsideCharacter(static_cast<unsigned char>(piece.code_point));
    } else {
      // Only the upper half has typed characters: the glyphs of the lower half stand for control
      // characters, which no key should type.
      const std::optional<unsigned char> converted = Cp437FromUnicode(piece.code_point);
      events_.push_back(converted ? Character(*converted) : Ignored());
    }
  }
}

void KeyDecoder::Finish(const KeyEvent& event) {
  events_.push_back(event);
  sequence_.clear();
}

void KeyDecoder::Add(unsigned char byte) {
  if (skipping_) {
    if (byte != kEscape) {
      // Like a short sequence's, the byte that ends it goes with it.
      skipping_ = IsParameter(byte);
      return;
    }
    skipping_ = false;
  }
  if (character_.Pending() || (sequence_.empty() && byte >= 0x80)) return AddToCharacter(byte);
  AddOutsideCharacter(byte);
}

void KeyDecoder::AddOutsideCharacter(unsigned char byte) {
  if (byte == kEscape) {
    // An ESC always starts a sequence of its own. One already waiting was the ESC key when it
    // was alone, or a sequence broken off.
    if (sequence_.size() == 1) events_.push_back(Character(kEscape));
    if (sequence_.size() > 1) events_.push_back(Ignored());
    sequence_.assign(1, static_cast<char>(kEscape));
    return;
  }
  if (sequence_.empty()) {
    events_.push_back(Character(byte));
    return;
  }
  sequence_ += static_cast<char>(byte);
  Decode();
}

void KeyDecoder::Decode() {
  const std::size_t size = sequence_.size();
  const char introducer = sequence_[1];
  const auto last = static_cast<unsigned char>(sequence_.back());
  if (size == 2) {
    // Alt with a key arrives as ESC and the key. Alt+D comes as ESC d, or ESC D with Shift or
    // Caps Lock; Alt with any other key is ignored.
    if (introducer == 'd' || introducer == 'D') return Finish(Sysop(SysopKey::kAltD));
    if (introducer == '[' || introducer == 'O') return;  // more to come
    return Finish(Ignored());
  }
  if (introducer == '[' && size == 3 && last == '[') return;  // the Linux console's F1 to F5
  if (introducer == '[' && sequence_[2] == '[') {
    // ESC [ [ A to ESC [ [ E; F2 is ESC [ [ B.
    return Finish(size == 4 && last == 'B' ? Sysop(SysopKey::kF2) : Ignored());
  }
  if (IsFinal(last)) {
    const std::string parameters = sequence_.substr(2, size - 3);
    return Finish(introducer == '[' ? FromCsi(parameters, static_cast<char>(last))
                                    : FromSs3(parameters, static_cast<char>(last)));
  }
  // A byte that belongs to no sequence (a control character, DEL, 8-bit text) breaks it off.
  if (!IsParameter(last)) return Finish(Ignored());
  if (size > kLongestSequence) {
    skipping_ = true;
    return Finish(Ignored());
  }
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (elapsed_ms < kEscapeTimeoutMs) return;
  skipping_ = false;
  if (character_.Pending()) {
    events_.push_back(Ignored());
    character_.Reset();
  }
  if (sequence_.empty()) return;
  Finish(sequence_.size() == 1 ? Character(kEscape) : Ignored());
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace dustmarrow
