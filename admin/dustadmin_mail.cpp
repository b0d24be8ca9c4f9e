// The letters and notices of mess.dat: list them, free one, or empty the file.
#include <iostream>

#include "common/mail.h"
#include "common/options.h"
#include "common/text.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_records.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

// Trims the right end only, so leading blanks of the field stay; FirstLine trims both ends.
std::string Shown(std::string_view field) {
  return ShownText(TrimRight(field));
}

// The first line that holds anything: a notice of the game often leaves its first line blank.
std::string FirstLine(const MailRecord& letter) {
  for (const std::string* line :
       {&letter.Line1, &letter.Line2, &letter.Line3, &letter.Line4, &letter.Line5}) {
    if (!Trim(*line).empty()) return ShownText(Trim(*line));
  }
  return "";
}

std::string Name(std::string_view first, std::string_view last) {
  return ShownText(Trim(JoinNames(first, last)));
}

std::string Addressee(const MailRecord& letter) {
  return Name(letter.ToCowboyFirst, letter.ToCowboyLast) + " (" +
         Name(letter.ToUserFirst, letter.ToUserLast) + ")";
}

// Everything is read into memory first and the write byte given back before any output. The shared
// hold on the game lasts until the return.
int ListMail(Context& context, bool json) {
  const std::optional<FilesHeld> held =
      HoldGameFiles(context.directory, context.clock, /*look_only=*/true);
  if (!held) return ReportBusy(context, "mail");
  const StoredFile mail = ReadStored(context.directory / kMailFile);
  const std::int64_t count = mail.Count(kMailRecordLength);
  held->DoneReading();
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The JSON list takes in free records as well, so its entries match the record numbers one for
    // one; the table below leaves them out.
    for (std::int64_t n = 1; n <= count; ++n) list.push_back(MailJson(n, ReadMailRecord(mail, n)));
    context.out << list.dump(2) << '\n';
    return kDone;
  }
  std::vector<std::vector<std::string>> rows = {{"#", "To", "From", "Date", "First line"}};
  std::int64_t free_records = 0;
  for (std::int64_t n = 1; n <= count; ++n) {
    const MailRecord letter = ReadMailRecord(mail, n);
    // Skipped records still use up their number, so "#" is the position in the file, the number
    // RemoveLetter takes. With record 2 of 3 free, the table shows 1 and 3 and the summary counts
    // 2 letters and 1 free record.
    if (IsFreeMail(letter)) {
      ++free_records;
      continue;
    }
    rows.push_back({std::to_string(n), Addressee(letter), Name(letter.FromFirst, letter.FromLast),
                    Shown(letter.SentOn), FirstLine(letter)});
  }
  const std::int64_t letters = count - free_records;
  // With no letters the table is left out, heading too, and only the summary "0 letters waiting"
  // is printed.
  if (letters > 0) context.out << FormatTable(rows, {true}) << '\n';
  context.out << letters << (letters == 1 ? " letter" : " letters") << " waiting";
  if (free_records > 0) {
    context.out << "; " << free_records << " free " << (free_records == 1 ? "record" : "records")
                << " for the nightly run to pack";
  }
  context.out << ".\n";
  return kDone;
}

int RemoveLetter(Context& context, std::string_view typed) {
  const std::optional<std::int64_t> number = RecordNumberArgument(typed);
  if (!number) {
    std::string message(1, '\'');
    message.append(typed).append("' is not a letter's number");
    return UsageError(context, "mail", message);
  }
  // Held exclusively from the read to the write, so the record checked below is still the same
  // letter when it is overwritten. The typed number was checked first, so a mistyped one is
  // refused without waiting for the lock.
  const std::optional<FilesHeld> held = HoldGameFiles(context.directory, context.clock);
  if (!held) return ReportBusy(context, "mail");
  StoredFile mail = ReadStored(context.directory / kMailFile);
  const std::int64_t count = mail.Count(kMailRecordLength);
  // A missing mess.dat reads as empty and counts 0 records, so letter 1 is refused here too and no
  // file is made.
  if (*number > count) {
    context.err << "dustadmin mail: there is no letter " << *number << ": mess.dat holds " << count
                << (count == 1 ? " record" : " records") << "; nothing written\n";
    return kRefused;
  }
  const MailRecord letter = ReadMailRecord(mail, *number);
  if (IsFreeMail(letter)) {
    context.err << "dustadmin mail: record " << *number << " is free already; nothing written\n";
    return kRefused;
  }
  // Freed as delivering it frees it: the record stays, for a new letter or the nightly packing.
  WriteRecordBytes(mail, *number, kMailRecordLength, EncodeMail(FreedMail()));
  // `letter` was decoded before the record was overwritten, so the addressee can still be named.
  context.out << "Removed letter " << *number << " to " << Addressee(letter) << ".\n";
  return kDone;
}

int PurgeMail(Context& context) {
  const std::optional<FilesHeld> held = HoldGameFiles(context.directory, context.clock);
  if (!held) return ReportBusy(context, "mail");
  const StoredFile mail = ReadStored(context.directory / kMailFile);
  // Returns before the write, so a missing mess.dat is not created by a purge.
  if (!mail.exists || mail.bytes.empty()) {
    context.out << "No letters: mess.dat is empty.\n";
    return kDone;
  }
  // The file is cut to nothing rather than deleted: it stays in place at length zero, free records
  // gone along with the letters.
  ReplaceFile(mail.path, "");
  context.out << "Removed every letter: mess.dat is empty.\n";
  return kDone;
}

}  // namespace

int MailCommand(Context& context) {
  const bool json = context.given.json;
  const bool purge = context.given.purge;
  const std::optional<std::string>& remove = context.given.remove;
  if (!context.given.positional.empty()) {
    return UsageError(context, "mail",
                      "'" + ShownArgument(context.given.positional.front()) + "' is not an option");
  }
  // Each option given adds 1, so --json with --purge makes 2 and is refused. This and the check
  // for stray arguments come before any lock is taken or file read.
  if (static_cast<int>(json) + static_cast<int>(purge) + static_cast<int>(remove.has_value()) > 1) {
    return UsageError(context, "mail", "--json, --remove and --purge go one at a time");
  }
  // An engaged `remove` is enough, even with empty text, which RemoveLetter then has to judge.
  // With neither --remove nor --purge the command only lists, so changing the file has to be asked
  // for by name.
  if (remove) return RemoveLetter(context, *remove);
  if (purge) return PurgeMail(context);
  return ListMail(context, json);
}

}  // namespace dustmarrow::admin
