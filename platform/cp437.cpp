#include "platform/cp437.h"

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

}  // namespace

const std::array<std::string, 256>& Cp437ToUtf8() {
  static const std::array<std::string, 256> table = BuildTable();
  return table;
}

}  // namespace dustmarrow
