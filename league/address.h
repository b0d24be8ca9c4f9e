// FTN addresses (zone:net/node.point) and where a BinkleyTerm-style outbound keeps the files
// attached for one: the mailer reads DIR/NNNNnnnn.flo for a node of the default zone, DIR.zzz/
// for another zone and NNNNnnnn.pnt/0000pppp.flo for a point, the numbers in hexadecimal.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow::league {

struct Address {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  auto operator<=>(const Address&) const = default;
};

// "1:100/2" or "1:100/2.3" (zone 1 up, the rest 0 to 65535; an optional "@domain" is refused,
// as the league lives in one domain). Nothing for anything else.
std::optional<Address> ParseAddress(std::string_view text);
// "1:100/2", with ".3" only for a point.
std::string AddressText(const Address& address);

// The file-attach list of `address` in the outbound `outbound` of default zone `default_zone`.
std::filesystem::path AttachListPath(const std::filesystem::path& outbound,
                                     std::uint16_t default_zone, const Address& address);

// A name for files of `address` that holds no separator: "1-100-2-0".
std::string AddressFileName(const Address& address);

}  // namespace dustmarrow::league
