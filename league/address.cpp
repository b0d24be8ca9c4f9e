/*
 * Converts between address text of the form zone:net/node.point and its four numbers, and derives
 * file names from them. Parsing eats one view from the left: each number removes itself and its
 * separator, so the fields must be taken in written order. The path and name builders work from
 * the numbers alone and touch no disk.
 */
#include "league/address.h"

#include <cstdint>
#include <cstdio>

#include "common/whole_number.h"

namespace dustmarrow::league {
namespace {

// Digits up to `stop` (or the end), as a number of 16 bits.
bool TakeNumber(std::string_view& text, char stop, std::uint16_t& value) {
  const std::size_t end = stop == '\0' ? text.size() : text.find(stop);
  if (end == std::string_view::npos) return false;
  const std::optional<std::int64_t> number =
      WholeNumber(text.substr(0, end), 0, 65535, {.most_digits = 5});
  if (!number) return false;
  value = static_cast<std::uint16_t>(*number);
  // A separator found lies before the end and goes too; the last number has none to skip.
  text.remove_prefix(end == text.size() ? end : end + 1);
  return true;
}

// `digits` is a minimum width: zone 4096 at width 3 gives "1000".
std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
  return buffer;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view text) {
  // The longest valid text, 65535:65535/65535.65535, has 23 characters.
  if (text.empty() || text.size() > 23) return std::nullopt;
  for (const char c : text) {
    if ((c < '0' || c > '9') && c != ':' && c != '/' && c != '.') return std::nullopt;
  }
  Address address;
  if (!TakeNumber(text, ':', address.zone) || address.zone == 0) return std::nullopt;
  if (!TakeNumber(text, '/', address.net)) return std::nullopt;
  // Decided before the node is read, because asking for a '.' that is absent fails.
  const bool point = text.find('.') != std::string_view::npos;
  if (!TakeNumber(text, point ? '.' : '\0', address.node)) return std::nullopt;
  if (point && !TakeNumber(text, '\0', address.point)) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string AddressText(const Address& a) {
  // Built piece by piece: GCC 12 misreads "." + a string as overlapping copies (-Wrestrict).
  std::string text = std::to_string(a.zone);
  text += ':';
  text += std::to_string(a.net);
  text += '/';
  text += std::to_string(a.node);
  // Point 0 is left out, so "1:2/3.0" comes back as "1:2/3".
  if (a.point != 0) {
    text += '.';
    text += std::to_string(a.point);
  }
  return text;
}

std::filesystem::path AttachListPath(const std::filesystem::path& outbound,
                                     std::uint16_t default_zone, const Address& a) {
  std::filesystem::path directory = outbound;
  if (a.zone != default_zone) {
    std::filesystem::path parent = outbound;
    // With a trailing slash, "out/" would otherwise become "out/.002" instead of "out.002".
    if (!parent.has_filename()) parent = parent.parent_path();
    directory = parent.string() + "." + Hex(a.zone, 3);
  }
  // Net 5020, node 1042 gives "139c0412".
  const std::string node = Hex(a.net, 4) + Hex(a.node, 4);
  if (a.point != 0) return directory / (node + ".pnt") / (Hex(a.point, 8) + ".flo");
  return directory / (node + ".flo");
}

std::string AddressFileName(const Address& a) {
  return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node) + "-" +
         std::to_string(a.point);
}

}  // namespace dustmarrow::league
