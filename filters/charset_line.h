// The caller's line in the character set of his terminal. A BBS terminal shows code page 437 as
// the game writes it; an ordinary terminal of today shows UTF-8, and types it. CharsetLine wraps
// any caller line and is one itself: for a UTF-8 terminal every byte sent becomes its glyph (the
// controls a screen obeys pass as they are) and what the terminal types comes back as code page
// 437, a character split over two reads kept until it is whole.
//
// It can also take the terminal's answers to the cursor question of the character-set probe off
// the line, however late they come, so that they never reach the game as typing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/cp437.h"
#include "common/escape_tokens.h"
#include "platform/platform.h"

namespace dustmarrow {

// As the sysop names it on the command line: cp437 (the bytes as the game writes them), utf8, or
// auto (the door asks the caller's terminal).
enum class Charset { kCp437, kUtf8, kAuto };

std::optional<Charset> CharsetNamed(std::string_view name);

// The terminal's answers to "where is the cursor" (ESC [ row ; column R), picked out of what the
// caller's line brings, which may hold typing before, between and after them, split anywhere.
class CursorReports {
 public:
  struct Position {
    int row = 0;
    int column = 0;

    bool operator==(const Position&) const = default;
  };

  // Adds one byte off the line. A completed answer is returned and its bytes are gone; bytes that
  // turn out to be no part of one are appended to `passed`, in the order they came.
  std::optional<Position> Add(unsigned char byte, std::string& passed);
  // The beginning of an answer held back, to be read again from the start.
  std::string TakeHeld();

 private:
  // The most digits a row or column of an answer is given.
  static constexpr std::size_t kLongestNumber = 4;
  // ESC [, a row, ";" and a column: the most bytes an answer holds before its final byte.
  static constexpr std::size_t kLongestHeld = 3 + 2 * kLongestNumber;

  static std::optional<Position> AnswerIn(const EscapeToken& token);
  void Hold(unsigned char byte, std::string& passed);

  EscapeTokenizer tokens_;
  std::string held_;       // the sequence's bytes as they came, while it may still be an answer
  bool given_up_ = false;  // the sequence is longer than any answer: its bytes pass as they come
};

class CharsetLine : public FilterLine {
 public:
  // `charset` is kCp437 or kUtf8. `unread`: bytes already taken off the line, read first.
  // `drop_cursor_reports`: answers to the cursor question never reach the reader.
  CharsetLine(std::unique_ptr<CallerLine> line, Charset charset, bool drop_cursor_reports,
              std::string unread = {});

  void Send(std::string_view bytes) override;
  std::optional<unsigned char> Receive() override;

 private:
  std::optional<unsigned char> NextRaw();
  void Decode(unsigned char byte);

  bool utf8_;
  bool drop_cursor_reports_;
  std::string unread_;
  CursorReports reports_;
  Utf8ToCp437 decoder_;
  std::string decoded_;  // code page 437 bytes ready for Receive
  std::string encoded_;  // the last Send's bytes as UTF-8, kept to spare an allocation per piece
};

}  // namespace dustmarrow
