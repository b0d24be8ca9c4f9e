#include "door/caller_keys.h"

namespace dustmarrow {

std::optional<unsigned char> CallerKeys::Add(unsigned char byte) {
  switch (state_) {
    case State::kText:
      break;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
        in_parameters_ = false;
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
      if (byte == '[' && !in_parameters_) {
        state_ = State::kSingleShift;
        return std::nullopt;
      }
      if (byte >= 0x20 && byte <= 0x3f) {
        // Parameters and intermediates, however many: only the state is kept, so a sequence of
        // any length costs no memory, and it is dropped whole up to its final byte. Cutting it off
        // at some length would hand its tail to the typed line.
        in_parameters_ = true;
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
