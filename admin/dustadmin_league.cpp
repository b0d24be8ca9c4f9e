/*
 * Ranks the cowboys of this town and the league's other towns in one list and writes the result as
 * text screens and HTML. WriteLeagueBulletins collects the input: names from the league's config
 * file, cowboys from the player records, other towns from the stored standings. MakeLeagueBulletin
 * then builds two forms side by side, coloured rows cut to one screen and an HTML fragment that
 * holds the whole ranking. The rows feed the three text files, the fragment both HTML files. Text
 * is kept in CP437 until it is output, and Html turns it into UTF-8.
 */
#include "admin/dustadmin_league.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "common/board_codes.h"
#include "common/errors.h"
#include "common/text.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

// The widths tie heading, rule and data rows together: 8 columns for the rank, 28 and 16 here, 10
// for quickness and 7 for power, 69 in all. A change here carries through all three, but the other
// widths are literals in each row.
constexpr std::size_t kNameWidth = 28;
constexpr std::size_t kTownWidth = 16;

// A name on a board's web page, which may expand the board's codes as its bulletins do.
std::string Html(std::string_view cp437) {
  std::string out;
  // Escaping comes last, on UTF-8 bytes: the bytes of a multi-byte character are all 0x80 or
  // above, so none can be mistaken for one of the four characters replaced here.
  for (const char c : Utf8Text(NeutraliseBoardCodes(Trim(cp437)))) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Borrowed pointers into the towns given to MakeLeagueBulletin, so an entry must not outlive that
// call or a change to their cowboy lists.
struct Entry {
  const LeagueCowboy* cowboy;
  const LeagueTown* town;
};

}  // namespace

LeagueBulletin MakeLeagueBulletin(const LeagueTown& own, const std::vector<LeagueTown>& others,
                                  const std::string& today) {
  // This town goes first, which settles two things later: it comes first in the list of towns, so
  // the limit of six never drops it, and its cowboys lead in a tie.
  std::vector<const LeagueTown*> towns = {&own};
  for (const LeagueTown& t : others) towns.push_back(&t);
  std::vector<Entry> entries;
  for (const LeagueTown* t : towns) {
    for (const LeagueCowboy& c : t->cowboys) {
      // A cowboy with any state set is left out of the ranking, and the count of riding cowboys
      // further down uses the same test.
      if (c.state.empty()) entries.push_back({&c, t});
    }
  }
  // Quickness 40 with strength 10 ranks above quickness 39 with strength 90; strength decides only
  // between equals. The sort is stable, so full ties keep the order of the towns and of the
  // cowboys within them.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.cowboy->quickness != b.cowboy->quickness)
      return a.cowboy->quickness > b.cowboy->quickness;
    return a.cowboy->strength > b.cowboy->strength;
  });

  LeagueBulletin bulletin;
  auto& rows = bulletin.rows;
  rows.push_back({{Centred("The Fastest Guns of the League"), 14}});
  rows.push_back({{Centred("as of " + today), 15}});
  rows.push_back({});
  rows.push_back({{"  Rank  ", 12},
                  {PadCut("Cowboy", kNameWidth), 9},
                  {PadCut("Town", kTownWidth), 9},
                  {" Quickness", 15},
                  {"  Power", 11}});
  rows.push_back({{"  ----  " + std::string(kNameWidth - 1, '-') + " " +
                       std::string(kTownWidth - 1, '-') + "  ---------  -----",
                   9}});
  // One screen: the towns' lines first claim their rows, the best cowboys get the rest.
  const std::size_t town_rows = std::min<std::size_t>(towns.size(), 6) + 2;
  // The 5 is the rows already pushed; the 2 in town_rows is the blank row and the "more towns"
  // line. Three towns claim 5 rows, leaving kScoreRows - 10 for cowboys. The sizes are unsigned,
  // so the comparison keeps a small screen from wrapping round to a huge room.
  const std::size_t room = kScoreRows > 5 + town_rows ? kScoreRows - 5 - town_rows : 0;
  bulletin.fragment =
      "<table class=\"dustmarrow-league\">\n<caption>The Fastest Guns of the League, as of " +
      Html(today) +
      "</caption>\n<tr><th>Rank</th><th>Cowboy</th><th>Town</th><th>Quickness</th>"
      "<th>Power</th></tr>\n";
  // Past `room` a cowboy gets no screen row but still goes into the fragment, with the same rank
  // number.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LeagueCowboy& c = *entries[i].cowboy;
    const std::string name = JoinNames(Trim(c.first), Trim(c.last));
    if (i < room) {
      rows.push_back({{RightAligned(std::to_string(i + 1), 5) + ".  ", 12},
                      {BulletinName(name, kNameWidth), 11},
                      {BulletinName(entries[i].town->town, kTownWidth), 10},
                      {RightAligned(std::to_string(c.quickness), 10), 9},
                      {RightAligned(std::to_string(c.strength), 7), 10}});
    }
    bulletin.fragment += "<tr><td>" + std::to_string(i + 1) + "</td><td>" + Html(name) +
                         "</td><td>" + Html(entries[i].town->town) + "</td><td>" +
                         std::to_string(c.quickness) + "</td><td>" + std::to_string(c.strength) +
                         "</td></tr>\n";
  }
  bulletin.fragment += "</table>\n<ul class=\"dustmarrow-league-towns\">\n";
  rows.push_back({});
  std::size_t shown_towns = 0;
  for (const LeagueTown* t : towns) {
    const std::size_t riding = static_cast<std::size_t>(std::count_if(
        t->cowboys.begin(), t->cowboys.end(), [](const auto& c) { return c.state.empty(); }));
    std::string standing = std::to_string(riding) + (riding == 1 ? " cowboy" : " cowboys");
    // Six silent nights still read as "3 cowboys"; from the seventh it is "3 cowboys, silent for 7
    // nights", and the row changes colour at the same limit.
    if (t->silent_nights >= 7) {
      standing += ", silent for " + std::to_string(t->silent_nights) + " nights";
    }
    if (shown_towns++ < 6) {
      rows.push_back({{"  " + BulletinName(t->town, kTownWidth), 11},
                      {" " + std::string(TrimRight(BulletinName(t->board, 30))), 9},
                      {"  " + standing, t->silent_nights >= 7 ? 8 : 10}});
    }
    bulletin.fragment +=
        "<li>" + Html(t->town) + " (" + Html(t->board) + "): " + standing + "</li>\n";
  }
  // With eight towns, six have had their rows and this line says "and 2 more towns"; the fragment
  // has listed all eight.
  if (towns.size() > 6) {
    rows.push_back({{"  and " + std::to_string(towns.size() - 6) + " more towns", 10}});
  }
  bulletin.fragment += "</ul>\n";
  CutRows(rows);
  return bulletin;
}

std::vector<std::string> WriteLeagueBulletins(const std::filesystem::path& directory,
                                              const std::filesystem::path& output,
                                              const std::vector<PlayerRecord>& records,
                                              const std::string& today) {
  if (!InLeague(directory)) return {};
  const StoredFile config = ReadStored(directory / std::string(kLeagueConfigFile));
  // With exceptions turned off, text that does not parse gives a value that is not an object, so a
  // missing or broken config leaves town and board blank and the bulletin is still made.
  const nlohmann::json j = nlohmann::json::parse(config.bytes, nullptr, false);
  LeagueTown own;
  if (j.is_object()) {
    const auto text = [&](const char* name) {
      const auto found = j.find(name);
      if (found == j.end() || !found->is_string()) return std::string();
      return Cp437Text(found->get<std::string>()).value_or("");
    };
    own.town = text("town");
    own.board = text("board");
  }
  for (const PlayerRecord& r : records) {
    if (IsCowboy(r)) {
      own.cowboys.push_back({std::string(Trim(r.CowboyFirst)), std::string(Trim(r.CowboyLast)),
                             r.Quickness, r.Strength, r.Gold, r.Bank, ""});
    }
  }
  const auto others = ReadLeagueStandings(directory);
  // Checked before the first write, so damaged standings leave all the league files of the last
  // run as they were.
  if (!others) {
    throw FileError(EINVAL, "read " + (directory / std::string(kLeagueStandingsFile)).string() +
                                ": damaged; run dustleague import again");
  }
  const LeagueBulletin bulletin = MakeLeagueBulletin(own, *others, today);
  ReplaceOutputFile(output / "league.ans", ScoresAnsi(bulletin.rows));
  ReplaceOutputFile(output / "league.asc", ScoresPlain(bulletin.rows));
  ReplaceOutputFile(output / "league.txt", ScoresUtf8(bulletin.rows));
  ReplaceOutputFile(output / "league-fragment.html", bulletin.fragment);
  ReplaceOutputFile(output / "league.html",
                    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                    "<title>The Fastest Guns of the League</title>\n</head>\n<body>\n" +
                        bulletin.fragment + "</body>\n</html>\n");
  return {"league.ans", "league.asc", "league.txt", "league.html", "league-fragment.html"};
}

}  // namespace dustmarrow::admin
