#include "maint/packing.h"

#include <algorithm>
#include <limits>

#include "common/player.h"
#include "common/text.h"
#include "maint/age.h"
#include "maint/record_stream.h"
#include "maint/scratch.h"

namespace dustmarrow::maint {
namespace {

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::int32_t Held32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool IsFreeForPacking(std::string_view stored) {
  for (const auto line : {&MailRecord::Line1, &MailRecord::Line2, &MailRecord::Line3,
                          &MailRecord::Line4, &MailRecord::Line5}) {
    if (Trim(MailField(stored, line)) != FreeMark) return false;
  }
  return TrimRight(MailField(stored, &MailRecord::FromFirst)) == FreeMark &&
         TrimRight(MailField(stored, &MailRecord::FromLast)) == FreeMark;
}

std::int32_t BankAfterInterest(std::int32_t bank) {
  // floor(Bank x 0.05) is floor(Bank / 20) exactly, with no single-precision rounding on the way.
  return Held32(bank + FloorDivide(bank, 20));
}

std::int32_t StrengthAfterRest(std::int32_t strength) {
  return Held32(strength + FloorDivide(strength, 10) + 1);
}

void PackMailFile(RecordFile& mail, RecordFile& scratch, const CivilTime& today, Console& console) {
  console.Line(11, "                     Packing Message Database");
  console.Line();
  console.Line(14, "                     Checking for old Messages");
  console.Line();
  if (mail.Count() == 0) {
    mail.Close();
    scratch.Close();
    return;
  }

  // The age pass and the compaction in one: an old letter is freed and so dropped like any free
  // record, and every other record is copied as it stands.
  PackInto(mail, scratch, [&] {
    RecordReader reader(mail);
    RecordWriter kept(scratch);
    std::string_view bytes;
    while (reader.Next(bytes)) {
      if (IsPastExpiry(MailField(bytes, &MailRecord::SentOn), today) || IsFreeForPacking(bytes)) {
        continue;
      }
      kept.Add(bytes);
    }
    kept.Flush();
  });
}

void PackPlayerFile(RecordFile& players, RecordFile& scratch, const CivilTime& today,
                    Console& console) {
  console.Line(10, "                       Packing Player Database");
  console.Line();
  console.Line(11, "          Checking for players who haven't logged on in 14 days");
  console.Line();
  if (players.Count() == 0) {
    players.Close();
    scratch.Close();
    return;
  }

  PackInto(players, scratch, [&] {
    RecordReader reader(players);
    RecordWriter kept(scratch);
    std::string_view bytes;
    while (reader.Next(bytes)) {
      PlayerRecord cowboy = DecodePlayer(bytes);
      if (IsPastExpiry(cowboy.LastOn, today)) {
        console.Colour(10);
        console.Text("            Deleting ");
        console.Line(15, JoinNames(cowboy.CowboyFirst, cowboy.CowboyLast));
        continue;  // freed, and a free record is not kept
      }
      if (IsCowboy(cowboy)) {
        cowboy.Bank = BankAfterInterest(cowboy.Bank);
        cowboy.Strength = StrengthAfterRest(cowboy.Strength);
        kept.Add(EncodePlayer(cowboy));
      } else if (!IsFreeSlot(cowboy)) {
        kept.Add(bytes);  // half a free mark: neither a cowboy nor free, kept untouched
      }
    }
    kept.Flush();
  });
}

}  // namespace dustmarrow::maint
