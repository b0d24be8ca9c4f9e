// A guns.dat record as any bytes: the shop's price list as some other tool may have written it.
//
// Beyond not crashing: a whole record encodes back to the same bytes (a short one to them padded
// with zeros); the name shown is the stored one without the blanks or zeros that pad it; and a gun
// that `dustguns list` writes as a line of the price list and the list accepts is read back as
// the same gun (blanks and tabs around its name aside), so that listing and building again
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/guns.h"
#include "fuzz/require.h"
#include "admin/gun_list.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const GunRecord gun = DecodeGun(bytes);

  std::string whole(bytes.substr(0, kGunRecordLength));
  whole.resize(kGunRecordLength, '\0');
  Require(EncodeGun(gun) == whole, "a decoded gun encodes to its own bytes");

  const std::string shown = ShownGunName(gun);
  Require(gun.GunName.starts_with(shown), "the shown name is the stored one");
  Require(shown.empty() || (shown.back() != ' ' && shown.back() != '\0'),
          "the shown name ends without padding");

  // The list's columns are split at blanks and tabs, so a name that begins or ends with them is
  // read back without them; that is the list's rule, not a loss.
  std::string_view name = shown;
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  const GunList listed = ParseGunList({FormatGunLine(gun)});
  if (listed.errors.empty()) {
    Require(listed.guns.size() == 1, "a listed gun is one gun");
    const GunRecord& back = listed.guns.front();
    Require(back.GunName == name && back.Cost == gun.Cost && back.GunStrength == gun.GunStrength,
            "a listed gun reads back as itself");
  }
  return 0;
}
