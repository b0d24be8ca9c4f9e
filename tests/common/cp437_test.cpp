/*
 * Checks the CP437 conversions both ways against a glyph table typed by hand, so an error in the
 * tested table cannot hide behind itself. Glyphs() cuts that table into one string per byte for
 * the output tests, while ToCp437() runs a fresh decoder over a whole string for the input tests.
 * The two directions differ on purpose below 128: a control byte may be drawn as a glyph going
 * out, but that glyph typed in never becomes a control byte.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dustmarrow {
namespace {

// Code page 437 as the PC's character generator draws it, sixteen bytes a row, written out by hand
// so that a wrong entry of the system's table shows here.
constexpr const char* kGlyphRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
};

// The 256 glyphs in byte order, each row cut into its characters where a UTF-8 lead byte begins.
std::vector<std::string> Glyphs() {
  std::vector<std::string> glyphs;
  for (const char* row : kGlyphRows) {
    for (const char* c = row; *c != '\0'; ++c) {
      // Continuation bytes have the form 10xxxxxx, so any other byte opens a new string. For ☺,
      // stored as E2 98 BA, E2 opens one and 98 and BA join it. Each row must begin with a lead or
      // ASCII byte, since back() needs a string to add to.
      if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) glyphs.emplace_back();
      glyphs.back() += *c;
    }
  }
  return glyphs;
}

std::string ToCp437(std::string_view utf8) {
  // The decoder keeps the bytes of an unfinished character between calls, so each conversion gets
  // its own. A character still incomplete when the input ends leaves nothing in the result.
  Utf8ToCp437 decoder;
  std::string out;
  for (const char c : utf8) decoder.Add(static_cast<unsigned char>(c), out);
  return out;
}

TEST(Cp437, EveryByteHasTheGlyphThePcShows) {
  const std::vector<std::string> glyphs = Glyphs();
  // The loop indexes by byte value: one glyph too few would read past the end, and one too many
  // would shift all that follow.
  ASSERT_EQ(glyphs.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(Cp437ToUtf8()[byte], glyphs[byte]) << "byte " << byte;
  }
}

TEST(Cp437, EveryByteGoesOutAsItsGlyphExceptTheControlsAScreenObeys) {
  const std::vector<std::string> glyphs = Glyphs();
  for (int byte = 0; byte < 256; ++byte) {
    // These six bytes must reach the terminal unchanged. Tab, byte 9, is not among them and goes
    // out as ○.
    const bool control =
        byte == 7 || byte == 8 || byte == 10 || byte == 12 || byte == 13 || byte == 27;
    // The starting "<" shows that the call appends to the string and does not replace it.
    std::string out = "<";
    // The explicit length of one keeps byte 0 in the text; taken as a C string it would be empty.
    AppendUtf8Text(std::string(1, static_cast<char>(byte)), out);
    const std::string expected = control ? std::string(1, static_cast<char>(byte)) : glyphs[byte];
    EXPECT_EQ(out, "<" + expected) << "byte " << byte;
    EXPECT_EQ(IsScreenControl(static_cast<unsigned char>(byte)), control) << "byte " << byte;
  }
}

TEST(Cp437, AColouredLineKeepsItsSequenceAndLineEnd) {
  std::string out;
  AppendUtf8Text("\x1b[1;33;40m\xc9\xcd\xbb Howdy\x01\r\n\x08 \x08\x07\x0c", out);
  EXPECT_EQ(out, "\x1b[1;33;40m╔═╗ Howdy☺\r\n\x08 \x08\x07\x0c");
}

TEST(Cp437, EveryGlyphOfTheUpperHalfTypesItsByte) {
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(ToCp437(Cp437ToUtf8()[byte]), std::string(1, static_cast<char>(byte)))
        << "byte " << byte;
  }
  // Below 128 a code point maps to the byte of the same number, even for controls and 127. The
  // glyphs drawn for those bytes have other code points, which the next test expects to be
  // refused.
  for (int byte = 0; byte < 128; ++byte) {
    EXPECT_EQ(Cp437FromUnicode(static_cast<char32_t>(byte)), static_cast<unsigned char>(byte));
  }
}

TEST(Cp437, TypedUtf8BecomesCodePage437) {
  struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } const kCases[] = {
      {"ASCII and the keys that edit", "ab;c\r\x08\x7f\x1b", "ab;c\r\x08\x7f\x1b"},
      {"two bytes", "caf\xc3\xa9", "caf\x82"},
      {"three bytes", "\xe2\x96\x91\xe2\x95\x94", "\xb0\xc9"},
      {"the blank that does not break", "\xc2\xa0", "\xff"},
      {"not in the code page", "\xe2\x82\xac", "?"},
      {"four bytes, not in the code page", "\xf0\x9f\x90\x8e!", "?!"},
      {"a glyph of the lower half types no control", "\xe2\x98\xba\xe2\x99\xa5", "??"},
      {"the house types no Delete", "\xe2\x8c\x82", "?"},
      {"a C1 control", "\xc2\x85", "?"},
      {"the smallest three-byte form", "\xe0\xa0\x80", "?"},
      {"the last before the surrogates", "\xed\x9f\xbf", "?"},
      {"the highest code point", "\xf4\x8f\xbf\xbf", "?"},
  };
  // For C3 A9 the payload bits 00011 and 101001 join to U+00E9, which is é and so byte 0x82. A
  // well-formed character without a byte gives a single question mark, however many bytes it took.
  for (const auto& c : kCases) EXPECT_EQ(ToCp437(c.utf8), c.cp437) << c.name;
}

TEST(Cp437, MalformedUtf8IsRefusedAndNothingAfterItIsLost) {
  struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } const kCases[] = {
      {"an overlong slash", "\xc0\xaf", "??"},
      {"an overlong two-byte lead", "\xc1\xbf", "??"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "???"},
      {"an overlong U+07FF", "\xe0\x9f\xbf", "???"},
      {"an overlong four-byte form", "\xf0\x8f\xbf\xbf", "????"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
      {"a lead byte that is none", "\xf5\x80", "??"},
      {"a lone continuation byte", "a\xa9z", "a?z"},
      {"a character broken off by a letter", "\xe2\x96z", "?z"},
      {"a character broken off by another", "\xe2\x96\xc3\xa9", "?\x82"},
      {"a character broken off by ESC", "\xc3\x1b[A", "?\x1b[A"},
      {"a character broken off by Enter", "\xf0\x9f\x90\r", "?\r"},
      {"bytes of a CP437 terminal", "\x82\xb0 ok", "?? ok"},
      {"a byte of every kind", "\xff\xfe\xc0", "???"},
  };
  // The number of question marks shows where decoding starts again. E0 80 AF gives three, because
  // 80 may not follow E0 and then stands alone, as does AF. E2 96 z gives one for the good
  // beginning E2 96, and the z that broke it off is kept.
  for (const auto& c : kCases) EXPECT_EQ(ToCp437(c.utf8), c.cp437) << c.name;
}

TEST(Cp437, ACharacterWaitsUntilItIsWhole) {
  Utf8ToCp437 decoder;
  std::string out;
  decoder.Add(0xe2, out);
  decoder.Add(0x96, out);
  EXPECT_EQ(out, "");
  decoder.Add(0x91, out);
  EXPECT_EQ(out, "\xb0");
}

TEST(Utf8Decoder, ABrokenCharacterIsOneMalformedPieceAndTheByteStartsAfresh) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.Add(0xe2).count, 0u);
  // One byte can yield two pieces: the broken character before it, then the byte's own character.
  const Utf8Decoder::Pieces pieces = decoder.Add('x');
  ASSERT_EQ(pieces.count, 2u);
  EXPECT_EQ(pieces.piece[0], (Utf8Decoder::Piece{true, 0}));
  EXPECT_EQ(pieces.piece[1], (Utf8Decoder::Piece{false, U'x'}));
  decoder.Add(0xf0);
  decoder.Add(0x9f);
  decoder.Reset();
  EXPECT_FALSE(decoder.Pending());
  // Had F0 9F survived the reset, the first piece here would be the malformed one and not the y.
  EXPECT_EQ(decoder.Add('y').piece[0], (Utf8Decoder::Piece{false, U'y'}));
}

// Each length's first and last character, written out byte by byte as the encoding lays them.
TEST(Cp437, AppendUtf8WritesEachCharacterInItsShortestForm) {
  const struct {
    char32_t code_point;
    std::string bytes;
  } kCases[] = {
      {U'\0', std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},  // the smiley of byte 1
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  // The table sits on both sides of each change of length: 0x7FF fills the 5 + 6 payload bits of
  // two bytes, so 0x800 must take three.
  for (const auto& c : kCases) {
    std::string out = "x";
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace dustmarrow
