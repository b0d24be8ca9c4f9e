// The records of the player and mail files as the commands see them: decoded through the game's
// own record code, written back one record at a time over the file's other bytes, and turned
// into JSON under the record's field names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/mail.h"
#include "common/player.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"

namespace dustmarrow::admin {

PlayerRecord ReadPlayerRecord(const StoredFile& players, std::int64_t n);
MailRecord ReadMailRecord(const StoredFile& mail, std::int64_t n);

// Replaces record n in the file's bytes and writes the file through ReplaceFile. Every other
// byte stays as it was, a damaged short last record included.
void WriteRecordBytes(StoredFile& file, std::int64_t n, std::size_t record_length,
                      std::string_view record);
void WritePlayerRecord(StoredFile& players, std::int64_t n, const PlayerRecord& record);

// Text fields without the blanks that pad them, as UTF-8 (control bytes kept, for the JSON
// library to escape); numbers as numbers.
nlohmann::ordered_json PlayerJson(std::int64_t n, const PlayerRecord& record);
nlohmann::ordered_json MailJson(std::int64_t n, const MailRecord& record);

// A date as the programs write it, mm-dd-yyyy, and one the calendar has.
bool IsDateText(std::string_view text);

// How many new cowboys may still enrol in a file of `records` records, `free_slots` of them free:
// enrolment fills the free slots first and then appends, and refuses every newcomer once the file
// holds MaxPlayers records, free slots or not.
std::int64_t RoomForNewCowboys(std::int64_t records, std::int64_t free_slots);

// The refusal when HoldGameFiles could not have the files.
int ReportBusy(Context& context, std::string_view command);

}  // namespace dustmarrow::admin
