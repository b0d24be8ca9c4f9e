#include "game/info.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "common/text_file.h"
#include "door/colours.h"

namespace dustmarrow {
namespace {

// The label only views its text, which must outlive the call; the value owns its string, so a
// freshly built one can be passed in.
struct StatLine {
  std::string_view label;
  std::string value;
};

void ShowStatLines(Visit& v, std::initializer_list<StatLine> lines, int value_colour) {
  for (const StatLine& line : lines) {
    v.Send(line.label, kBrightRed);
    v.Send(line.value, value_colour);
    v.SendLine();
  }
}

// Other Cowboy Info shows these fields and carries them on in `Opponent`; the others of
// `Opponent` stay as they were.
void CopyShownFields(const WorkingPlayer& from, WorkingPlayer& to) {
  to.CowboyFirst = from.CowboyFirst;
  to.CowboyLast = from.CowboyLast;
  to.Gold = from.Gold;
  to.Quickness = from.Quickness;
  to.GunName = from.GunName;
  to.Strength = from.Strength;
  to.GunStrength = from.GunStrength;
  // Carried along with the rest although the screen does not show it.
  to.Bank = from.Bank;
}

// Waits for Enter because the caller's loop clears the screen next, which would wipe the message
// unread.
void Refuse(Visit& v, std::string_view message, int colour) {
  v.BlankLines(2);
  v.Send(message, colour);
  v.SendLine();
  v.Line();
  v.PressEnter();
}

}  // namespace

void ShowStats(Visit& v) {
  const WorkingPlayer& p = v.CurrentPlayer;
  v.ClearScreen();
  v.Line();
  v.Send("                      Your Stats ", kBrightWhite);
  v.SendLine();
  v.Line();
  ShowStatLines(v,
                {
                    {"                  Cowboy Name.......: ",
                     std::string(Trim(p.CowboyFirst)) + " " + std::string(Trim(p.CowboyLast))},
                    {"                  Gold..............:", AmountText(p.Gold)},
                    {"                  Gold in Bank......:", AmountText(p.Bank)},
                    {"                  Quickness.........:", AmountText(p.Quickness)},
                    {"                  Gun...............: ", p.GunName},
                    {"                  Gun Strength......:", AmountText(p.GunStrength)},
                    {"                  Strength Left.....:", AmountText(p.Strength)},
                },
                kBrightGreen);
  v.Line();
  v.Send("                       [RETURN] ", kBrightBlue);
  v.ReadLine();
}

void ListCowboys(Visit& v) {
  const std::int64_t count = v.Players->PlayerCount();
  struct Row {
    std::int64_t number;
    std::string name;
    std::int32_t quickness;
    std::int32_t strength;
  };
  std::vector<Row> rows;
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord record = v.Players->ReadPlayer(n);
    if (!IsCowboy(record)) continue;
    rows.push_back(
        {n, std::string(Trim(record.CowboyFirst)) + " " + std::string(Trim(record.CowboyLast)),
         record.Quickness, record.Strength});
  }
  // The name column is 19 wide. A longer name widens it for every row, to the longest name and one
  // blank, so that each name stays whole on its row and the columns after it stay straight; the
  // heading's Quickness moves with its column. One that fills 19 exactly leaves the next column
  // where it stands.
  std::size_t width = 19;
  for (const Row& row : rows) {
    if (row.name.size() > 19) width = std::max(width, row.name.size() + 1);
  }
  v.ClearScreen();
  v.Send("#    ", kBrightRed);
  v.Send(" Name ", kBrightBlue);
  v.Send(std::string(width - 19, ' ') + "           Quickness ", kBrightWhite);
  v.Send("   Power", kBrightCyan);
  v.SendLine();
  v.SendLine();
  for (const Row& row : rows) {
    v.Send(PadRight(PlainNumberText(static_cast<double>(row.number)), 6), kBrightRed);
    v.Send(PadRight(row.name, width), kBrightCyan);
    v.Send(PadRight(PlainNumberText(row.quickness), 11), kBrightBlue);
    v.Send(PlainNumberText(row.strength), kBrightGreen);
    v.SendLine();
  }
  v.SendLine();
  v.PressEnter();
}

void OtherCowboyInfo(Visit& v) {
  for (;;) {
    v.ClearScreen();
    v.Send("                  Other Cowboy Info", kBrightMagenta);
    v.SendLine();
    v.Line();
    v.Send(" Cowboy Number -=> ", kBrightRed);
    const std::string& answer = v.Answer(kBrightCyan);
    if (answer.empty()) return;
    // Kept as a double: a number of any size is only ever compared with the record count.
    const double n = TypedWhole(answer);
    if (!(n >= 1 && n <= static_cast<double>(v.Players->PlayerCount()))) {
      Refuse(v, " That Player Doesn't Exist ", kBrightBlue);
      continue;
    }
    const auto number = static_cast<std::int64_t>(n);
    if (number == v.CurrentRecord) {
      // The caller's own cowboy as he stands now, with this visit's gains not yet saved.
      CopyShownFields(v.CurrentPlayer, v.Opponent);
    } else {
      const PlayerRecord record = v.Players->ReadPlayer(number);
      if (!IsCowboy(record)) {
        Refuse(v, " That Player Doesn't Exist!! ", kBrightRed);
        continue;
      }
      CopyShownFields(ToWorking(record), v.Opponent);
    }

    const WorkingPlayer& o = v.Opponent;
    v.ClearScreen();
    v.Send("              Other Cowboy Info! ", kBrightWhite);
    v.SendLine();
    v.Line();
    ShowStatLines(v,
                  {
                      {"              Name.............: ", JoinNames(o.CowboyFirst, o.CowboyLast)},
                      {"              Gold.............:", AmountText(o.Gold)},
                      {"              Quickness........:", AmountText(o.Quickness)},
                      {"              Gun..............: ", std::string(Trim(o.GunName))},
                      {"              Strength Left....:", AmountText(o.Strength)},
                      {"              Gun Strength.....:", AmountText(o.GunStrength)},
                  },
                  kBrightCyan);
    v.Line(" ");
    v.Send(" View another Cowboy [y/n] ", kYellow);
    v.ReadLine();
    if (v.Choice() == "Y") continue;
    v.SendLine();
    v.PressEnter();
    return;
  }
}

void ShowInstructions(Visit& v) {
  v.ClearScreen();
  v.Line();
  {
    // The inner block ends the reader's life before the wait for Enter, however long the caller
    // takes.
    TextReader instructions(v.InstallFile("DUSTM.TXT"));
    std::string line;
    while (instructions.ReadLine(line)) v.Line(line);
  }
  v.Line();
  v.PressEnter();
}

}  // namespace dustmarrow
