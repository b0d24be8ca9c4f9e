// A league packet as any bytes: what dustleague import reads from the mailer's inbound. The
// envelope is read and the body parsed whatever the signature, so that the parser meets every
// input, not only the ones a town signed.
//
// Beyond not crashing: a body accepted holds only texts within the game's limits, and signed
// anew it reads back as the same packet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/league_files.h"
#include "fuzz/require.h"
#include "league/packet.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  using namespace dustmarrow::league;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto envelope = ReadEnvelope(bytes);
  if (!std::holds_alternative<Envelope>(envelope)) return 0;
  const auto body = ReadBody(std::get<Envelope>(envelope));
  if (!std::holds_alternative<Packet>(body)) return 0;
  const Packet& packet = std::get<Packet>(body);
  for (const LeagueCowboy& c : packet.standings) {
    Require(NameFits(c.first, 25) && NameFits(c.last, 25), "a cowboy's name fits player.dat");
  }
  Require(NameFits(packet.town, kTownNameWidth), "a town's name fits");
  for (const std::string& line : packet.news) {
    Require(LeagueTextFits(line, kMaxNewsLine), "a news line has no control byte");
  }
  static const KeyPair keys = MakeKeyPair();
  const std::string again = SignPacket(packet, keys.secret);
  const auto reread = ReadEnvelope(again);
  Require(std::holds_alternative<Envelope>(reread), "a packet signed anew has an envelope");
  Require(SignatureHolds(std::get<Envelope>(reread), keys.public_key), "its signature holds");
  const auto body_again = ReadBody(std::get<Envelope>(reread));
  Require(std::holds_alternative<Packet>(body_again) && std::get<Packet>(body_again) == packet,
          "a packet signed anew reads back the same");
  return 0;
}
