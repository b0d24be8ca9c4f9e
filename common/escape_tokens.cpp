/*
 * Runs a state machine over single bytes whose state is the buffer and its counts, with kept_ at 0
 * meaning no sequence is open. Add handles plain bytes and ESC and passes the rest to Continue,
 * which chooses by what is already kept. Finished and broken sequences leave through Finish, which
 * clears the counts.
 */
#include "common/escape_tokens.h"

namespace dustmarrow {
namespace {

constexpr unsigned char kEscape = 27;

bool IsParameter(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void EscapeTokenizer::Keep(unsigned char byte) {
  if (kept_ < bytes_.size()) bytes_[kept_++] = static_cast<char>(byte);
  ++length_;
}

EscapeToken EscapeTokenizer::Finish(EscapeToken::Kind kind, unsigned char byte) {
  EscapeToken token;
  token.kind = kind;
  token.byte = byte;
  token.sequence = std::string_view(bytes_.data(), kept_);
  token.length = length_;
  if (kind == EscapeToken::Kind::kCsi || kind == EscapeToken::Kind::kSs3) {
    // The final byte is already kept, hence the 1 taken off: ESC [ 1 ; 5 A has kept_ 6 and
    // parameters_at_ 2, leaving the three bytes 1;5.
    token.parameters = token.sequence.substr(parameters_at_, kept_ - parameters_at_ - 1);
  }
  kept_ = 0;
  length_ = 0;
  return token;
}

EscapeToken EscapeTokenizer::Broken(std::optional<unsigned char> breaker) {
  EscapeToken token = Finish(EscapeToken::Kind::kBroken, 0);
  token.breaker = breaker;
  return token;
}

std::optional<EscapeToken> EscapeTokenizer::Add(unsigned char byte) {
  if (kept_ == 0) {
    if (byte != kEscape) {
      EscapeToken text;
      text.byte = byte;
      text.length = 1;
      return text;
    }
    Keep(byte);
    return std::nullopt;
  }
  if (byte == kEscape) {
    // The sequence before it ends here; bytes_[0] is ESC already, so the token's view of it
    // stays as it was while the next sequence begins.
    const EscapeToken ended =
        kept_ == 1 ? Finish(EscapeToken::Kind::kEscape, kEscape) : Broken(std::nullopt);
    Keep(byte);
    return ended;
  }
  return Continue(byte);
}

std::optional<EscapeToken> EscapeTokenizer::Continue(unsigned char byte) {
  // Means nothing while only ESC is kept; that case returns below before using it.
  const auto introducer = static_cast<unsigned char>(bytes_[1]);
  if (kept_ == 1) {
    if (byte == '[' || byte == 'O') {
      Keep(byte);
      parameters_at_ = 2;
      return std::nullopt;
    }
    Keep(byte);
    return Finish(EscapeToken::Kind::kAlt, byte);
  }
  // Must come before the final-byte test: '[' is 0x5B, itself a final byte, and would end the
  // sequence as kCsi.
  if (introducer == '[' && kept_ == 2 && byte == '[') {
    Keep(byte);
    return std::nullopt;
  }
  if (introducer == '[' && kept_ >= 3 && bytes_[2] == '[') {
    if (!IsFinal(byte)) return Broken(byte);
    Keep(byte);
    return Finish(EscapeToken::Kind::kConsole, byte);
  }
  if (IsParameter(byte)) {
    // Beyond the parameters kept, only the count grows: the sequence costs no more memory,
    // however long, and is still dropped whole at its final byte.
    if (length_ - parameters_at_ < kMostParameters) {
      Keep(byte);
    } else {
      ++length_;
    }
    return std::nullopt;
  }
  if (!IsFinal(byte)) return Broken(byte);
  // With 17 parameters after ESC [, kept_ stops at 18 while length_ reaches 19; the final byte is
  // counted but not kept, so the token's length is 20.
  if (length_ > kept_) {
    ++length_;
    return Finish(EscapeToken::Kind::kTooLong, byte);
  }
  Keep(byte);
  return Finish(introducer == '[' ? EscapeToken::Kind::kCsi : EscapeToken::Kind::kSs3, byte);
}

std::optional<EscapeToken> EscapeTokenizer::Timeout(int elapsed_ms) {
  // With nothing pending, no wait however long gives a token.
  if (elapsed_ms < kEscapeTimeoutMs || !Pending()) return std::nullopt;
  if (kept_ == 1) return Finish(EscapeToken::Kind::kEscape, kEscape);
  return Broken(std::nullopt);
}

}  // namespace dustmarrow
