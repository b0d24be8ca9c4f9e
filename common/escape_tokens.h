// Cutting a terminal's bytes into escape sequences and the bytes between them. Every reader of
// what a terminal sends (the sysop's keyboard, the caller's typing, the answers to the cursor
// question) goes through this one grammar and decides only what each piece means to it:
//
//   ESC [ parameters final   a control sequence: cursor and function keys, cursor answers
//   ESC O parameters final   a single shift: F1 to F4, cursor keys in application mode
//   ESC [ [ letter           the Linux console's F1 to F5
//   ESC byte                 Alt with a key (any byte that starts none of the above)
//
// Parameters are the bytes 0x20 to 0x3F (intermediates included), a final byte one of 0x40 to
// 0x7E. Any other byte inside a sequence breaks it off; an ESC always starts a sequence of its
// own, breaking off the one before it.
//
// It owns no descriptor and no clock. A sequence may arrive split over several reads; the reader
// says how long it has been since the last byte, so that a lone ESC is told apart from the start
// of a sequence by a timeout that tests drive without sleeping. Its memory is bounded whatever a
// sequence's length: parameters beyond the first few are counted, not kept, and the sequence is
// still dropped whole up to its final byte, so that its tail never reads as typing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace dustmarrow {

struct EscapeToken {
  enum class Kind {
    kText,     // a byte outside any sequence
    kEscape,   // a lone ESC: its timeout passed, or another ESC came
    kAlt,      // ESC and a byte that starts no longer sequence
    kCsi,      // ESC [ parameters final
    kSs3,      // ESC O parameters final
    kConsole,  // ESC [ [ and a final byte
    kBroken,   // a sequence broken off by a byte that cannot be part of it, an ESC or the timeout
    kTooLong,  // a sequence with more parameters than are kept, ended by its final byte
  };
  Kind kind = Kind::kText;
  // kText: the byte. kAlt: the byte after ESC. kCsi, kSs3, kConsole, kTooLong: the final byte.
  unsigned char byte = 0;
  // kBroken: the byte that broke it off, when one did (not an ESC, which starts the next
  // sequence, nor the timeout). The reader decides whether it still counts as typed.
  std::optional<unsigned char> breaker;
  // The sequence as it came, ESC first, as far as it was kept (all of it but for kTooLong and a
  // long kBroken); empty for kText. Valid until the next Add or Timeout.
  std::string_view sequence;
  // kCsi and kSs3: the bytes between the introducer and the final byte.
  std::string_view parameters;
  // The bytes it took off the line, ESC included and a breaker not: more than `sequence` holds
  // when the sequence was too long to keep.
  std::size_t length = 0;
};

class EscapeTokenizer {
 public:
  // How long an ESC waits for the rest of a sequence before it counts as the ESC key.
  static constexpr int kEscapeTimeoutMs = 60;
  // The most parameter bytes kept: far more than any key or cursor answer has.
  static constexpr std::size_t kMostParameters = 16;

  // Adds one byte; a byte completes at most one token.
  std::optional<EscapeToken> Add(unsigned char byte);
  // `elapsed_ms` since the last byte was added: a sequence left unfinished that long is given up,
  // as kEscape when it was a lone ESC, else as kBroken.
  std::optional<EscapeToken> Timeout(int elapsed_ms);
  // True while bytes wait for the rest of a sequence.
  bool Pending() const { return kept_ != 0; }
  // Forgets a sequence begun and not finished.
  void Reset() {
    kept_ = 0;
    length_ = 0;
  }

 private:
  // A byte other than ESC inside a sequence.
  std::optional<EscapeToken> Continue(unsigned char byte);
  EscapeToken Finish(EscapeToken::Kind kind, unsigned char byte);
  EscapeToken Broken(std::optional<unsigned char> breaker);
  void Keep(unsigned char byte);

  // ESC, the introducer, "[" for the console's keys, the parameters and the final byte.
  std::array<char, kMostParameters + 4> bytes_{};
  std::size_t kept_ = 0;           // bytes of the sequence in bytes_; 0 outside a sequence
  std::size_t length_ = 0;         // bytes of the sequence taken so far, kept or not
  std::size_t parameters_at_ = 0;  // where the parameters start in bytes_
};

}  // namespace dustmarrow
