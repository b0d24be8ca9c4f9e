/*
 * Turns a port settings text into a SerialSettings, and a port name into its number. The text is
 * cut at the first colon, the rest is split at commas, and each field is checked by its position.
 * A single bad field rejects the whole text, so a caller never gets half-read settings.
 */
#include "platform/serial_settings.h"

#include <cctype>
#include <vector>

namespace dustmarrow {
namespace {

// The result holds at least one field, even for empty text, so fields[0] can be read unchecked.
// "2400,N,,1" gives four fields, the third empty. The views point into the caller's text.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

// A whole number of at most nine digits, so that it always fits a long.
std::optional<long> Digits(std::string_view field) {
  if (field.empty() || field.size() > 9) return std::nullopt;
  long value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Only `field` is folded to upper case, so `word` must be given in capitals.
bool SameLetters(std::string_view field, std::string_view word) {
  if (field.size() != word.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(field[i])) != word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<SerialSettings> ParseSerialSettings(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  SerialSettings settings;
  settings.PortName = std::string(text.substr(0, colon));
  const std::vector<std::string_view> fields = SplitAtCommas(text.substr(colon + 1));

  // No speed at all (a caller's speed code the door has no speed for) keeps the port's own.
  if (!fields[0].empty()) {
    const std::optional<long> speed = Digits(fields[0]);
    if (!speed) return std::nullopt;
    settings.Speed = *speed;
  }

  if (fields.size() > 1 && !fields[1].empty()) {
    if (fields[1].size() != 1) return std::nullopt;
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
    if (parity != 'N' && parity != 'E' && parity != 'O') return std::nullopt;
    settings.Parity = parity;
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    const std::optional<long> bits = Digits(fields[2]);
    // SetLineMode indexes its size table with DataBits - 5, so a value outside 5 to 8 would read
    // past it.
    if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
    settings.DataBits = static_cast<int>(*bits);
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    const std::optional<long> bits = Digits(fields[3]);
    if (!bits || (*bits != 1 && *bits != 2)) return std::nullopt;
    settings.StopBits = static_cast<int>(*bits);
  }
  // Unlike the fields before, an empty one here is refused: "COM1:2400,N,8,1," fails on its
  // trailing comma.
  for (std::size_t i = 4; i < fields.size(); ++i) {
    if (!SameLetters(fields[i], "CS") && !SameLetters(fields[i], "DS") &&
        !SameLetters(fields[i], "CD")) {
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<int> ComPortNumber(std::string_view port_name) {
  // Case matters here, unlike in the settings fields: "com1" gives nothing.
  if (port_name.size() != 4 || port_name.substr(0, 3) != "COM") return std::nullopt;
  const char digit = port_name[3];
  if (digit < '1' || digit > '4') return std::nullopt;
  return digit - '0';
}

}  // namespace dustmarrow
