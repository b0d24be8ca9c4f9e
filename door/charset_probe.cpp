#include "door/charset_probe.h"

#include <algorithm>
#include <cstdio>

namespace dustmarrow {
namespace {

// The widest the probe's character can be: three bytes shown one by one.
constexpr int kWidestProbe = 3;

}  // namespace

std::string_view CharsetProbe::Question() {
  // U+2820, a Braille cell, one column wide everywhere. Its bytes E2 A0 A0 are all above 9F, so
  // that a terminal of any 8-bit character set shows each of them, none being a C1 control.
  return "\x1b[6n\r\xe2\xa0\xa0\x1b[6n";
}

void CharsetProbe::Add(unsigned char byte) {
  std::string passed;
  if (Answered()) {
    passed = static_cast<char>(byte);
  } else if (const std::optional<CursorReports::Position> answer = reports_.Add(byte, passed)) {
    (before_ ? after_ : before_) = answer;
  }
  // Beyond what a line's buffer would hold, typing is dropped.
  unread_.append(passed, 0, kMostUnread - std::min(kMostUnread, unread_.size()));
}

Charset CharsetProbe::Verdict() const {
  return after_ && after_->column == 2 ? Charset::kUtf8 : Charset::kCp437;
}

std::string CharsetProbe::Cleanup() const {
  // The character was written from column 1; blank as many columns as it took, or as it could
  // have taken when the terminal did not say.
  const int taken = after_ ? std::clamp(after_->column - 1, 0, kWidestProbe) : kWidestProbe;
  std::string cleanup(1, '\r');
  cleanup.append(static_cast<std::size_t>(taken), ' ');
  if (before_ && before_->row > 0 && before_->column > 0) {
    char back[32];
    std::snprintf(back, sizeof back, "\x1b[%d;%dH", before_->row, before_->column);
    cleanup += back;
  } else {
    cleanup += '\r';
  }
  return cleanup;
}

std::string CharsetProbe::TakeUnread() {
  std::string unread = std::exchange(unread_, {});
  return unread + reports_.TakeHeld();
}

}  // namespace dustmarrow
