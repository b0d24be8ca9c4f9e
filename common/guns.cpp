/*
 * Converts a gun between its struct and its 48-byte stored form. Both functions spell out the same
 * offsets, so a layout change must be made in both.
 */
#include "common/guns.h"

#include "common/bytes.h"

namespace dustmarrow {

std::string EncodeGun(const GunRecord& record) {
  std::string b(kGunRecordLength, ' ');
  bytes::PutText(b, 0, 40, record.GunName);
  bytes::PutInt32(b, 40, record.Cost);
  bytes::PutInt32(b, 44, record.GunStrength);
  return b;
}

GunRecord DecodeGun(std::string_view input) {
  std::string b(input.substr(0, kGunRecordLength));
  b.resize(kGunRecordLength, '\0');
  return {bytes::GetText(b, 0, 40), bytes::GetInt32(b, 40), bytes::GetInt32(b, 44)};
}

}  // namespace dustmarrow
