/*
 * Turns code page 437 into UTF-8 for showing and UTF-8 into code page 437 for storing, both by way
 * of iconv. The way out goes byte by byte through a table filled on first use, and bytes below 128
 * are copied unless ShownText escapes a control. The way back converts the string as a whole and
 * gives nothing if any character has no place in the code page.
 */
#include "tools/dustadmin_text.h"

#include <iconv.h>

#include <array>
#include <cstdio>

namespace dustmarrow::admin {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted; nothing when any of it cannot be.
  std::optional<std::string> Convert(std::string_view input) {
    if (!Ok()) return std::nullopt;
    std::string in(input);
    // Four bytes for each input byte is ample: a code page 437 character takes at most three in
    // UTF-8, and the other direction never grows.
    std::string out(input.size() * 4 + 8, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    // Puts the handle back in its starting state, so an earlier failed call leaves nothing behind.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t handle_;
};

// The characters of bytes 128 to 255.
const std::array<std::string, 128>& HighCharacters() {
  static const std::array<std::string, 128> table = [] {
    std::array<std::string, 128> characters;
    Converter converter("UTF-8", "CP437");
    for (int byte = 128; byte < 256; ++byte) {
      const std::optional<std::string> converted =
          converter.Convert(std::string(1, static_cast<char>(byte)));
      // A byte that cannot be converted, or a system without this conversion, shows as "?".
      characters[byte - 128] = converted ? *converted : "?";
    }
    return characters;
  }();
  return table;
}

bool IsControl(unsigned char byte) {
  return byte < 32 || byte == 127;
}

std::string Convert(std::string_view cp437, bool escape_controls) {
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      out += HighCharacters()[byte - 128];
    } else if (escape_controls && IsControl(byte)) {
      char escaped[8];
      // Byte 27 becomes the four characters \x1B.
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
  Converter converter("CP437", "UTF-8");
  return converter.Convert(utf8);
}

bool HasControlByte(std::string_view cp437) {
  for (const char c : cp437) {
    if (IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace dustmarrow::admin
