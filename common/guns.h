// The guns file `guns.dat`: the gun shop's price list, 48-byte GunRecords. Installation data: the
// game only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dustmarrow {

inline constexpr std::string_view kGunsFile = "guns.dat";
inline constexpr std::size_t kGunRecordLength = 48;

struct GunRecord {
  std::string GunName;           // offset 0, 40 bytes
  std::int32_t Cost = 0;         // 40
  std::int32_t GunStrength = 0;  // 44
};

std::string EncodeGun(const GunRecord& record);
// Decodes 48 bytes; a shorter input reads as if padded with zero bytes.
GunRecord DecodeGun(std::string_view bytes);

}  // namespace dustmarrow
