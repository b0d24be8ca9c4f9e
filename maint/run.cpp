#include "maint/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "common/errors.h"
#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/record_file.h"
#include "maint/indian_attacks.h"
#include "maint/packing.h"
#include "maint/scratch.h"

namespace dustmarrow::maint {
namespace {

// The newspaper, opened for appending (which creates it) only to be emptied: a paper with lines
// in it is deleted, and the door starts the next one with its first line.
class Newspaper {
 public:
  explicit Newspaper(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) ThrowFileError("open", path_.string());
  }
  ~Newspaper() {
    if (fd_ >= 0) ::close(fd_);
  }
  Newspaper(const Newspaper&) = delete;
  Newspaper& operator=(const Newspaper&) = delete;

  void StartFresh() {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) ThrowFileError("stat", path_.string());
    if (status.st_size == 0) return;
    ::close(std::exchange(fd_, -1));
    if (::unlink(path_.c_str()) != 0) ThrowFileError("delete", path_.string());
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace

void RunMaintenance(const std::filesystem::path& directory, Clock& clock, RandomSource& random,
                    Console& console) {
  // One date for the whole run, even one that goes past midnight.
  const CivilTime today = clock.Now();
  const std::string today_text = DateText(today);

  const auto in_directory = [&](std::string_view name) { return directory / std::string(name); };
  // Before the attacks write to either file: a packed copy that an interrupted run left behind
  // must be in place first, or tonight's notices would make the empty mail file look whole.
  RecoverScratch(in_directory(kPlayerFile), in_directory(kPlayerScratchFile));
  RecoverScratch(in_directory(kMailFile), in_directory(kMailScratchFile));

  PlayerFile players(in_directory(kPlayerFile));
  RecordFile mail(in_directory(kMailFile), kMailRecordLength);
  RecordFile player_scratch(in_directory(kPlayerScratchFile), kPlayerRecordLength);
  RecordFile mail_scratch(in_directory(kMailScratchFile), kMailRecordLength);
  Newspaper news(in_directory(kNewsFile));

  console.ClearScreen();
  console.Line();
  news.StartFresh();

  console.Line();
  console.Line(14, "                   Dustmarrow Maint Program");
  console.Line(15, "");

  IndianAttacks(players, mail, today_text, random, console);
  PackMailFile(mail, mail_scratch, today, console);
  PackPlayerFile(players.File(), player_scratch, today, console);

  console.Line(9, "                Dustmarrow maintenance now complete......");
  console.Line();
  console.Finish();
}

}  // namespace dustmarrow::maint
