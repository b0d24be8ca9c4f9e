#include "game/info.h"

#include "common/numbers.h"
#include "common/text.h"

namespace dustmarrow {

void ListCowboys(Visit& v) {
  v.ClearScreen();
  v.Send("#    ", 12);
  v.Send(" Name ", 9);
  v.Send("           Quickness ", 15);
  v.Send("   Power", 11);
  v.SendLine();
  v.SendLine();
  const std::int64_t count = v.Players->PlayerCount();
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord record = v.Players->ReadPlayer(n);
    if (!IsCowboy(record)) continue;
    std::string name = std::string(Trim(record.CowboyFirst)) + " " +
                       std::string(Trim(record.CowboyLast));
    // A name too long for its column is shown whole, with one blank before the next column.
    name = name.size() < 19 ? PadRight(name, 19) : name + " ";
    v.Send(PadRight(PlainNumberText(static_cast<double>(n)), 6), 12);
    v.Send(name, 11);
    v.Send(PadRight(PlainNumberText(record.Quickness), 11), 9);
    v.Send(PlainNumberText(record.Strength), 10);
    v.SendLine();
  }
  v.SendLine();
  v.PressEnter();
}

}  // namespace dustmarrow
