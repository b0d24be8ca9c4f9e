// A new season: the cowboys, the mail and the newspaper emptied, a copy of each kept first.
#include <iostream>
#include <string>

#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_records.h"

namespace dustmarrow::admin {
namespace {

bool Confirmed(Context& context) {
  context.out << "Start a new season? Every cowboy, every letter and today's newspaper go\n"
                 "(a copy is kept in backup/). Type yes to go on: "
              << std::flush;
  std::string answer;
  if (!std::getline(context.in, answer)) {
    answer.clear();
    context.out << '\n';  // no answer came: the refusal starts a line of its own
  }
  const std::string word = Upper(Trim(answer));
  return word == "YES" || word == "Y";
}

}  // namespace

int NewSeasonCommand(Context& context) {
  const bool yes = context.given.yes;
  if (!yes && !Confirmed(context)) {
    context.err << "dustadmin new-season: not confirmed; nothing written\n";
    return kRefused;
  }
  const std::optional<FilesHeld> held = HoldGameFiles(context.directory, context.clock);
  if (!held) return ReportBusy(context, "new-season");

  std::vector<StoredFile> files = {ReadStored(context.directory / kPlayerFile),
                                   ReadStored(context.directory / kMailFile),
                                   ReadStored(NewsFileForReading(context.directory))};
  // The nightly run's scratch files go too: a copy half made by an interrupted run holds the
  // old season's records, and the backup is the only place they should remain.
  for (const std::string_view scratch : kScratchFiles) {
    files.push_back(ReadStored(context.directory / scratch));
  }
  std::erase_if(files, [](const StoredFile& file) { return !file.exists; });
  if (files.empty()) {
    context.out << "Nothing to empty: the game has no cowboys, letters or newspaper yet.\n";
    return kDone;
  }
  // Every copy is on disk before the first file is emptied.
  std::vector<const StoredFile*> copies;
  for (const StoredFile& file : files) copies.push_back(&file);
  const std::filesystem::path backup = BackUp(copies, context.directory, context.clock);
  for (const StoredFile& file : files) {
    if (!file.bytes.empty()) ReplaceFile(file.path, "");
  }
  context.out << "A new season begins: ";
  for (std::size_t i = 0; i < files.size(); ++i) {
    context.out << (i == 0 ? "" : ", ") << files[i].path.filename().string();
  }
  context.out << " emptied; the old ones are in "
              << backup.lexically_relative(context.directory).string() << ".\n";
  return kDone;
}

}  // namespace dustmarrow::admin
