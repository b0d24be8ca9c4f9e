// The packets towns of a league send each other, one file each. A packet is a signed envelope
// around a JSON body:
//
//   DUSTLEAGUE 1.0 1:100/2\n          the format and its version, and the sending town
//   SIG <128 hex digits>\n            Ed25519 signature over the first line and the body
//   { ...JSON body... }
//
// Why this shape: the sender and the signature come before the body, so a packet is verified
// before a byte of its body is parsed; the signature covers the exact bytes, so no JSON has to
// be put in a canonical form; and the body is plain JSON a sysop can read with any tool. A
// newer minor version only adds fields, which are ignored; a newer major version is refused.
//
// Every text in the body is UTF-8 of the code page 437 text the game stores, and must come back
// to code page 437 within the game's limits (names of at most 25 characters as player.dat
// stores them, no control byte, so no escape sequence, and no path in a name); a packet with
// one field out of bounds is refused whole.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/league_files.h"
#include "league/address.h"

namespace dustmarrow::league {

inline constexpr int kFormatMajor = 1;
inline constexpr int kFormatMinor = 0;
inline constexpr std::size_t kMaxPacketBytes = 256 * 1024;
inline constexpr std::size_t kMaxNewsLines = 100;
inline constexpr std::size_t kMaxNewsLine = 160;
inline constexpr std::size_t kMaxLetters = 200;
inline constexpr std::size_t kLeagueNameWidth = 30;

struct Node {
  std::string address;
  std::string town;
  std::string board;
  std::string key;  // the public key, 64 hexadecimal digits
  std::string joined;
  std::string left;  // empty while in the league
  bool operator==(const Node&) const = default;
};

struct Letter {
  bool returned = false;  // sent back by the post office: the addressee had left
  std::string to_first, to_last;
  std::string from_first, from_last;
  std::string from_town;  // of a returned letter: the town that sent it back
  std::string sent;       // mm-dd-yyyy
  std::string lines[5];
  bool operator==(const Letter&) const = default;
};

struct Packet {
  std::string league;
  std::string from;  // addresses as AddressText writes them
  std::string to;
  std::int64_t sequence = 0;
  std::string night;  // yyyy-mm-dd
  std::string town;
  std::string board;
  std::vector<LeagueCowboy> standings;
  std::vector<std::string> news;
  std::vector<Letter> letters;
  std::vector<Node> nodes;  // the coordinator's node list; honoured only from the coordinator
  bool operator==(const Packet&) const = default;
};

// A secret key as libsodium keeps it (64 bytes) and a public key (32).
struct KeyPair {
  std::string secret;
  std::string public_key;
};
KeyPair MakeKeyPair();
std::string HexText(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes);

// The signed file of a packet (Packet fields must already be within the limits).
std::string SignPacket(const Packet& packet, const std::string& secret_key);

// What the first two lines of a packet say, read without trusting it.
struct Envelope {
  int major = 0;
  int minor = 0;
  std::string sender;
  std::string signature;         // 64 bytes
  std::string_view signed_head;  // the first line, with its line end
  std::string_view body;
};

// A packet refused, and why, in a few words for the file beside it in bad/.
struct Refusal {
  std::string reason;
};

// The envelope of `bytes`, or why it is none.
std::variant<Envelope, Refusal> ReadEnvelope(std::string_view bytes);
// True when `signature` of the envelope is `public_key`'s over its head and body.
bool SignatureHolds(const Envelope& envelope, const std::string& public_key);
// The body of an envelope already verified, or the first field that breaks the game's limits.
std::variant<Packet, Refusal> ReadBody(const Envelope& envelope);

// The coordinator's node list as a file of its own, to send to the towns by any way at all:
// the same envelope as a packet under "DUSTLEAGUE-NODES", its body the league, the coordinator's
// address, a serial number that grows with every change, and the nodes.
struct NodeList {
  std::string league;
  std::string from;
  std::int64_t serial = 0;
  std::vector<Node> nodes;
};
std::string SignNodeList(const NodeList& list, const std::string& secret_key);
// The list of `bytes` when `coordinator_key` (raw bytes) signed it, or why it is refused.
std::variant<NodeList, Refusal> ReadNodeList(std::string_view bytes,
                                             const std::string& coordinator_key);

// The JSON of a cowboy of the standings, a letter and a node, as packets and the league's own
// files hold them (texts in UTF-8).
nlohmann::json CowboyJson(const LeagueCowboy& cowboy);
nlohmann::json LetterJson(const Letter& letter);
nlohmann::json NodeJson(const Node& node);

// The UTF-8 of the stored code page 437 text, and back (nothing when a character has no place in
// code page 437).
std::string ToUtf8(std::string_view cp437);
std::optional<std::string> FromUtf8(std::string_view utf8);

// A name of a town, a board or a cowboy as the game may show it: within `width`, printable,
// no path separator.
bool NameFits(std::string_view cp437, std::size_t width);

}  // namespace dustmarrow::league
