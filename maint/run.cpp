#include "maint/run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/league_files.h"
#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/record_file.h"
#include "maint/indian_attacks.h"
#include "maint/packing.h"
#include "maint/scratch.h"

namespace dustmarrow::maint {
namespace {

// The run changes only files of its own directory: a data file that is a link to elsewhere, a
// pipe or a device is refused (OpenGameFile), so that nobody who can write the directory can make
// the run write any other file or wait for ever. A file it creates belongs to the directory's
// owner, the door's user, where the system allows it (SettleNewFile).
File OpenDataFile(const std::filesystem::path& path, int flags) {
  return OpenGameFile(path, flags | O_CREAT);
}

// The newspaper, opened for appending (which creates it) only to be emptied: a paper with lines
// in it is deleted, and the door starts the next one with its first line.
class Newspaper {
 public:
  explicit Newspaper(const std::filesystem::path& path)
      : file_(OpenDataFile(path, O_WRONLY | O_APPEND)) {}

  // In a league the day's paper is kept as yesterday's (league-news.txt) for the export that
  // follows the run to send its news; elsewhere it goes, as it always has.
  void StartFresh() {
    if (file_.Length() == 0) return;
    file_.Close();
    const std::filesystem::path directory = file_.Path().parent_path();
    if (InLeague(directory.empty() ? std::filesystem::path(".") : directory)) {
      std::filesystem::rename(file_.Path(), file_.Path().parent_path() / kLeagueNewsFile);
      return;
    }
    RemoveFile(file_.Path());
  }

 private:
  File file_;
};

}  // namespace

void RunMaintenance(const std::filesystem::path& directory, Clock& clock, RandomSource& random,
                    Console& console) {
  // One date for the whole run, even one that goes past midnight.
  const CivilTime today = clock.Now();
  const std::string today_text = DateText(today);

  const auto in_directory = [&](std::string_view name) { return directory / std::string(name); };
  PlayerFile players(
      RecordFile(OpenDataFile(in_directory(kPlayerFile), O_RDWR), kPlayerRecordLength));
  RecordFile mail(OpenDataFile(in_directory(kMailFile), O_RDWR), kMailRecordLength);
  Newspaper news(in_directory(kNewsFile));
  // A scratch file found here was never put in place, and never will be: beside a whole file it
  // is a copy half made, and beside a missing or empty one it is what is left of a file the
  // sysop removed on purpose, which must not come back.
  std::vector<std::string_view> removed;
  for (const std::string_view name : {kPlayerScratchFile, kMailScratchFile}) {
    if (RemoveLeftoverScratch(in_directory(name))) removed.push_back(name);
  }
  RecordFile player_scratch = CreateScratch(in_directory(kPlayerScratchFile), kPlayerRecordLength);
  RecordFile mail_scratch = CreateScratch(in_directory(kMailScratchFile), kMailRecordLength);

  console.ClearScreen();
  console.Line();
  news.StartFresh();

  console.Line();
  console.Line(14, "                   Dustmarrow Maint Program");
  console.Line(15, "");
  for (const std::string_view name : removed) {
    console.Line(12,
                 "          Removed " + std::string(name) + ", left over from an interrupted run");
  }

  IndianAttacks(players, mail, today_text, random, console);
  PackMailFile(mail, mail_scratch, today, console);
  PackPlayerFile(players.File(), player_scratch, today, console);

  console.Line(9, "                Dustmarrow maintenance now complete......");
  console.Line();
  console.Finish();
}

}  // namespace dustmarrow::maint
