// A town's league files in its game directory, beside the game's own:
//   league.json         the league, this town's address, town and board names, the coordinator
//   league.key          this town's secret key (mode 0600)
//   league-nodes.json   the node list: written by the coordinator's `nodes add` and `remove`,
//                       and on every other town by the import of the coordinator's packets
//   league-state.json   what was sent and received: the sequence numbers, the towns' last
//                       standings and news, the letters to send back, a log for `status`
//   league-journal.json an import's decisions while it puts them in place (see import.h)
//   league-out/         the packets waiting for the mailer, one folder per link
// Every file is written whole and renamed into place; every file read is taken as hostile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "league/address.h"
#include "league/packet.h"

namespace dustmarrow::league {

inline constexpr std::string_view kKeyFile = "league.key";
inline constexpr std::string_view kNodesFile = "league-nodes.json";
inline constexpr std::string_view kStateFile = "league-state.json";
inline constexpr std::string_view kJournalFile = "league-journal.json";
inline constexpr std::string_view kOutFolder = "league-out";
inline constexpr std::string_view kPacketSuffix = ".dlp";
inline constexpr int kSilentNights = 7;
inline constexpr int kDroppedNights = 30;

// Something in the league's files that is not as it must be: status 2 in the tool.
struct LeagueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Config {
  std::string league;
  std::string address;
  std::string town;
  std::string board;
  std::string coordinator;
  std::string coordinator_key;  // hex
  bool all_to_all = false;      // else hub and spokes: every town sends through the coordinator
  bool IsCoordinator() const { return address == coordinator; }
};

struct TownStanding {
  std::string town;
  std::string board;
  std::string night;
  std::int64_t day = 0;  // the day (since 1970) its last standings came in
  std::vector<LeagueCowboy> cowboys;
  std::int64_t news_day = 0;  // the day its news came in
  std::vector<std::string> news;
};

struct ReturnedLetter {
  std::string address;  // the town to send it back to
  Letter letter;
};

struct Received {
  std::int64_t floor = 0;           // every sequence number up to this one is seen
  std::vector<std::int64_t> above;  // those seen beyond it, in order
  std::int64_t highest = 0;         // the newest applied: older standings never win over it
  bool Seen(std::int64_t sequence) const;
  void Mark(std::int64_t sequence);
};

struct LogEntry {
  std::string when;  // yyyy-mm-dd hh:mm:ss
  std::string what;  // "sent", "received", "forwarded", "refused", "duplicate"
  std::string peer;
  std::int64_t sequence = 0;
  std::string note;
};

struct State {
  std::map<std::string, std::int64_t> sent;  // the last sequence number sent to each town
  std::map<std::string, Received> received;
  std::map<std::string, TownStanding> towns;
  std::vector<ReturnedLetter> returns;       // letters to send back at the next export
  std::vector<LeagueCowboy> roster_numbers;  // those riding at the last export
  std::string roster_night;                  // the night of the last export, yyyy-mm-dd
  std::vector<LeagueCowboy> roster_before;   // those riding at the last export before that night
  std::vector<std::string> taken_letters;    // letter files sent, to remove
  std::vector<LogEntry> log;
};

std::filesystem::path In(const std::filesystem::path& directory, std::string_view name);

// A file of the league read whole, as hostile input: no link, no FIFO, nothing over `limit`.
// Nothing when it is missing.
std::optional<std::string> ReadLeagueFile(const std::filesystem::path& path,
                                          std::size_t limit = 4 << 20);

Config ReadConfig(const std::filesystem::path& directory);
void WriteConfig(const std::filesystem::path& directory, const Config& config);
std::string ReadSecretKey(const std::filesystem::path& directory);
std::string PublicKeyOf(const std::string& secret);

std::vector<Node> ReadNodes(const std::filesystem::path& directory);
// The serial number of the node list held: the coordinator's grows with each change, a town's
// is that of the last list it took as a file (0: none).
std::int64_t ReadNodesSerial(const std::filesystem::path& directory);
// Keeps the serial number held unless given one.
void WriteNodes(const std::filesystem::path& directory, const std::vector<Node>& nodes,
                std::optional<std::int64_t> serial = std::nullopt);
// The towns in the league now (not left), without this one.
std::vector<Node> OtherTowns(const Config& config, const std::vector<Node>& nodes);
// The public key (raw bytes) of a town that may send to this one; nothing for a stranger.
std::optional<std::string> KeyOf(const Config& config, const std::vector<Node>& nodes,
                                 const std::string& address);

State ReadState(const std::filesystem::path& directory);
std::string EncodeState(const State& state);
State DecodeState(const std::string& text);
void WriteState(const std::filesystem::path& directory, const State& state);

void AddLog(State& state, std::string when, std::string what, std::string peer,
            std::int64_t sequence, std::string note = "");

// The other towns' standings file (common/league_files.h) for `today`: silent towns marked, those
// silent for 30 nights and more left out.
std::vector<LeagueTown> StandingsFor(const State& state, std::int64_t today);

}  // namespace dustmarrow::league
