/*
 * Trims by narrowing a view of the caller's characters, without copying, while padding,
 * upper-casing and joining build new strings; a trimmed view is good only as long as the text
 * behind it.
 */
#include "common/text.h"

namespace dustmarrow {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  return TrimLeft(TrimRight(text));
}

std::string PadCut(std::string_view text, std::size_t width) {
  // substr stops at the text's end, so a short text is no error: "AB" in width 4 gains two blanks.
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string LastCharUpper(std::string_view line) {
  if (line.empty()) return {};
  return Upper(line.substr(line.size() - 1));
}

std::string JoinNames(std::string_view first, std::string_view last) {
  // The blank is added even when one field is empty.
  std::string joined(TrimRight(first));
  joined += ' ';
  joined += TrimRight(last);
  return joined;
}

}  // namespace dustmarrow
