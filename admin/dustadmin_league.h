// The league bulletin of a town in a league: every town's cowboys ranked as the town's own score
// bulletin ranks them (quickness, then strength), and each town's standing, written as
// league.ans, league.asc, league.txt, league.html (a whole page) and league-fragment.html (for a
// board's own page). A town silent for 7 nights is marked; after 30 it is gone from league.dat.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/league_files.h"
#include "common/player.h"
#include "admin/dustadmin_scores.h"

namespace dustmarrow::admin {

struct LeagueBulletin {
  std::vector<ScoreRow> rows;  // for the three text files
  std::string fragment;        // the HTML table, for a page of the board's own
};

// `own` is this town (its name, board and cowboys from player.dat), `others` league.dat.
LeagueBulletin MakeLeagueBulletin(const LeagueTown& own, const std::vector<LeagueTown>& others,
                                  const std::string& today);

// Writes the five league files into `output` when `directory` is in a league; the names written,
// none outside a league. Throws FileError; a damaged league.dat is reported as such.
std::vector<std::string> WriteLeagueBulletins(const std::filesystem::path& directory,
                                              const std::filesystem::path& output,
                                              const std::vector<PlayerRecord>& records,
                                              const std::string& today);

}  // namespace dustmarrow::admin
