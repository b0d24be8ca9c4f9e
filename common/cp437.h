// Code page 437, the game's 8-bit text, and UTF-8, the text of today's terminals: the conversion
// both ways, in one place for the sysop's screen and keyboard, for a caller on a UTF-8 terminal and
// for the tools. The game and its files keep code page 437 throughout; text is turned into UTF-8
// only on its way to a terminal, and what a terminal types back into code page 437 on its way in.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow {

// The UTF-8 form of each of the 256 bytes as the PC shows it. Bytes 0 to 31 and 127 are given
// their glyphs (the smiley, the arrows, the house), so that no byte of a data file can act as a
// control character on a terminal; whoever obeys some control characters handles them before this.
const std::array<std::string, 256>& Cp437ToUtf8();

// The control bytes a caller's screen acts on: BEL, BS, LF, FF, CR and ESC (which starts the colour
// and cursor sequences). Every other byte of the game's text is a character to show.
bool IsScreenControl(unsigned char byte);

// The game's bytes as a UTF-8 terminal shows them, appended to `out`: every character as its glyph,
// the screen controls as they are, so that colour sequences, line ends and erasing still work.
void AppendUtf8Text(std::string_view cp437, std::string& out);

// One Unicode character appended to `out` as UTF-8, for whatever must write back a character a
// terminal or a decoder gave (the picture tools, the tests). The caller passes a scalar value.
void AppendUtf8(char32_t code_point, std::string& out);

// The code page 437 byte that a typed Unicode character stands for: ASCII as it is (Enter and
// Backspace included), and the characters of the upper half. The glyphs of bytes 1 to 31 and 127
// give nothing: as typed bytes they would be control characters (the house, 127, is Delete).
std::optional<unsigned char> Cp437FromUnicode(char32_t code_point);

// Reads UTF-8 one byte at a time, as it comes off a line: a character split over two reads is kept
// until it is whole. Only the shortest form of a character is taken; an overlong form, a surrogate,
// a code point past U+10FFFF, a lead byte without its continuation and a continuation byte without
// its lead are malformed. A good beginning broken off comes out as one malformed piece, and every
// other byte that can be no part of a character as one of its own; the byte that broke a character
// off starts afresh, so no good character is ever lost to a bad one before it.
class Utf8Decoder {
 public:
  struct Piece {
    bool malformed = false;
    char32_t code_point = 0;  // when not malformed

    bool operator==(const Piece&) const = default;
  };
  // What one byte completes: nothing yet, one piece, or two (a character broken off, then the byte
  // itself when it stands alone).
  struct Pieces {
    std::array<Piece, 2> piece{};
    std::size_t count = 0;

    const Piece* begin() const { return piece.data(); }
    const Piece* end() const { return piece.data() + count; }
  };

  Pieces Add(unsigned char byte);
  // True while a character waits for its continuation bytes.
  bool Pending() const { return needed_ != 0; }
  // Drops a character begun and not finished.
  void Reset();

 private:
  void Start(unsigned char byte, Pieces& pieces);

  char32_t code_point_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  unsigned char lowest_ = 0x80;
  unsigned char highest_ = 0xBF;
};

// What a caller's UTF-8 terminal types, as code page 437 bytes: a character without a code page
// 437 form, and each malformed stretch, becomes "?".
class Utf8ToCp437 {
 public:
  void Add(unsigned char byte, std::string& out);

 private:
  Utf8Decoder decoder_;
};

}  // namespace dustmarrow
