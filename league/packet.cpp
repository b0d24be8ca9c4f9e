/*
 * Turns packets and node lists into signed text and reads them back. Writing builds a JSON body,
 * puts the format line before it and signs the two together. Reading goes in stages: ReadEnvelope
 * splits the bytes without touching the JSON, the caller checks SignatureHolds with the sender's
 * key, and ReadBody then parses the body and holds its fields to the limits; ReadBody does not
 * check the signature itself, so the order is up to the caller. ReadNodeList runs all the stages
 * in one call. An Envelope holds views into the bytes it was read from, which must outlive it.
 */
#include "league/packet.h"

#include <sodium.h>

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/cp437.h"
#include "common/whole_number.h"

namespace dustmarrow::league {
namespace {

using nlohmann::json;

// The closing blank is part of the mark: "DUSTLEAGUE-NODES " does not start with "DUSTLEAGUE ", so
// a node list is refused as a packet and a packet as a node list. As the first line is signed too,
// the mark cannot be exchanged without breaking the signature.
constexpr std::string_view kMagic = "DUSTLEAGUE ";
constexpr std::string_view kNodesMagic = "DUSTLEAGUE-NODES ";
// The deepest body written here has four levels: the body, its letters, one letter, that letter's
// lines. A new field nested deeper than six would be refused by the readers below.
constexpr std::size_t kMaxDepth = 6;  // the body is never nested deeper than this

// sodium_init returns 1 when the library is already set up, so only a negative result is a failure
// and the functions that use libsodium can call this each time.
void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

// A field that breaks the limits: thrown inside ReadBody and turned into its refusal.
struct BadField {
  std::string what;
};

// A guard before parsing: deeply nested brackets would cost the parser's stack, and no packet
// of ours has them.
bool NestingWithin(std::string_view body, std::size_t limit) {
  // Brackets inside strings do not count, hence the small state machine. Text that is not JSON may
  // pass, such as a string left open; the parser refuses that afterwards.
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that the quote in \" does not end the string and let the
        // brackets after it be miscounted.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // With a limit of 6, the seventh bracket open at the same time ends the scan.
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      // A closing bracket too many must not take the unsigned depth below zero, where it would
      // wrap to a huge number.
      if (depth > 0) --depth;
    }
  }
  return true;
}

// The reference points into `object`, so it is good only while the parsed body lives.
const json& Field(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) throw BadField{std::string("missing field ") + name};
  return *found;
}

// The text is converted first and measured afterwards, so `width` applies to the code page 437
// form, where a character is one byte, and not to the longer UTF-8. `is_name` adds the ban on path
// separators and "..".
std::string Text(const json& object, const char* name, std::size_t width, bool is_name) {
  const json& value = Field(object, name);
  if (!value.is_string()) throw BadField{std::string(name) + " is not text"};
  const std::optional<std::string> cp437 = FromUtf8(value.get_ref<const std::string&>());
  if (!cp437) throw BadField{std::string(name) + " is not code page 437 text"};
  if (is_name ? !NameFits(*cp437, width) : !LeagueTextFits(*cp437, width)) {
    throw BadField{std::string(name) + " breaks the game's limits"};
  }
  return *cp437;
}

std::int64_t Integer(const json& object, const char* name, std::int64_t low, std::int64_t high) {
  const json& value = Field(object, name);
  if (!value.is_number_integer()) throw BadField{std::string(name) + " is not a whole number"};
  // The parser keeps numbers without a minus sign as unsigned. One above INT64_MAX would turn
  // negative in a plain cast, so it is cut to INT64_MAX first and then meets the range check as a
  // large number: 2^63 as a sequence is refused, not read as a negative.
  const std::int64_t number = value.is_number_unsigned()
                                  ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        value.get<std::uint64_t>(), INT64_MAX))
                                  : value.get<std::int64_t>();
  if (number < low || number > high) throw BadField{std::string(name) + " is out of range"};
  return number;
}

const json& Array(const json& object, const char* name, std::size_t most) {
  const json& value = Field(object, name);
  if (!value.is_array()) throw BadField{std::string(name) + " is not a list"};
  if (value.size() > most) throw BadField{std::string(name) + " is too long"};
  return value;
}

// Checks the shape alone, ten characters with dashes at 4 and 7 and digits elsewhere; "2000-99-99"
// passes, so callers must not take the text for a day of the calendar.
bool IsNightText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < 10; ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The address is rewritten by AddressText, as ReadSigned does with the sender, so that the two can
// be compared as plain strings.
std::string AddressField(const json& object, const char* name) {
  const std::string text = Text(object, name, kAddressWidth, false);
  const auto address = ParseAddress(text);
  if (!address) throw BadField{std::string(name) + " is not an FTN address"};
  return AddressText(*address);
}

// Names and free texts must pass through ToUtf8, because dump throws on bytes that are not valid
// UTF-8. The empty lists are written too: ReadBody refuses a body in which one of them is missing.
std::string BodyText(const Packet& p) {
  json body;
  body["league"] = ToUtf8(p.league);
  body["from"] = p.from;
  body["to"] = p.to;
  body["sequence"] = p.sequence;
  body["night"] = p.night;
  body["town"] = ToUtf8(p.town);
  body["board"] = ToUtf8(p.board);
  body["standings"] = json::array();
  for (const LeagueCowboy& c : p.standings) body["standings"].push_back(CowboyJson(c));
  body["news"] = json::array();
  for (const std::string& line : p.news) body["news"].push_back(ToUtf8(line));
  body["letters"] = json::array();
  for (const Letter& l : p.letters) body["letters"].push_back(LetterJson(l));
  body["nodes"] = json::array();
  for (const Node& n : p.nodes) body["nodes"].push_back(NodeJson(n));
  return body.dump(1) + "\n";
}

}  // namespace

// The state file uses this form as well as the packets, so a key renamed here has to be renamed in
// ReadBody and in town.cpp's CowboyFrom.
json CowboyJson(const LeagueCowboy& c) {
  return {{"first", ToUtf8(c.first)}, {"last", ToUtf8(c.last)}, {"quickness", c.quickness},
          {"strength", c.strength},   {"gold", c.gold},         {"bank", c.bank},
          {"state", c.state}};
}

json LetterJson(const Letter& l) {
  json lines = json::array();
  // Empty lines are written as well, which keeps the count at the five that ReadBody demands.
  for (const std::string& line : l.lines) lines.push_back(ToUtf8(line));
  return {{"returned", l.returned},
          {"to_first", ToUtf8(l.to_first)},
          {"to_last", ToUtf8(l.to_last)},
          {"from_first", ToUtf8(l.from_first)},
          {"from_last", ToUtf8(l.from_last)},
          {"from_town", ToUtf8(l.from_town)},
          {"sent", l.sent},
          {"lines", lines}};
}

// `left` is written even when empty, since NodesOf treats a missing field as an error.
json NodeJson(const Node& n) {
  return {{"address", n.address}, {"town", ToUtf8(n.town)}, {"board", ToUtf8(n.board)},
          {"key", n.key},         {"joined", n.joined},     {"left", n.left}};
}

std::string ToUtf8(std::string_view cp437) {
  // Control bytes stay as they are (JSON escapes them), so that a reader refuses them as such
  // instead of meeting the glyph the PC would draw.
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      out += c;
    } else {
      // One byte can become several: 0x82 is é in code page 437 and takes two bytes in UTF-8.
      out += Cp437ToUtf8()[byte];
    }
  }
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  std::string out;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    for (const Utf8Decoder::Piece& piece : decoder.Add(static_cast<unsigned char>(c))) {
      if (piece.malformed) return std::nullopt;
      // The control characters as they are (refused later by the limits), else the code page.
      if (piece.code_point < 32 || piece.code_point == 127) {
        out += static_cast<char>(piece.code_point);
        continue;
      }
      const std::optional<unsigned char> byte = Cp437FromUnicode(piece.code_point);
      if (!byte) return std::nullopt;
      out += static_cast<char>(*byte);
    }
  }
  // A text that ends in the middle of a character is as malformed as one with a wrong byte inside.
  if (decoder.Pending()) return std::nullopt;
  return out;
}

bool NameFits(std::string_view cp437, std::size_t width) {
  return LeagueTextFits(cp437, width) && cp437.find('/') == std::string_view::npos &&
         cp437.find('\\') == std::string_view::npos && cp437.find("..") == std::string_view::npos;
}

KeyPair MakeKeyPair() {
  InitSodium();
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret);
  KeyPair pair{std::string(reinterpret_cast<char*>(secret), sizeof secret),
               std::string(reinterpret_cast<char*>(public_key), sizeof public_key)};
  // Wipes the local copy in a way the compiler may not optimise away. The secret lives on in the
  // returned pair, which is the caller's to guard.
  sodium_memzero(secret, sizeof secret);
  return pair;
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Without the cast a byte above 0x7f could be a negative char and index before the table. Byte
    // 0xaf gives "a" (10) and then "f" (15).
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes) {
  if (hex.size() != bytes * 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [at, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // from_chars stops at the first character that is no digit without calling it an error: "4g"
    // yields 4 with `at` one short of the end, so the position has to be checked too. Capital
    // digits are accepted.
    if (error != std::errc() || at != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

namespace {

// The signed file of a body: the format's line, the signature, the body.
std::string Signed(std::string_view magic, const std::string& from, const std::string& body,
                   const std::string& secret_key) {
  InitSodium();
  const std::string head = std::string(magic) + std::to_string(kFormatMajor) + "." +
                           std::to_string(kFormatMinor) + " " + from + "\n";
  // The signature line is left out of the signed message; SignatureHolds must join the same two
  // pieces in the same order.
  const std::string message = head + body;
  unsigned char signature[crypto_sign_BYTES];
  // The call takes no key length, so `secret_key` must hold the full 64 raw bytes, as MakeKeyPair
  // and ReadSecretKey return them.
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), reinterpret_cast<const unsigned char*>(secret_key.data()));
  return head + "SIG " +
         HexText(std::string_view(reinterpret_cast<char*>(signature), sizeof signature)) + "\n" +
         body;
}

std::variant<Envelope, Refusal> ReadSigned(std::string_view bytes, std::string_view magic) {
  if (bytes.size() > kMaxPacketBytes) return Refusal{"larger than a packet may be"};
  const std::size_t head_end = bytes.find('\n');
  if (!bytes.starts_with(magic) || head_end == std::string_view::npos || head_end > 64) {
    return Refusal{"not a league packet"};
  }
  Envelope envelope;
  envelope.signed_head = bytes.substr(0, head_end + 1);
  // The mark holds no line end, so head_end is never smaller than its length and the subtraction
  // cannot wrap. For "DUSTLEAGUE 1.0 1:100/2" the mark takes 11 characters and the line ends at
  // 22, which leaves "1.0 1:100/2".
  std::string_view head = bytes.substr(magic.size(), head_end - magic.size());
  const std::size_t blank = head.find(' ');
  const std::string_view version = head.substr(0, blank);
  const std::size_t dot = version.find('.');
  if (blank == std::string_view::npos || dot == std::string_view::npos) {
    return Refusal{"not a league packet"};
  }
  // Bounded by int's maximum so that the casts below cannot change the numbers.
  constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
  const std::optional<std::int64_t> major = WholeNumber(version.substr(0, dot), 0, kLargest);
  const std::optional<std::int64_t> minor = WholeNumber(version.substr(dot + 1), 0, kLargest);
  if (!major || !minor) return Refusal{"not a league packet"};
  envelope.major = static_cast<int>(*major);
  envelope.minor = static_cast<int>(*minor);
  if (envelope.major > kFormatMajor) return Refusal{"a newer major version of the format"};
  if (envelope.major < kFormatMajor) return Refusal{"an older version of the format"};
  const auto sender = ParseAddress(head.substr(blank + 1));
  if (!sender) return Refusal{"no sender's address"};
  envelope.sender = AddressText(*sender);
  std::string_view rest = bytes.substr(head_end + 1);
  const std::size_t signature_end = rest.find('\n');
  // The line is "SIG " and two digits for each of the 64 bytes, so its end must be at 4 + 128 =
  // 132. A missing line end gives npos, which fails the same comparison.
  if (!rest.starts_with("SIG ") || signature_end != 4 + 2 * crypto_sign_BYTES) {
    return Refusal{"no signature"};
  }
  const auto signature = FromHex(rest.substr(4, 2 * crypto_sign_BYTES), crypto_sign_BYTES);
  if (!signature) return Refusal{"no signature"};
  envelope.signature = *signature;
  envelope.body = rest.substr(signature_end + 1);
  return envelope;
}

std::vector<Node> NodesOf(const json& body) {
  std::vector<Node> nodes;
  for (const json& n : Array(body, "nodes", kLeagueMaxTowns)) {
    if (!n.is_object()) throw BadField{"a node is no object"};
    Node node;
    node.address = AddressField(n, "address");
    node.town = Text(n, "town", kTownNameWidth, true);
    node.board = Text(n, "board", kBoardNameWidth, true);
    // The width only caps the text; FromHex on the next line demands exactly 64 digits.
    node.key = Text(n, "key", 64, false);
    if (!FromHex(node.key, 32)) throw BadField{"a node's key is not a public key"};
    node.joined = Text(n, "joined", 10, false);
    node.left = Text(n, "left", 10, false);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

std::string SignPacket(const Packet& packet, const std::string& secret_key) {
  return Signed(kMagic, packet.from, BodyText(packet), secret_key);
}

std::variant<Envelope, Refusal> ReadEnvelope(std::string_view bytes) {
  return ReadSigned(bytes, kMagic);
}

std::string SignNodeList(const NodeList& list, const std::string& secret_key) {
  json body;
  body["league"] = ToUtf8(list.league);
  body["from"] = list.from;
  body["serial"] = list.serial;
  body["nodes"] = json::array();
  for (const Node& n : list.nodes) body["nodes"].push_back(NodeJson(n));
  return Signed(kNodesMagic, list.from, body.dump(1) + "\n", secret_key);
}

std::variant<NodeList, Refusal> ReadNodeList(std::string_view bytes,
                                             const std::string& coordinator_key) {
  const auto envelope = ReadSigned(bytes, kNodesMagic);
  if (const auto* refusal = std::get_if<Refusal>(&envelope)) {
    // Compares the wording of ReadSigned's refusal, so the two strings have to change together.
    if (refusal->reason == "not a league packet") return Refusal{"not a league's node list"};
    return *refusal;
  }
  const Envelope& e = std::get<Envelope>(envelope);
  // Comes before the nesting check and the parser, so a body the coordinator did not sign is never
  // parsed.
  if (!SignatureHolds(e, coordinator_key)) {
    return Refusal{"not signed by the league's coordinator"};
  }
  if (!NestingWithin(e.body, kMaxDepth)) return Refusal{"nested too deep"};
  const json body = json::parse(e.body, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded() || !body.is_object()) return Refusal{"the body is not JSON"};
  try {
    NodeList list;
    list.league = Text(body, "league", kLeagueNameWidth, true);
    list.from = AddressField(body, "from");
    if (list.from != e.sender) throw BadField{"from is not the signing town"};
    // Starting at 1 puts a real serial above the 0 that ReadNodesSerial gives when there is no
    // list. The ceiling leaves room to add to the number without overflow.
    list.serial = Integer(body, "serial", 1, INT64_MAX / 2);
    list.nodes = NodesOf(body);
    return list;
  } catch (const BadField& bad) {
    return Refusal{bad.what};
  }
}

bool SignatureHolds(const Envelope& envelope, const std::string& public_key) {
  InitSodium();
  // The verify call takes plain pointers without lengths, so both sizes must be checked first or
  // it would read past a short string.
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES ||
      envelope.signature.size() != crypto_sign_BYTES) {
    return false;
  }
  std::string message(envelope.signed_head);
  message += envelope.body;
  return crypto_sign_verify_detached(
             reinterpret_cast<const unsigned char*>(envelope.signature.data()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
             reinterpret_cast<const unsigned char*>(public_key.data())) == 0;
}

std::variant<Packet, Refusal> ReadBody(const Envelope& envelope) {
  if (!NestingWithin(envelope.body, kMaxDepth)) return Refusal{"nested too deep"};
  const json body = json::parse(envelope.body, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded() || !body.is_object()) return Refusal{"the body is not JSON"};
  try {
    Packet p;
    p.league = Text(body, "league", kLeagueNameWidth, true);
    p.from = AddressField(body, "from");
    // Ties the body to the address in the first line. `to` is only checked for being an address;
    // whether it names this town is for the caller to decide.
    if (p.from != envelope.sender) throw BadField{"from is not the signing town"};
    p.to = AddressField(body, "to");
    p.sequence = Integer(body, "sequence", 1, INT64_MAX / 2);
    p.night = Text(body, "night", 10, false);
    if (!IsNightText(p.night)) throw BadField{"night is not a date"};
    p.town = Text(body, "town", kTownNameWidth, true);
    p.board = Text(body, "board", kBoardNameWidth, true);
    for (const json& c : Array(body, "standings", kLeagueMaxCowboysPerTown)) {
      if (!c.is_object()) throw BadField{"a cowboy of the standings is no object"};
      LeagueCowboy cowboy;
      cowboy.first = Text(c, "first", 25, true);
      cowboy.last = Text(c, "last", 25, true);
      // Out-of-range numbers are refused before the cast, so none is shortened to 32 bits.
      // Negative amounts are allowed.
      cowboy.quickness = static_cast<std::int32_t>(Integer(c, "quickness", INT32_MIN, INT32_MAX));
      cowboy.strength = static_cast<std::int32_t>(Integer(c, "strength", INT32_MIN, INT32_MAX));
      cowboy.gold = static_cast<std::int32_t>(Integer(c, "gold", INT32_MIN, INT32_MAX));
      cowboy.bank = static_cast<std::int32_t>(Integer(c, "bank", INT32_MIN, INT32_MAX));
      cowboy.state = Text(c, "state", 4, false);
      // Empty is the third accepted state, besides the two words.
      if (cowboy.state != "" && cowboy.state != "left" && cowboy.state != "died") {
        throw BadField{"state is none of left and died"};
      }
      p.standings.push_back(std::move(cowboy));
    }
    for (const json& line : Array(body, "news", kMaxNewsLines)) {
      if (!line.is_string()) throw BadField{"a news line is not text"};
      // List items have no field name, so Text cannot read them and its steps are repeated here.
      // The name rules do not apply: a news line may hold a slash.
      const auto cp437 = FromUtf8(line.get_ref<const std::string&>());
      if (!cp437 || !LeagueTextFits(*cp437, kMaxNewsLine)) {
        throw BadField{"a news line breaks the game's limits"};
      }
      p.news.push_back(*cp437);
    }
    for (const json& l : Array(body, "letters", kMaxLetters)) {
      if (!l.is_object()) throw BadField{"a letter is no object"};
      Letter letter;
      const json& returned = Field(l, "returned");
      // Asked before get, which would throw the library's own exception, and the catch below takes
      // only BadField.
      if (!returned.is_boolean()) throw BadField{"returned is not true or false"};
      letter.returned = returned.get<bool>();
      letter.to_first = Text(l, "to_first", 25, true);
      letter.to_last = Text(l, "to_last", 25, true);
      letter.from_first = Text(l, "from_first", 25, true);
      letter.from_last = Text(l, "from_last", 25, true);
      letter.from_town = Text(l, "from_town", kTownNameWidth, true);
      letter.sent = Text(l, "sent", 10, false);
      const json& lines = Array(l, "lines", 5);
      // Array has already refused more than five; this refuses fewer, which must happen before the
      // loop because indexing a constant JSON list past its end is undefined.
      if (lines.size() != 5) throw BadField{"a letter has not five lines"};
      for (std::size_t i = 0; i < 5; ++i) {
        if (!lines[i].is_string()) throw BadField{"a letter's line is not text"};
        const auto cp437 = FromUtf8(lines[i].get_ref<const std::string&>());
        if (!cp437 || !LeagueTextFits(*cp437, 80)) {
          throw BadField{"a letter's line breaks the game's limits"};
        }
        letter.lines[i] = *cp437;
      }
      p.letters.push_back(std::move(letter));
    }
    p.nodes = NodesOf(body);
    return p;
  } catch (const BadField& bad) {
    return Refusal{bad.what};
  }
}

}  // namespace dustmarrow::league
