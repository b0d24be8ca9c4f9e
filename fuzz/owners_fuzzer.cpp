// The owners file as any bytes: another local user or a damaged disk may have written anything.
//
// Beyond not crashing: every entry read has a key of at most kLongestOwnerKey bytes (empty for a
// damaged one) and no two share a name; what is read, written again, reads back as the same
// entries; and the written file holds no byte below 32 but its tabs and line ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/owners.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const CowboyOwners owners =
      CowboyOwners::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const CowboyOwner& entry : owners.Entries()) {
    Require(entry.key.size() <= kLongestOwnerKey, "a key is at most 128 bytes");
    Require(owners.KeyOf(entry.first, entry.last) == &entry.key, "one entry a name");
  }
  const std::string written = owners.Encode();
  for (const char c : written) {
    Require(static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n',
            "only tabs and line ends below 32");
  }
  const CowboyOwners back = CowboyOwners::Parse(written);
  Require(back.Entries().size() == owners.Entries().size(), "every entry reads back");
  for (std::size_t i = 0; i < back.Entries().size(); ++i) {
    const CowboyOwner& a = owners.Entries()[i];
    const CowboyOwner& b = back.Entries()[i];
    Require(a.first == b.first && a.last == b.last && a.key == b.key, "each entry as it was");
  }
  return 0;
}
