// A mess.dat record as any bytes: what the door and the nightly run decode from the mail file.
//
// Beyond not crashing: a whole record encodes back to the same bytes (a short one to them padded
// with zeros), and every field read where it lies, as a pass over the file reads it, is the field
// the decoder gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/mail.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const MailRecord record = DecodeMail(bytes);

  std::string whole(bytes.substr(0, kMailRecordLength));
  whole.resize(kMailRecordLength, '\0');
  Require(EncodeMail(record) == whole, "a decoded letter encodes to its own bytes");

  std::string MailRecord::*const kFields[] = {
      &MailRecord::SentOn,       &MailRecord::FromFirst,  &MailRecord::FromLast,
      &MailRecord::ToUserFirst,  &MailRecord::ToUserLast, &MailRecord::ToCowboyFirst,
      &MailRecord::ToCowboyLast, &MailRecord::Line1,      &MailRecord::Line2,
      &MailRecord::Line3,        &MailRecord::Line4,      &MailRecord::Line5,
  };
  for (std::string MailRecord::*field : kFields) {
    Require(MailField(whole, field) == record.*field, "a field read in place is the decoded one");
  }
  return 0;
}
