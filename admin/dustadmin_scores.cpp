/*
 * Ranks the cowboys of the player file and writes the result as three bulletin files, then has the
 * league's bulletins written from the same records. ScoresCommand reads the records while it holds
 * the game's files, and ScoreBulletin turns them into rows of coloured pieces. The three renderers
 * take those same rows, so the files differ only in colour, encoding and line ends. Text stays in
 * code page 437, one byte to a column, until ScoresUtf8 converts it, and the padding and cutting
 * by byte count rely on that.
 */
#include "admin/dustadmin_scores.h"

#include <algorithm>
#include <iostream>

#include "common/board_codes.h"
#include "common/text.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_league.h"
#include "admin/dustadmin_records.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

// With 8 columns for the rank, 10 for quickness, 7 for power and a gap of 2, these widths make a
// row of 79, the most that CutRows lets through. Widening one column means narrowing another.
constexpr std::size_t kNameWidth = 32;
constexpr std::size_t kGunWidth = 20;

// The sequence for a colour number of the text palette: the PC's colour order is not ANSI's.
std::string Sgr(int colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Colour 14 is 8 + 6: the 8 adds "1;" for bright and the 6 maps to 3, giving ESC[0;1;33m. The
  // leading 0 clears the brightness a piece before it may have set.
  return std::string("\x1b[0;") + (colour >= 8 ? "1;" : "") + "3" +
         std::to_string(kAnsi[colour & 7]) + "m";
}

}  // namespace

// The padding and cutting come last, so that the width holds for the text as neutralised.
std::string BulletinName(std::string_view text, std::size_t width) {
  return PadCut(NeutraliseBoardCodes(Trim(text)), width);
}

// Text wider than the column is returned whole, since a number cut short would read as another
// number.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A title of 30 characters gets (80 - 30) / 2 = 25 blanks before it and none after.
std::string Centred(std::string_view text) {
  if (text.size() >= kScoreColumns) return std::string(text);
  return std::string((kScoreColumns - text.size()) / 2, ' ') + std::string(text);
}

std::vector<ScoreRow> ScoreBulletin(const std::vector<PlayerRecord>& records,
                                    const std::string& today) {
  struct Ranked {
    std::size_t number;
    // Points into the caller's records, which must stay in place until the rows are built.
    const PlayerRecord* record;
  };
  std::vector<Ranked> cowboys;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (IsCowboy(records[i])) cowboys.push_back({i + 1, &records[i]});
  }
  // Equal quickness and strength leave two cowboys in file order, which is why the sort has to be
  // a stable one.
  std::stable_sort(cowboys.begin(), cowboys.end(), [](const Ranked& a, const Ranked& b) {
    if (a.record->Quickness != b.record->Quickness) {
      return a.record->Quickness > b.record->Quickness;
    }
    return a.record->Strength > b.record->Strength;
  });

  std::vector<ScoreRow> rows;
  rows.push_back({{Centred("The Fastest Guns of Dustmarrow"), 14}});
  rows.push_back({{Centred("as of " + today), 15}});
  rows.push_back({});
  rows.push_back({{"  Rank  ", 12},
                  {PadCut("Cowboy", kNameWidth), 9},
                  {" Quickness", 15},
                  {"  Power", 11},
                  {"  ", 7},
                  {"Gun", 14}});
  rows.push_back({{"  ----  " + std::string(kNameWidth, '-') + " ---------  -----  " +
                       std::string(kGunWidth, '-'),
                   9}});
  // The file never holds more than MaxPlayers cowboys; a damaged longer one is cut to the page.
  const std::size_t shown = std::min<std::size_t>(cowboys.size(), kScoreRows - 8);
  // Five rows stand above the cowboys and two below, so the 15 shown at most make a page of 22
  // rows. The closing line still counts every cowboy, shown or not.
  for (std::size_t i = 0; i < shown; ++i) {
    const PlayerRecord& r = *cowboys[i].record;
    rows.push_back(
        {{RightAligned(std::to_string(i + 1), 5) + ".  ", 12},
         {BulletinName(JoinNames(Trim(r.CowboyFirst), Trim(r.CowboyLast)), kNameWidth), 11},
         {RightAligned(std::to_string(r.Quickness), 10), 9},
         {RightAligned(std::to_string(r.Strength), 7), 10},
         {"  ", 7},
         {std::string(TrimRight(BulletinName(r.GunName, kGunWidth))), 14}});
  }
  rows.push_back({});
  if (cowboys.empty()) {
    rows.push_back(
        {{"  No cowboy rides in Dustmarrow yet: the first to come takes the lead.", 10}});
  } else {
    // Free slots are counted over all records, because the ranking has left them out.
    const std::int64_t free_slots = std::count_if(records.begin(), records.end(), IsFreeSlot);
    const std::int64_t room = RoomForNewCowboys(std::ssize(records), free_slots);
    rows.push_back({{"  " + std::to_string(cowboys.size()) +
                         (cowboys.size() == 1 ? " cowboy rides" : " cowboys ride") +
                         " in Dustmarrow; room for " + std::to_string(room) + " more.",
                     10}});
  }
  // A number wider than its column pushes the rest of its row to the right; cutting here, before
  // any rendering, keeps all three files within the page.
  CutRows(rows);
  return rows;
}

void CutRows(std::vector<ScoreRow>& rows) {
  for (ScoreRow& row : rows) {
    // No row reaches the last column, where some terminals wrap at once.
    std::size_t length = 0;
    for (ScorePiece& piece : row) {
      // After a piece of 70 bytes, one of 20 is cut to 9, and any piece after that is left empty.
      // The inner min keeps the subtraction from wrapping below zero.
      if (length + piece.text.size() > kScoreColumns - 1) {
        piece.text.resize(kScoreColumns - 1 - std::min<std::size_t>(length, kScoreColumns - 1));
      }
      length += piece.text.size();
    }
  }
}

std::string ScoresAnsi(const std::vector<ScoreRow>& rows) {
  // Resets the colours, clears the screen and moves the cursor to the top left, so the page starts
  // on an empty screen.
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  for (const ScoreRow& row : rows) {
    for (const ScorePiece& piece : row) out += Sgr(piece.colour) + piece.text;
    // Back to plain colours before each line end, so that a board's own prompt after the file
    // is not shown in the last colour.
    out += "\x1b[0m\r\n";
  }
  return out;
}

std::string ScoresPlain(const std::vector<ScoreRow>& rows) {
  std::string out;
  for (const ScoreRow& row : rows) {
    std::string line;
    for (const ScorePiece& piece : row) line += piece.text;
    // Trimming the joined line, not each piece, keeps the blanks that line up the columns.
    out += std::string(TrimRight(line)) + "\r\n";
  }
  return out;
}

std::string ScoresUtf8(const std::vector<ScoreRow>& rows) {
  std::string out;
  for (const ScoreRow& row : rows) {
    std::string line;
    for (const ScorePiece& piece : row) line += piece.text;
    // The conversion comes after the cutting because one code page 437 byte can become several
    // UTF-8 bytes.
    out += Utf8Text(TrimRight(line)) + "\n";
  }
  return out;
}

int ScoresCommand(Context& context) {
  const std::optional<std::string>& output = context.given.output;
  const std::filesystem::path directory =
      output ? std::filesystem::path(*output) : context.directory;
  std::error_code error;
  // A lookup that fails also gives false here, so a path that cannot be examined is refused before
  // the game's files are held.
  if (!std::filesystem::is_directory(directory, error)) {
    context.err << "dustadmin scores: " << directory.string()
                << " is not a directory; nothing written\n";
    return kRefused;
  }
  // The score files are not the game's: looking at the cowboys is all this needs of them.
  const std::optional<FilesHeld> held =
      HoldGameFiles(context.directory, context.clock, /*look_only=*/true);
  if (!held) return ReportBusy(context, "scores");
  const StoredFile players = ReadStored(context.directory / kPlayerFile);
  // The file's bytes are in memory by now, and the decoding below works from them alone.
  held->DoneReading();
  std::vector<PlayerRecord> records;
  for (std::int64_t n = 1; n <= players.Count(kPlayerRecordLength); ++n) {
    records.push_back(ReadPlayerRecord(players, n));
  }
  const std::vector<ScoreRow> rows = ScoreBulletin(records, DateText(context.clock.Now()));
  ReplaceOutputFile(directory / "scores.ans", ScoresAnsi(rows));
  ReplaceOutputFile(directory / "scores.asc", ScoresPlain(rows));
  ReplaceOutputFile(directory / "scores.txt", ScoresUtf8(rows));
  // An empty result selects the shorter message below, which names only the three score files.
  const std::vector<std::string> league =
      WriteLeagueBulletins(context.directory, directory, records, DateText(context.clock.Now()));
  // The directory in full: a bare "." would read "in .." and look like the parent.
  std::filesystem::path shown = std::filesystem::absolute(directory, error).lexically_normal();
  if (error) shown = directory;
  // "/srv/game/." normalises to "/srv/game/", whose file name is empty; taking the parent drops
  // the last slash. The root directory is its own parent and stays "/".
  if (shown.has_parent_path() && shown.filename().empty()) shown = shown.parent_path();
  if (league.empty()) {
    context.out << "Wrote scores.ans, scores.asc and scores.txt in " << shown.string() << ".\n";
  } else {
    context.out << "Wrote scores.ans, scores.asc, scores.txt and the league's league.ans, "
                   "league.asc, league.txt, league.html and league-fragment.html in "
                << shown.string() << ".\n";
  }
  return kDone;
}

}  // namespace dustmarrow::admin
