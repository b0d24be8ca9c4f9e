// Decoding the sysop's keyboard. A terminal sends function and cursor keys as escape sequences;
// the decoder turns the bytes into ordinary characters, the sysop's trapped keys, and the other
// multi-byte codes (which the door ignores). It knows the sequences of xterm and its kin, rxvt,
// screen and tmux, and the Linux console, in normal and application-cursor mode; Alt with a key
// is ESC and the key. The terminal types UTF-8, as the local screen writes it, and the door's
// text is code page 437: a character comes out as its code page 437 byte, and one that code page
// lacks is ignored.
//
// It owns no descriptor and no clock: the caller says how long it has been since the last byte,
// so a lone ESC is told apart from the start of a sequence by a timeout that tests drive without
// sleeping. A sequence may arrive split over several reads.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "common/cp437.h"
#include "common/escape_tokens.h"

namespace dustmarrow {

enum class SysopKey { kAltD, kF2, kF7, kF10, kUp, kDown };
inline constexpr std::size_t kSysopKeyCount = 6;

struct KeyEvent {
  enum class Kind { kCharacter, kSysopKey, kIgnored };
  Kind kind = Kind::kCharacter;
  unsigned char character = 0;     // for kCharacter
  SysopKey key = SysopKey::kAltD;  // for kSysopKey

  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // How long an ESC waits for the rest of a sequence before it counts as the ESC key.
  static constexpr int kEscapeTimeoutMs = EscapeTokenizer::kEscapeTimeoutMs;

  void Add(unsigned char byte);
  // `elapsed_ms` since the last byte was added: a sequence left incomplete that long is given up
  // (a lone ESC becomes the ESC key; a broken sequence is ignored).
  void Timeout(int elapsed_ms);
  // True while bytes wait for the rest of a sequence.
  bool Pending() const { return tokens_.Pending() || character_.Pending(); }
  std::optional<KeyEvent> Next();

 private:
  void Take(const EscapeToken& token);
  void AddToCharacter(unsigned char byte);

  EscapeTokenizer tokens_;
  Utf8Decoder character_;  // a UTF-8 character being read
  std::deque<KeyEvent> events_;
};

}  // namespace dustmarrow
