// The two packing stages of the night. Packing the mail file drops the letters that have waited
// past their expiry date; packing the player file removes the cowboys who stayed away past theirs
// and gives every other cowboy the night's bank interest and strength. Both then leave the file
// without its free records, in the order the records had, so the cowboys behind a removed one
// move up a number.
//
// Each stage reads its file once, record by record, writes the records it keeps to its scratch
// file and puts the scratch in the place of the file (see scratch.h): the file itself is never
// written in place, so a stage that fails or is killed half way leaves it exactly as it was (a
// failure removes the half-filled scratch as well). A file with no record is left as it is, and
// so is its empty scratch file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/clock.h"
#include "common/mail.h"
#include "common/record_file.h"
#include "maint/console.h"

namespace dustmarrow::maint {

// Free as the packing sees it: the five text lines, trimmed, all read "@", and the sender too, as
// the door sees it. A letter whose writer typed "@" on every line is still a letter and is kept.
// Looks at the record as stored (540 bytes).
bool IsFreeForPacking(std::string_view stored);

// Bank + floor(Bank x 0.05) and Strength + floor(Strength / 10) + 1: floors round towards minus
// infinity, so a debt grows by its interest as well; both are held at the 32-bit limits.
std::int32_t BankAfterInterest(std::int32_t bank);
std::int32_t StrengthAfterRest(std::int32_t strength);

void PackMailFile(RecordFile& mail, RecordFile& scratch, const CivilTime& today, Console& console);
void PackPlayerFile(RecordFile& players, RecordFile& scratch, const CivilTime& today,
                    Console& console);

}  // namespace dustmarrow::maint
