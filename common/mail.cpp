/*
 * Packs letters into fixed-width records and back, and finds where the next letter goes. One table
 * of fields drives encoding, decoding, single-field reads and blanking, so these cannot disagree
 * about the layout. The slot search decodes records in order until one carries the free mark.
 */
#include "common/mail.h"

#include "common/bytes.h"
#include "common/player.h"
#include "common/text.h"

namespace dustmarrow {
namespace {

struct Field {
  std::string MailRecord::*member;
  std::size_t offset;
  std::size_t width;
};

// The fields lie end to end, each offset being the previous offset plus its width; the last ends
// at 460 + 80 = 540, the record length.
constexpr Field kFields[] = {
    {&MailRecord::SentOn, 0, 10},         {&MailRecord::FromFirst, 10, 25},
    {&MailRecord::FromLast, 35, 25},      {&MailRecord::ToUserFirst, 60, 15},
    {&MailRecord::ToUserLast, 75, 15},    {&MailRecord::ToCowboyFirst, 90, 25},
    {&MailRecord::ToCowboyLast, 115, 25}, {&MailRecord::Line1, 140, 80},
    {&MailRecord::Line2, 220, 80},        {&MailRecord::Line3, 300, 80},
    {&MailRecord::Line4, 380, 80},        {&MailRecord::Line5, 460, 80},
};

}  // namespace

std::string EncodeMail(const MailRecord& record) {
  std::string b(kMailRecordLength, ' ');
  for (const Field& field : kFields) {
    bytes::PutText(b, field.offset, field.width, record.*field.member);
  }
  return b;
}

MailRecord DecodeMail(std::string_view input) {
  std::string b(input.substr(0, kMailRecordLength));
  b.resize(kMailRecordLength, '\0');
  MailRecord record;
  for (const Field& field : kFields) {
    record.*field.member = bytes::GetText(b, field.offset, field.width);
  }
  return record;
}

// The result is a view into the caller's bytes, so it must not outlive them.
std::string_view MailField(std::string_view bytes, std::string MailRecord::*member) {
  for (const Field& field : kFields) {
    if (field.member == member) return bytes.substr(field.offset, field.width);
  }
  return {};
}

bool IsFreeMail(const MailRecord& record) {
  return TrimRight(record.FromFirst) == FreeMark && TrimRight(record.FromLast) == FreeMark;
}

MailRecord FreedMail() {
  MailRecord record;
  for (const Field& field : kFields) record.*field.member = std::string(FreeMark);
  return record;
}

// The slot is found, not reserved. An empty file gives {1, false}; three records in use give {4,
// false}.
MailSlot FindMailSlot(const RecordFile& mail) {
  const std::int64_t count = mail.Count();
  for (std::int64_t i = 1; i <= count; ++i) {
    if (IsFreeMail(DecodeMail(mail.Read(i)))) return {i, true};
  }
  return {count + 1, false};
}

}  // namespace dustmarrow
