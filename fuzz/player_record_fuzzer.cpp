// A player.dat record as any bytes: what ReadPlayer decodes from a damaged or foreign file.
//
// Beyond not crashing: a whole record encodes back to the same bytes, a short one to the same
// bytes padded with zeros (its decoder reads it so), and a cowboy whose numbers a single-precision
// real holds exactly comes back unchanged from the working copy the game plays with. A record is
// never both free and a cowboy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/player.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

namespace {

bool Exact(std::int32_t value) {
  return value >= -16777216 && value <= 16777216;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const PlayerRecord record = DecodePlayer(bytes);

  std::string expected(bytes.substr(0, kPlayerRecordLength));
  expected.resize(kPlayerRecordLength, '\0');
  Require(EncodePlayer(record) == expected, "a decoded record encodes to its own bytes");

  Require(!(IsFreeSlot(record) && IsCowboy(record)), "a free slot is no cowboy");

  if (Exact(record.Gold) && Exact(record.Quickness) && Exact(record.Strength) &&
      Exact(record.GunStrength) && Exact(record.Bank)) {
    Require(EncodePlayer(ToRecord(ToWorking(record), record.LastOn)) == expected,
            "the working copy stores back as it was read");
  }
  return 0;
}
