#include "door/keys.h"

namespace dustmarrow {
namespace {

constexpr unsigned char kEscape = 27;

KeyEvent Character(unsigned char c) { return {KeyEvent::Kind::kCharacter, c, SysopKey::kAltD}; }
KeyEvent Sysop(SysopKey key) { return {KeyEvent::Kind::kSysopKey, 0, key}; }
KeyEvent Ignored() { return {KeyEvent::Kind::kIgnored, 0, SysopKey::kAltD}; }

// A complete CSI sequence (ESC [ parameters final) as a key.
KeyEvent FromCsi(const std::string& parameters, char final) {
  if (parameters.empty() || parameters == "1") {
    if (final == 'A') return Sysop(SysopKey::kUp);
    if (final == 'B') return Sysop(SysopKey::kDown);
    if (final == 'Q' && parameters == "1") return Sysop(SysopKey::kF2);
  }
  if (final == '~') {
    if (parameters == "12") return Sysop(SysopKey::kF2);  // rxvt and some others
    if (parameters == "18") return Sysop(SysopKey::kF7);
    if (parameters == "21") return Sysop(SysopKey::kF10);
  }
  return Ignored();
}

}  // namespace

void KeyDecoder::Finish(const KeyEvent& event) {
  events_.push_back(event);
  sequence_.clear();
}

void KeyDecoder::Add(unsigned char byte) {
  if (sequence_.empty()) {
    if (byte == kEscape) {
      sequence_ += static_cast<char>(byte);
    } else {
      events_.push_back(Character(byte));
    }
    return;
  }
  if (byte == kEscape && sequence_.size() == 1) {
    // ESC ESC: the first was the ESC key on its own.
    events_.push_back(Character(kEscape));
    return;
  }
  sequence_ += static_cast<char>(byte);
  Decode();
}

void KeyDecoder::Decode() {
  const std::size_t size = sequence_.size();
  const char second = sequence_[1];
  if (size == 2) {
    if (second == 'd' || second == 'D') return Finish(Sysop(SysopKey::kAltD));
    if (second == '[' || second == 'O') return;  // more to come
    return Finish(Ignored());                     // Alt with another key
  }
  const char last = sequence_.back();
  if (second == 'O') {
    // SS3: one final character.
    if (last == 'Q') return Finish(Sysop(SysopKey::kF2));
    if (last == 'A') return Finish(Sysop(SysopKey::kUp));
    if (last == 'B') return Finish(Sysop(SysopKey::kDown));
    return Finish(Ignored());
  }
  // CSI. The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
  if (size == 3 && last == '[') return;
  if (sequence_[2] == '[') {
    return Finish(size == 4 && last == 'B' ? Sysop(SysopKey::kF2) : Ignored());
  }
  const auto byte = static_cast<unsigned char>(last);
  if (byte >= 0x40 && byte <= 0x7E) {
    return Finish(FromCsi(sequence_.substr(2, size - 3), last));
  }
  if (byte < 0x20 || byte > 0x3F) return Finish(Ignored());  // not part of any sequence
  if (size > 16) return Finish(Ignored());
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (sequence_.empty() || elapsed_ms < kEscapeTimeoutMs) return;
  Finish(sequence_.size() == 1 ? Character(kEscape) : Ignored());
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace dustmarrow
