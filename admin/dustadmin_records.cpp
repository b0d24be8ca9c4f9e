/*
 * Reads single records out of a stored file's bytes, writes changed ones back and shapes them for
 * JSON, beside the date, capacity and busy answers the commands share. Records are numbered from
 * 1. Reading decodes bytes already in memory, and a write updates both the disk and those bytes,
 * so a later call on the same StoredFile builds on the earlier change.
 */
#include "admin/dustadmin_records.h"

#include <iostream>

#include "common/clock.h"
#include "common/text.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

std::string JsonText(std::string_view field) {
  return Utf8Text(TrimRight(field));
}

// Gives -1 at the first character that is not a digit, so "07" is 7 and "0x" is -1. The caller
// makes sure the text reaches offset + width, as IsDateText does with its size test.
int Digits(std::string_view text, std::size_t offset, std::size_t width) {
  int value = 0;
  for (std::size_t i = offset; i < offset + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

PlayerRecord ReadPlayerRecord(const StoredFile& players, std::int64_t n) {
  return DecodePlayer(players.Record(n, kPlayerRecordLength));
}

MailRecord ReadMailRecord(const StoredFile& mail, std::int64_t n) {
  return DecodeMail(mail.Record(n, kMailRecordLength));
}

void WriteRecordBytes(StoredFile& file, std::int64_t n, std::size_t record_length,
                      std::string_view record) {
  // A copy is edited, so that file.bytes keeps the old contents if ReplaceFile throws.
  std::string bytes = file.bytes;
  // Record 1 starts at byte 0 and record 3 at twice the record length; n must be at least 1.
  const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length;
  // A file ending before or inside record n is filled with zero bytes up to that record's end.
  if (bytes.size() < offset + record_length) bytes.resize(offset + record_length, '\0');
  // The record must be exactly record_length bytes long, or every record after it would shift.
  bytes.replace(offset, record_length, record);
  ReplaceFile(file.path, bytes);
  file.bytes = std::move(bytes);
  file.exists = true;
}

void WritePlayerRecord(StoredFile& players, std::int64_t n, const PlayerRecord& record) {
  WriteRecordBytes(players, n, kPlayerRecordLength, EncodePlayer(record));
}

// FreeSlot is worked out from the record, not stored in it; ordered_json keeps the keys in the
// order given here.
nlohmann::ordered_json PlayerJson(std::int64_t n, const PlayerRecord& r) {
  return {
      {"Number", n},
      {"FreeSlot", IsFreeSlot(r)},
      {"LastOn", JsonText(r.LastOn)},
      {"UserFirst", JsonText(r.UserFirst)},
      {"UserLast", JsonText(r.UserLast)},
      {"CowboyFirst", JsonText(r.CowboyFirst)},
      {"CowboyLast", JsonText(r.CowboyLast)},
      {"IndiansHired", r.IndiansHired},
      {"Gold", r.Gold},
      {"Quickness", r.Quickness},
      {"GunName", JsonText(r.GunName)},
      {"Strength", r.Strength},
      {"GunStrength", r.GunStrength},
      {"Bank", r.Bank},
  };
}

nlohmann::ordered_json MailJson(std::int64_t n, const MailRecord& r) {
  return {
      {"Number", n},
      {"Free", IsFreeMail(r)},
      {"SentOn", JsonText(r.SentOn)},
      {"FromFirst", JsonText(r.FromFirst)},
      {"FromLast", JsonText(r.FromLast)},
      {"ToUserFirst", JsonText(r.ToUserFirst)},
      {"ToUserLast", JsonText(r.ToUserLast)},
      {"ToCowboyFirst", JsonText(r.ToCowboyFirst)},
      {"ToCowboyLast", JsonText(r.ToCowboyLast)},
      {"Line1", JsonText(r.Line1)},
      {"Line2", JsonText(r.Line2)},
      {"Line3", JsonText(r.Line3)},
      {"Line4", JsonText(r.Line4)},
      {"Line5", JsonText(r.Line5)},
  };
}

bool IsDateText(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  const int month = Digits(text, 0, 2);
  const int day = Digits(text, 3, 2);
  const int year = Digits(text, 6, 4);
  if (month < 1 || month > 12 || day < 1 || year < 0) return false;
  // A day past the month's end carries into the next month.
  const int next_month = month == 12 ? 1 : month + 1;
  const int next_year = month == 12 ? year + 1 : year;
  // 02-29-2023 falls on the same day as 03-01-2023 and is refused; 02-29-2024 comes before
  // 03-01-2024 and passes.
  return DaysFromCivil(year, month, day) < DaysFromCivil(next_year, next_month, 1);
}

std::int64_t RoomForNewCowboys(std::int64_t records, std::int64_t free_slots) {
  // Three records short of the limit with 2 free slots gives 5; at the limit the free slots count
  // for nothing.
  if (records >= MaxPlayers) return 0;
  return free_slots + (MaxPlayers - records);
}

int ReportBusy(Context& context, std::string_view command) {
  context.err << "dustadmin " << command
              << ": a visit to the door or the nightly run is using the game's files; nothing "
                 "written. Try again later.\n";
  return kBusy;
}

}  // namespace dustmarrow::admin
