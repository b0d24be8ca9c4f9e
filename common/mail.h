// The mail file `mess.dat`: 540-byte MailRecords holding the cowboys' letters and the game's
// notices until the addressee logs on. The door never removes a record: a delivered letter is
// blanked into a free record and reused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/record_file.h"

namespace dustmarrow {

inline constexpr std::string_view kMailFile = "mess.dat";
inline constexpr std::size_t kMailRecordLength = 540;

struct MailRecord {
  std::string SentOn;         // offset 0, 10 bytes, mm-dd-yyyy
  std::string FromFirst;      // 10, 25
  std::string FromLast;       // 35, 25
  std::string ToUserFirst;    // 60, 15: the addressee's first name on the board
  std::string ToUserLast;     // 75, 15
  std::string ToCowboyFirst;  // 90, 25
  std::string ToCowboyLast;   // 115, 25
  std::string Line1;          // 140, 80
  std::string Line2;          // 220, 80
  std::string Line3;          // 300, 80
  std::string Line4;          // 380, 80
  std::string Line5;          // 460, 80
};

std::string EncodeMail(const MailRecord& record);
// Decodes 540 bytes; a shorter input reads as if padded with zero bytes.
MailRecord DecodeMail(std::string_view bytes);

// One field of a stored record, read where it lies, without decoding the rest: what a pass over a
// long file uses to look at a record. `bytes` must be a whole record.
std::string_view MailField(std::string_view bytes, std::string MailRecord::*field);

// Free for the door: FromFirst and FromLast, trailing blanks removed, both read "@".
bool IsFreeMail(const MailRecord& record);
// A delivered or expired letter: "@" in all twelve fields.
MailRecord FreedMail();

struct MailSlot {
  std::int64_t number = 1;
  bool reused = false;  // a free record was found (rather than the file empty or appended to)
};

// The record for the next new letter: the first free record, else the one after the last.
MailSlot FindMailSlot(const RecordFile& mail);

}  // namespace dustmarrow
