// What a town in a league keeps beside the game's files for the door and the sysop's tools, which
// never see a packet: the other towns' standings as the last night's packets reported them
// (league.dat, written whole by dustleague import), and the letters the town's cowboys wrote to
// cowboys of other towns (league-letters.dat, appended to by the door, taken by dustleague
// export). A directory without league.json is in no league, and nothing here is read or written.
//
// league.dat is plain text, one item a line, fields parted by tabs:
//   T <tab> address <tab> town <tab> board <tab> night (yyyy-mm-dd) <tab> silent nights
//   C <tab> first <tab> last <tab> quickness <tab> strength <tab> gold <tab> bank <tab> state
// each C line belonging to the T line before it; state is "", "left" or "died". Texts are code
// page 437 as player.dat stores them. The reader takes the file as hostile: a control byte, an
// over-long field or line, a number that is none, or more towns or cowboys than the league allows
// refuse the whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mail.h"

namespace dustmarrow {

inline constexpr std::string_view kLeagueConfigFile = "league.json";
inline constexpr std::string_view kLeagueStandingsFile = "league.dat";
inline constexpr std::string_view kLeagueLettersFile = "league-letters.dat";
// Yesterday's paper, kept by the nightly run in a league so that the export can send its news.
inline constexpr std::string_view kLeagueNewsFile = "league-news.txt";

inline constexpr std::size_t kLeagueMaxTowns = 200;
// Fifteen riding and as many who left that night.
inline constexpr std::size_t kLeagueMaxCowboysPerTown = 30;
inline constexpr std::size_t kTownNameWidth = 30;
inline constexpr std::size_t kBoardNameWidth = 40;
inline constexpr std::size_t kAddressWidth = 24;

struct LeagueCowboy {
  std::string first;  // as CowboyFirst, trimmed
  std::string last;
  std::int32_t quickness = 0;
  std::int32_t strength = 0;
  std::int32_t gold = 0;
  std::int32_t bank = 0;
  std::string state;  // "", "left" or "died"
  bool operator==(const LeagueCowboy&) const = default;
};

struct LeagueTown {
  std::string address;  // FTN address, 1:100/2
  std::string town;
  std::string board;
  std::string night;  // the night its last standings cover, yyyy-mm-dd
  int silent_nights = 0;
  std::vector<LeagueCowboy> cowboys;
  bool operator==(const LeagueTown&) const = default;
};

// True when `directory` is a town of a league.
bool InLeague(const std::filesystem::path& directory);

// A text fit for a field of width `width`: printable code page 437 only (no control byte, no tab),
// at most `width` bytes.
bool LeagueTextFits(std::string_view text, std::size_t width);

std::string EncodeLeagueStandings(const std::vector<LeagueTown>& towns);
// Nothing when the file is damaged (see the top of this header).
std::optional<std::vector<LeagueTown>> DecodeLeagueStandings(std::string_view bytes);
// league.dat of `directory`: empty when missing; nothing when damaged or not a plain file.
std::optional<std::vector<LeagueTown>> ReadLeagueStandings(const std::filesystem::path& directory);

// A letter on its way to another town: the town's address and an ordinary mail record, whose
// ToCowboy fields name the cowboy as that town last reported him.
inline constexpr std::size_t kLeagueLetterLength = kAddressWidth + kMailRecordLength;
struct LeagueLetter {
  std::string address;
  MailRecord letter;
};
std::string EncodeLeagueLetter(const LeagueLetter& letter);
LeagueLetter DecodeLeagueLetter(std::string_view bytes);

// Appends one letter to league-letters.dat of `directory`, whole or not at all.
void AppendLeagueLetter(const std::filesystem::path& directory, const LeagueLetter& letter);

}  // namespace dustmarrow
