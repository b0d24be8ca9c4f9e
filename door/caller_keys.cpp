/*
 * Feeds each byte to the tokenizer and returns only what counts as typed: plain text, the
 * character after an ESC, and the byte that broke off a sequence; every other token yields
 * nothing.
 */
#include "door/caller_keys.h"

namespace dustmarrow {

std::optional<unsigned char> CallerKeys::Add(unsigned char byte) {
  const std::optional<EscapeToken> token = tokens_.Add(byte);
  if (!token) return std::nullopt;
  switch (token->kind) {
    case EscapeToken::Kind::kText:
    case EscapeToken::Kind::kAlt:
      return token->byte;
    case EscapeToken::Kind::kBroken:
      return token->breaker;
    case EscapeToken::Kind::kEscape:
    case EscapeToken::Kind::kCsi:
    case EscapeToken::Kind::kSs3:
    case EscapeToken::Kind::kConsole:
    case EscapeToken::Kind::kTooLong:
      break;
  }
  return std::nullopt;
}

}  // namespace dustmarrow
