#include "common/cp437.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace dustmarrow {
namespace {

// The glyphs the PC's character generator shows for bytes 0 to 31.
constexpr const char* kLowGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};

// Bytes 128 to 255, as the code page has them. Written out rather than asked of iconv, so that
// the door's start reads no converter modules from disk and shows the same on a system that
// has none installed.
constexpr const char* kHighGlyphs[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

std::array<std::string, 256> BuildTable() {
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 128; ++byte) table[byte] = std::string(1, static_cast<char>(byte));
  for (int byte = 0; byte < 32; ++byte) table[byte] = kLowGlyphs[byte];
  table[127] = "⌂";
  for (int byte = 128; byte < 256; ++byte) table[byte] = kHighGlyphs[byte - 128];
  return table;
}

// The upper half of the table the other way round, sorted by code point for a binary search.
using UpperHalf = std::array<std::pair<char32_t, unsigned char>, 128>;

UpperHalf BuildUpperHalf() {
  UpperHalf upper{};
  for (int byte = 128; byte < 256; ++byte) {
    Utf8Decoder decoder;
    char32_t code_point = 0;
    for (const char c : Cp437ToUtf8()[byte]) {
      for (const Utf8Decoder::Piece& piece : decoder.Add(static_cast<unsigned char>(c))) {
        code_point = piece.code_point;
      }
    }
    upper[byte - 128] = {code_point, static_cast<unsigned char>(byte)};
  }
  std::sort(upper.begin(), upper.end());
  return upper;
}

}  // namespace

const std::array<std::string, 256>& Cp437ToUtf8() {
  static const std::array<std::string, 256> table = BuildTable();
  return table;
}

bool IsScreenControl(unsigned char byte) {
  switch (byte) {
    case 7:
    case 8:
    case 10:
    case 12:
    case 13:
    case 27:
      return true;
    default:
      return false;
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf8Text(std::string_view cp437, std::string& out) {
  // A long screen goes out this way line after line, so the glyphs are copied from a table of
  // fixed-size entries into room made once, rather than appended string by string.
  struct Glyph {
    char bytes[3];
    std::uint8_t size;
    bool same;  // the byte stands for itself
  };
  static const std::array<Glyph, 256> kGlyphs = [] {
    std::array<Glyph, 256> glyphs{};
    for (int byte = 0; byte < 256; ++byte) {
      const std::string& glyph = IsScreenControl(static_cast<unsigned char>(byte))
                                     ? std::string(1, static_cast<char>(byte))
                                     : Cp437ToUtf8()[byte];
      glyph.copy(glyphs[byte].bytes, sizeof glyphs[byte].bytes);
      glyphs[byte].size = static_cast<std::uint8_t>(glyph.size());
      glyphs[byte].same = glyph == std::string(1, static_cast<char>(byte));
    }
    return glyphs;
  }();
  const std::size_t start = out.size();
  out.resize(start + cp437.size() * sizeof(Glyph::bytes));
  char* next = out.data() + start;
  const char* in = cp437.data();
  const char* const end = in + cp437.size();
  while (in != end) {
    // Runs of bytes that stand for themselves (text, blanks, colour sequences) go in one copy.
    const char* run = in;
    while (run != end && kGlyphs[static_cast<unsigned char>(*run)].same) ++run;
    std::memcpy(next, in, static_cast<std::size_t>(run - in));
    next += run - in;
    for (in = run; in != end && !kGlyphs[static_cast<unsigned char>(*in)].same; ++in) {
      const Glyph& glyph = kGlyphs[static_cast<unsigned char>(*in)];
      std::memcpy(next, glyph.bytes, sizeof glyph.bytes);
      next += glyph.size;
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

std::optional<unsigned char> Cp437FromUnicode(char32_t code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  static const UpperHalf upper = BuildUpperHalf();
  const auto found = std::lower_bound(upper.begin(), upper.end(),
                                      std::pair<char32_t, unsigned char>{code_point, 0});
  if (found == upper.end() || found->first != code_point) return std::nullopt;
  return found->second;
}

void Utf8Decoder::Reset() {
  code_point_ = 0;
  needed_ = 0;
  lowest_ = 0x80;
  highest_ = 0xBF;
}

void Utf8Decoder::Start(unsigned char byte, Pieces& pieces) {
  if (byte < 0x80) {
    pieces.piece[pieces.count++] = {false, byte};
    return;
  }
  // The ranges of the second byte that keep out the overlong forms (after E0 and F0), the
  // surrogates (after ED) and everything past U+10FFFF (after F4).
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    code_point_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    code_point_ = byte & 0x0Fu;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    code_point_ = byte & 0x07u;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  } else {
    // C0 and C1 could only begin overlong forms; F5 and above, code points past U+10FFFF; 80 to
    // BF continue a character that never began.
    pieces.piece[pieces.count++] = {true, 0};
  }
}

Utf8Decoder::Pieces Utf8Decoder::Add(unsigned char byte) {
  Pieces pieces;
  if (needed_ == 0) {
    Start(byte, pieces);
    return pieces;
  }
  if (byte < lowest_ || byte > highest_) {
    Reset();
    pieces.piece[pieces.count++] = {true, 0};
    Start(byte, pieces);
    return pieces;
  }
  lowest_ = 0x80;
  highest_ = 0xBF;
  code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
  if (--needed_ == 0) {
    pieces.piece[pieces.count++] = {false, code_point_};
    code_point_ = 0;
  }
  return pieces;
}

void Utf8ToCp437::Add(unsigned char byte, std::string& out) {
  for (const Utf8Decoder::Piece& piece : decoder_.Add(byte)) {
    const std::optional<unsigned char> cp437 =
        piece.malformed ? std::nullopt : Cp437FromUnicode(piece.code_point);
    out += cp437 ? static_cast<char>(*cp437) : '?';
  }
}

}  // namespace dustmarrow
