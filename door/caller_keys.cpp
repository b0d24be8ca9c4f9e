#include "door/caller_keys.h"

namespace dustmarrow {
namespace {

// Longer than any key's sequence; past it the bytes are typing again.
constexpr int kLongestSequence = 32;

}  // namespace

std::optional<unsigned char> CallerKeys::Add(unsigned char byte) {
  switch (state_) {
    case State::kText:
      break;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
        length_ = 0;
        return std::nullopt;
      }
      if (byte == 'O') {
        state_ = State::kSingleShift;
        return std::nullopt;
      }
      state_ = State::kText;
      break;
    case State::kControlSequence:
      // The Linux console sends its first function keys as ESC [ [ and a letter.
      if (byte == '[' && length_ == 0) {
        state_ = State::kSingleShift;
        return std::nullopt;
      }
      if (byte >= 0x20 && byte <= 0x3f) {
        // Parameters and intermediates.
        if (++length_ > kLongestSequence) state_ = State::kText;
        return std::nullopt;
      }
      state_ = State::kText;
      if (byte >= 0x40 && byte <= 0x7e) return std::nullopt;  // the final byte
      break;
    case State::kSingleShift:
      state_ = State::kText;
      if (byte >= 0x40 && byte <= 0x7e) return std::nullopt;
      break;
  }
  if (byte == 27) {
    state_ = State::kEscape;
    return std::nullopt;
  }
  return byte;
}

}  // namespace dustmarrow
