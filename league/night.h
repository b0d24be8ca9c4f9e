// A night's exchange: what `dustleague export` sends and what `dustleague import` takes in.
//
// Export, after the nightly run: one packet for each other town (standings, the notable news of
// yesterday's paper, the letters written to that town's cowboys, the letters sent back to it),
// each with the next sequence number for that town, in league-out/LINK/ and attached in the
// mailer's outbound. In hub and spokes (the default) every town's link is the coordinator, whose
// import passes on what is for others; in all-to-all each town is its own link.
//
// Import: every *.dlp file of the inbound folder is read and checked; those refused go to bad/
// with a .reason file beside them, the others to done/. What is applied (standings, news in the
// paper, letters in mess.dat, packets passed on) is decided first and kept in league-journal.json
// with the new state and the mail file's digest before and after, then put in place file by
// file, each written whole and renamed; a run killed at any point finishes the journal's work at
// its next start before it looks at the inbound, and a packet whose sequence number is already
// seen is done without applying anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"

namespace dustmarrow::league {

struct ExportResult {
  std::vector<std::string> packets;  // file names written
  std::size_t letters = 0;
  // Links whose mailer held its busy flag: their packets wait in league-out/ for the next export.
  std::vector<std::string> busy_links;
};
ExportResult ExportNight(const std::filesystem::path& directory,
                         const std::filesystem::path& outbound, Clock& clock);

struct ImportResult {
  std::size_t applied = 0;
  std::size_t duplicates = 0;
  std::size_t forwarded = 0;
  std::size_t refused = 0;
  std::size_t letters = 0;
  std::size_t returned = 0;
  bool recovered = false;            // an interrupted import's work was finished first
  std::vector<std::string> reasons;  // "file: reason" of each refused
};
ImportResult ImportNight(const std::filesystem::path& directory,
                         const std::filesystem::path& inbound, Clock& clock);

// "yyyy-mm-dd" and days since 1970 of a moment of the clock.
std::string NightText(const CivilTime& time);
std::int64_t DayNumber(const CivilTime& time);

// The lines of the paper a league sends: fights, robberies and suicides; the log-on lines stay
// at home, and the part from other towns is never sent on.
std::vector<std::string> NotableNews(const std::string& paper);

// The header of the part of the paper that holds the other towns' news.
inline constexpr std::string_view kOtherTownsHeader = "From other towns";
// The paper with its part from other towns replaced by `lines` (none: no part at all).
std::string WithOtherTowns(const std::string& paper, const std::vector<std::string>& lines);

}  // namespace dustmarrow::league
