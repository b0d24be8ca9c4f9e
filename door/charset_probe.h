// Asking a caller's terminal whether it shows UTF-8. The door asks where the cursor is, writes one
// character of three UTF-8 bytes at the start of the row and asks again: a UTF-8 terminal has
// moved one column, a BBS terminal, showing each byte as a code page 437 character, three. A
// terminal that does not answer in time, or answers anything else, is taken for a BBS terminal,
// which the game has always written for.
//
// The probe owns no line and no clock: the door sends the question, feeds it what comes back
// until it is answered or its time is up, and sends the cleanup, which blanks the probe's
// character and puts the cursor back where it was. Typing that came with the answers is handed
// back to be read as the caller's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "filters/charset_line.h"

namespace dustmarrow {

class CharsetProbe {
 public:
  // How long the door waits for both answers.
  static constexpr int kAnswerMillis = 1000;
  // The most typing kept for the game meanwhile, as a serial port's buffer holds so much.
  static constexpr std::size_t kMostUnread = 4096;

  static std::string_view Question();

  // One byte off the caller's line.
  void Add(unsigned char byte);
  // Both answers are in.
  bool Answered() const { return after_.has_value(); }
  // kUtf8 when the character took one column, else kCp437.
  Charset Verdict() const;
  // Blanks what the probe may have left on the row and puts the cursor back.
  std::string Cleanup() const;
  // The bytes off the line that were no answer, the beginning of a late one included.
  std::string TakeUnread();

 private:
  CursorReports reports_;
  std::optional<CursorReports::Position> before_;
  std::optional<CursorReports::Position> after_;
  std::string unread_;
};

}  // namespace dustmarrow
