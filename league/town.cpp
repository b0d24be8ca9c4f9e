/*
 * Keeps what a town knows of its league in files of one directory: the configuration, the secret
 * key, the node list and the running state. Reads go through ReadLeagueFile, which tells a missing
 * file from an unusable one, and the JSON files are replaced whole. The configuration and the
 * nodes are checked strictly and throw LeagueError when a checked field is bad, while DecodeState
 * fills missing fields with defaults. A State is changed in memory, by Mark and AddLog among
 * others, and those changes last only once WriteState has run.
 */
#include "league/town.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/file_system.h"

namespace dustmarrow::league {
namespace {

using nlohmann::json;

constexpr std::size_t kLogEntries = 200;

// `path` serves only the error message. The object check lets the callers look up fields straight
// away.
json Parse(const std::filesystem::path& path, const std::string& text) {
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) {
    throw LeagueError(path.string() + " is damaged: not a JSON object");
  }
  return value;
}

// A missing field and one of the wrong type both come back as "", so a caller that needs the field
// has to test the result, as ReadConfig and ReadNodes do.
std::string String(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return "";
  return found->get<std::string>();
}

std::int64_t Int(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return 0;
  return found->get<std::int64_t>();
}

LeagueCowboy CowboyFrom(const json& j) {
  LeagueCowboy c;
  // A name that cannot be converted becomes empty and the cowboy is kept, where ReadBody would
  // refuse the whole packet.
  c.first = FromUtf8(String(j, "first")).value_or("");
  c.last = FromUtf8(String(j, "last")).value_or("");
  c.quickness = static_cast<std::int32_t>(Int(j, "quickness"));
  c.strength = static_cast<std::int32_t>(Int(j, "strength"));
  c.gold = static_cast<std::int32_t>(Int(j, "gold"));
  c.bank = static_cast<std::int32_t>(Int(j, "bank"));
  c.state = String(j, "state");
  return c;
}

Letter LetterFrom(const json& j) {
  Letter l;
  l.returned = j.value("returned", false);
  l.to_first = FromUtf8(String(j, "to_first")).value_or("");
  l.to_last = FromUtf8(String(j, "to_last")).value_or("");
  l.from_first = FromUtf8(String(j, "from_first")).value_or("");
  l.from_last = FromUtf8(String(j, "from_last")).value_or("");
  l.from_town = FromUtf8(String(j, "from_town")).value_or("");
  l.sent = String(j, "sent");
  const auto lines = j.find("lines");
  if (lines != j.end() && lines->is_array()) {
    // Bounded by both counts: a short list leaves the remaining lines empty, and a longer one is
    // cut at five.
    for (std::size_t i = 0; i < 5 && i < lines->size(); ++i) {
      // An item that is not text leaves its own line empty; the later lines keep their places.
      if ((*lines)[i].is_string())
        l.lines[i] = FromUtf8((*lines)[i].get<std::string>()).value_or("");
    }
  }
  return l;
}

}  // namespace

// Numbers up to `floor` have all been seen; `above` holds those seen beyond a gap. It must stay
// sorted for the binary search.
bool Received::Seen(std::int64_t sequence) const {
  return sequence <= floor || std::binary_search(above.begin(), above.end(), sequence);
}

void Received::Mark(std::int64_t sequence) {
  // A number already seen must not be inserted again. With 5 twice in `above`, the loop below
  // would take the first, raise the floor to 5 and stop for good at the second, which is not 6.
  if (Seen(sequence)) return;
  above.insert(std::upper_bound(above.begin(), above.end(), sequence), sequence);
  // Closes the gap when its last number arrives. With floor 3 and above {5, 6}, marking 4 gives
  // {4, 5, 6}; the loop then raises the floor to 4, 5 and 6 and leaves `above` empty.
  while (!above.empty() && above.front() == floor + 1) {
    floor = above.front();
    above.erase(above.begin());
  }
  // A late arrival does not lower it: 5 after 7 leaves 7.
  highest = std::max(highest, sequence);
}

std::filesystem::path In(const std::filesystem::path& directory, std::string_view name) {
  return directory / std::string(name);
}

std::optional<std::string> ReadLeagueFile(const std::filesystem::path& path, std::size_t limit) {
  std::optional<File> file;
  try {
    // O_NOFOLLOW makes the open fail when the name is a symbolic link. O_NONBLOCK keeps it from
    // waiting for a writer when the name is a pipe, which the plain file check below then refuses.
    file.emplace(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  } catch (const FileError& error) {
    // Only a file that does not exist counts as none. Were a denied permission treated the same
    // way, ReadState would begin with an empty state and the next WriteState would lose the old
    // one.
    if (error.ErrorNumber() == ENOENT) return std::nullopt;
    throw;
  }
  // Asks the open file and not the path, so the checks apply to the very file that is read, even
  // if the name is replaced meanwhile.
  const struct stat status = file->Status();
  if (!S_ISREG(status.st_mode)) throw LeagueError(path.string() + " is not a plain file");
  if (static_cast<std::uint64_t>(status.st_size) > limit) {
    throw LeagueError(path.string() + " is too large");
  }
  return file->ReadAll();
}

Config ReadConfig(const std::filesystem::path& directory) {
  const auto path = In(directory, kLeagueConfigFile);
  const auto text = ReadLeagueFile(path, 64 * 1024);
  if (!text) throw LeagueError("this town is in no league (no league.json): see dustleague init");
  const json j = Parse(path, *text);
  Config c;
  c.league = FromUtf8(String(j, "league")).value_or("");
  c.address = String(j, "address");
  c.town = FromUtf8(String(j, "town")).value_or("");
  c.board = FromUtf8(String(j, "board")).value_or("");
  c.coordinator = String(j, "coordinator");
  c.coordinator_key = String(j, "coordinator_key");
  // Any other text, or none, means hub routing.
  c.all_to_all = String(j, "routing") == "all-to-all";
  // Here the silent defaults of String turn into an error: a missing coordinator_key, for example,
  // is "" and fails FromHex, which wants 64 digits. The league's name has its own test for being
  // empty.
  if (!NameFits(c.league, kLeagueNameWidth) || c.league.empty() || !ParseAddress(c.address) ||
      !ParseAddress(c.coordinator) || !FromHex(c.coordinator_key, 32) ||
      !NameFits(c.town, kTownNameWidth) || !NameFits(c.board, kBoardNameWidth)) {
    throw LeagueError(path.string() + " is damaged: a field is missing or out of bounds");
  }
  return c;
}

// Tests no limits, so the fields must already satisfy ReadConfig's; otherwise the next read
// reports the file as damaged.
void WriteConfig(const std::filesystem::path& directory, const Config& c) {
  const json j = {{"league", ToUtf8(c.league)},
                  {"address", c.address},
                  {"town", ToUtf8(c.town)},
                  {"board", ToUtf8(c.board)},
                  {"coordinator", c.coordinator},
                  {"coordinator_key", c.coordinator_key},
                  {"routing", c.all_to_all ? "all-to-all" : "hub"}};
  ReplaceFileAtomically(In(directory, kLeagueConfigFile), j.dump(2) + "\n");
}

std::string ReadSecretKey(const std::filesystem::path& directory) {
  const auto path = In(directory, kKeyFile);
  const auto text = ReadLeagueFile(path, 1024);
  if (!text) throw LeagueError(path.string() + " is missing: this town cannot sign");
  // FromHex wants exactly 128 characters, so line ends left by an editor or a shell are taken off
  // first. A trailing blank is not, and makes the key damaged.
  std::string hex = *text;
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
  const auto secret = FromHex(hex, 64);
  if (!secret) throw LeagueError(path.string() + " is damaged");
  return *secret;
}

// Expects the 64 raw bytes, not their hexadecimal text, and returns bytes 32 to 63.
std::string PublicKeyOf(const std::string& secret) {
  // libsodium keeps the public key as the second half of the secret one.
  return secret.substr(32);
}

std::vector<Node> ReadNodes(const std::filesystem::path& directory) {
  const auto path = In(directory, kNodesFile);
  const auto text = ReadLeagueFile(path);
  std::vector<Node> nodes;
  // No file means no nodes yet, while a file without a list of nodes is an error.
  if (!text) return nodes;
  const json j = Parse(path, *text);
  const auto list = j.find("nodes");
  if (list == j.end() || !list->is_array()) throw LeagueError(path.string() + " is damaged");
  for (const json& n : *list) {
    Node node{String(n, "address"),
              FromUtf8(String(n, "town")).value_or(""),
              FromUtf8(String(n, "board")).value_or(""),
              String(n, "key"),
              String(n, "joined"),
              String(n, "left")};
    // One bad node refuses the whole list. The dates `joined` and `left` are not checked.
    if (!ParseAddress(node.address) || !FromHex(node.key, 32) ||
        !NameFits(node.town, kTownNameWidth) || !NameFits(node.board, kBoardNameWidth)) {
      throw LeagueError(path.string() + " is damaged: node " + node.address);
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::int64_t ReadNodesSerial(const std::filesystem::path& directory) {
  const auto path = In(directory, kNodesFile);
  const auto text = ReadLeagueFile(path);
  if (!text) return 0;
  // A file without a serial reads as 0, and a negative one is raised to 0.
  return std::max<std::int64_t>(0, Int(Parse(path, *text), "serial"));
}

void WriteNodes(const std::filesystem::path& directory, const std::vector<Node>& nodes,
                std::optional<std::int64_t> serial) {
  json list = json::array();
  for (const Node& n : nodes) list.push_back(NodeJson(n));
  // Without a serial from the caller the stored one is kept, so it has to be read before the file
  // is replaced.
  const std::int64_t held = serial ? *serial : ReadNodesSerial(directory);
  ReplaceFileAtomically(In(directory, kNodesFile),
                        json{{"serial", held}, {"nodes", list}}.dump(2) + "\n");
}

std::vector<Node> OtherTowns(const Config& config, const std::vector<Node>& nodes) {
  std::vector<Node> others;
  for (const Node& n : nodes) {
    // The addresses are compared as text, so the configuration and the node list must spell them
    // alike.
    if (n.left.empty() && n.address != config.address) others.push_back(n);
  }
  return others;
}

std::optional<std::string> KeyOf(const Config& config, const std::vector<Node>& nodes,
                                 const std::string& address) {
  // The coordinator's key comes from this town's own configuration, before the node list is looked
  // at, so an entry in the list can neither replace it nor take it away.
  if (address == config.coordinator) return FromHex(config.coordinator_key, 32);
  for (const Node& n : nodes) {
    // A town that has left has no key here, so its packets can no longer be verified through this
    // function.
    if (n.address == address && n.left.empty()) return FromHex(n.key, 32);
  }
  return std::nullopt;
}

// DecodeState must know each key written here: a field it does not read is lost when the state is
// next read and written.
std::string EncodeState(const State& s) {
  json j;
  j["sent"] = json::object();
  for (const auto& [address, sequence] : s.sent) j["sent"][address] = sequence;
  j["received"] = json::object();
  for (const auto& [address, r] : s.received) {
    j["received"][address] = {{"floor", r.floor}, {"above", r.above}, {"highest", r.highest}};
  }
  j["towns"] = json::object();
  for (const auto& [address, t] : s.towns) {
    json cowboys = json::array();
    for (const LeagueCowboy& c : t.cowboys) cowboys.push_back(CowboyJson(c));
    json news = json::array();
    for (const std::string& line : t.news) news.push_back(ToUtf8(line));
    j["towns"][address] = {
        {"town", ToUtf8(t.town)}, {"board", ToUtf8(t.board)}, {"night", t.night}, {"day", t.day},
        {"cowboys", cowboys},     {"news_day", t.news_day},   {"news", news}};
  }
  j["returns"] = json::array();
  for (const ReturnedLetter& r : s.returns) {
    j["returns"].push_back({{"address", r.address}, {"letter", LetterJson(r.letter)}});
  }
  j["roster"] = json::array();
  for (const LeagueCowboy& c : s.roster_numbers) j["roster"].push_back(CowboyJson(c));
  j["roster_night"] = s.roster_night;
  j["roster_before"] = json::array();
  for (const LeagueCowboy& c : s.roster_before) j["roster_before"].push_back(CowboyJson(c));
  j["taken_letters"] = s.taken_letters;
  j["log"] = json::array();
  for (const LogEntry& e : s.log) {
    j["log"].push_back({{"when", e.when},
                        {"what", e.what},
                        {"peer", e.peer},
                        {"sequence", e.sequence},
                        {"note", e.note}});
  }
  return j.dump(1) + "\n";
}

State DecodeState(const std::string& text) {
  const json j = Parse(kStateFile, text);
  State s;
  if (const auto sent = j.find("sent"); sent != j.end() && sent->is_object()) {
    for (const auto& [address, sequence] : sent->items()) {
      if (sequence.is_number_integer()) s.sent[address] = sequence.get<std::int64_t>();
    }
  }
  if (const auto received = j.find("received"); received != j.end() && received->is_object()) {
    for (const auto& [address, r] : received->items()) {
      Received got;
      got.floor = Int(r, "floor");
      got.highest = Int(r, "highest");
      if (const auto above = r.find("above"); above != r.end() && above->is_array()) {
        for (const json& n : *above) {
          if (n.is_number_integer()) got.above.push_back(n.get<std::int64_t>());
        }
      }
      // Seen and Mark search this list by halves, which gives wrong answers on an unsorted one, so
      // the order in the file is not relied on.
      std::sort(got.above.begin(), got.above.end());
      s.received[address] = got;
    }
  }
  if (const auto towns = j.find("towns"); towns != j.end() && towns->is_object()) {
    for (const auto& [address, t] : towns->items()) {
      TownStanding town;
      town.town = FromUtf8(String(t, "town")).value_or("");
      town.board = FromUtf8(String(t, "board")).value_or("");
      town.night = String(t, "night");
      town.day = Int(t, "day");
      town.news_day = Int(t, "news_day");
      if (const auto c = t.find("cowboys"); c != t.end() && c->is_array()) {
        for (const json& cowboy : *c) town.cowboys.push_back(CowboyFrom(cowboy));
      }
      if (const auto n = t.find("news"); n != t.end() && n->is_array()) {
        for (const json& line : *n) {
          // A line that cannot be converted becomes an empty one, while an item that is not text
          // is dropped.
          if (line.is_string()) town.news.push_back(FromUtf8(line.get<std::string>()).value_or(""));
        }
      }
      s.towns[address] = std::move(town);
    }
  }
  if (const auto returns = j.find("returns"); returns != j.end() && returns->is_array()) {
    for (const json& r : *returns) {
      // LetterFrom needs an object, because the library's value() throws on anything else; an
      // entry without a letter is passed over.
      if (r.is_object() && r.contains("letter") && r["letter"].is_object()) {
        s.returns.push_back({String(r, "address"), LetterFrom(r["letter"])});
      }
    }
  }
  if (const auto roster = j.find("roster"); roster != j.end() && roster->is_array()) {
    for (const json& c : *roster) {
      if (c.is_object()) s.roster_numbers.push_back(CowboyFrom(c));
    }
  }
  s.roster_night = String(j, "roster_night");
  if (const auto before = j.find("roster_before"); before != j.end() && before->is_array()) {
    for (const json& c : *before) {
      if (c.is_object()) s.roster_before.push_back(CowboyFrom(c));
    }
  }
  if (const auto taken = j.find("taken_letters"); taken != j.end() && taken->is_array()) {
    for (const json& name : *taken) {
      if (name.is_string()) s.taken_letters.push_back(name.get<std::string>());
    }
  }
  if (const auto log = j.find("log"); log != j.end() && log->is_array()) {
    for (const json& e : *log) {
      if (e.is_object()) {
        s.log.push_back({String(e, "when"), String(e, "what"), String(e, "peer"),
                         Int(e, "sequence"), String(e, "note")});
      }
    }
  }
  return s;
}

State ReadState(const std::filesystem::path& directory) {
  // 64 << 20 is 67,108,864 bytes. The limit is given here because the state holds the standings,
  // news and waiting letters of the towns together.
  const auto text = ReadLeagueFile(In(directory, kStateFile), 64 << 20);
  // A town with no state file starts from an empty state; a file that is there but is no JSON
  // object throws instead.
  if (!text) return State{};
  return DecodeState(*text);
}

void WriteState(const std::filesystem::path& directory, const State& state) {
  ReplaceFileAtomically(In(directory, kStateFile), EncodeState(state));
}

void AddLog(State& state, std::string when, std::string what, std::string peer,
            std::int64_t sequence, std::string note) {
  state.log.push_back(
      {std::move(when), std::move(what), std::move(peer), sequence, std::move(note)});
  if (state.log.size() > kLogEntries) {
    // Drops from the front, where the oldest entries are: the 201st entry pushes out one, and a
    // log read with 250 loses 51 after the next is added.
    state.log.erase(state.log.begin(), state.log.begin() + static_cast<std::ptrdiff_t>(
                                                               state.log.size() - kLogEntries));
  }
}

std::vector<LeagueTown> StandingsFor(const State& state, std::int64_t today) {
  std::vector<LeagueTown> towns;
  for (const auto& [address, t] : state.towns) {
    // Nights since the town's last standings: 2 when today is 120 and its day 118. A day ahead of
    // today counts as 0, not as a negative number.
    const std::int64_t silent = std::max<std::int64_t>(0, today - t.day);
    // A town silent for too long is only left out of the result; it stays in the state and shows
    // again once its `day` is recent.
    if (silent >= kDroppedNights) continue;
    towns.push_back({address, t.town, t.board, t.night, static_cast<int>(silent), t.cowboys});
  }
  return towns;
}

}  // namespace dustmarrow::league
