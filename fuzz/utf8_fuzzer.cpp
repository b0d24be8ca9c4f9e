// The UTF-8 decoder that reads a caller's and the sysop's typing, fed any bytes; and the same bytes
// as the game's code page 437 text on its way to a UTF-8 terminal.
//
// Beyond not crashing: every character decoded is a Unicode scalar value (no surrogate, nothing
// past U+10FFFF), no byte gives more than one piece but the one that breaks a character off, and
// the characters decoded, written out as UTF-8 again, decode to themselves with nothing malformed.
// Typing turned into code page 437 is never longer than what was typed. The game's text written as
// UTF-8 is well formed, keeps the screen controls as they are, and every other byte's glyph reads
// back as the byte (the glyphs of the control bytes 1 to 31 and 127 give none, by design).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "fuzz/require.h"

using dustmarrow::AppendUtf8;
using dustmarrow::fuzzing::Require;

namespace {

// The characters of `bytes`, and whether any piece was malformed.
std::vector<char32_t> Decode(std::string_view bytes, bool& malformed) {
  dustmarrow::Utf8Decoder decoder;
  std::vector<char32_t> characters;
  malformed = false;
  for (const char byte : bytes) {
    const auto pieces = decoder.Add(static_cast<unsigned char>(byte));
    Require(pieces.count <= 2, "a byte completes at most two pieces");
    for (const auto& piece : pieces) {
      if (piece.malformed) {
        malformed = true;
        continue;
      }
      const char32_t c = piece.code_point;
      Require(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF), "a character is a scalar value");
      characters.push_back(c);
    }
  }
  if (decoder.Pending()) malformed = true;
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  bool malformed = false;
  const std::vector<char32_t> characters = Decode(bytes, malformed);
  Require(characters.size() <= bytes.size(), "no character is made up");
  std::string again;
  for (const char32_t c : characters) AppendUtf8(c, again);
  bool malformed_again = false;
  Require(Decode(again, malformed_again) == characters && !malformed_again,
          "decoded characters, written again, decode to themselves");
  if (!malformed) Require(again == bytes, "well-formed UTF-8 decodes to every byte it holds");

  Utf8ToCp437 typing;
  std::string typed;
  for (const char byte : bytes) typing.Add(static_cast<unsigned char>(byte), typed);
  Require(typed.size() <= bytes.size(), "typing in code page 437 is never longer");

  std::string shown;
  AppendUtf8Text(bytes, shown);
  bool malformed_shown = false;
  const std::vector<char32_t> glyphs = Decode(shown, malformed_shown);
  Require(!malformed_shown && glyphs.size() == bytes.size(),
          "the game's text is well-formed UTF-8, a character a byte");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (IsScreenControl(byte)) {
      Require(glyphs[i] == byte, "a screen control passes as it is");
      continue;
    }
    const std::optional<unsigned char> back = Cp437FromUnicode(glyphs[i]);
    if (byte == 0) continue;  // shown blank, as the PC shows it
    if (byte < 32 || byte == 127) {
      Require(!back, "a control byte's glyph types nothing");
    } else {
      Require(back && *back == byte, "a character's glyph types the character");
    }
  }
  return 0;
}
