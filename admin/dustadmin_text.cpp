#include "admin/dustadmin_text.h"

#include <cstdio>

#include "common/cp437.h"

namespace dustmarrow::admin {
namespace {

bool IsControl(unsigned char byte) {
  return byte < 32 || byte == 127;
}

std::string Convert(std::string_view cp437, bool escape_controls) {
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      out += Cp437ToUtf8()[byte];
    } else if (escape_controls && IsControl(byte)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ShownText(std::string_view cp437) {
  return Convert(cp437, true);
}

std::string Utf8Text(std::string_view cp437) {
  return Convert(cp437, false);
}

std::optional<std::string> Cp437Text(std::string_view utf8) {
  // The same decoder the door reads a UTF-8 caller with; here a bad or foreign character refuses
  // the whole text instead of becoming "?", since the sysop can type it again.
  Utf8Decoder decoder;
  std::string out;
  for (const char c : utf8) {
    for (const Utf8Decoder::Piece& piece : decoder.Add(static_cast<unsigned char>(c))) {
      if (piece.malformed) return std::nullopt;
      const std::optional<unsigned char> byte = Cp437FromUnicode(piece.code_point);
      if (!byte) return std::nullopt;
      out += static_cast<char>(*byte);
    }
  }
  if (decoder.Pending()) return std::nullopt;
  return out;
}

bool HasControlByte(std::string_view cp437) {
  for (const char c : cp437) {
    if (IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace dustmarrow::admin
