// The challenge: the checks that keep an unarmed or exhausted cowboy out, the Gun Fight screen,
// the choice of the opponent, his stats card and the confirmation.
#include "game/gun_fight.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "door/colours.h"
#include "game/gun_fight_steps.h"
#include "game/info.h"

namespace dustmarrow {
namespace {

constexpr std::size_t kCardColumn = 25;
constexpr std::size_t kScreenColumns = 80;

// A refusal: its message in colour 12, a blank line, and a wait for Enter.
void Refuse(Visit& v, const char* message) {
  v.Send(message, kBrightRed);
  v.SendLine();
  v.Line();
  v.PressEnter();
}

bool IsFreedName(std::string_view name) {
  return Trim(name) == FreeMark;
}

void ShowStatsCard(Visit& v) {
  const WorkingPlayer& me = v.CurrentPlayer;
  const WorkingPlayer& him = v.Opponent;
  v.Line();
  v.ClearScreen();
  v.Send("                         Cowboy's Stats", kBrightBlue);
  v.SendLine();
  v.Send(std::string(78, '-'), kBrightGreen);
  v.SendLine();

  const std::string name = " Name........: ";
  const std::string gold = " Gold........: ";
  const std::string quickness = " Quickness...: ";
  const std::string gun = " Gun.........: ";
  const std::string strength = " Strength....: ";
  const std::string gun_strength = " Gun Strength: ";
  const std::vector<std::string> lines = CardLines({
      {name + JoinNames(me.CowboyFirst, me.CowboyLast),
       name + JoinNames(him.CowboyFirst, him.CowboyLast)},
      {gold + PlainNumberText(me.Gold), gold + PlainNumberText(him.Gold)},
      {quickness + PlainNumberText(me.Quickness), quickness + PlainNumberText(him.Quickness)},
      {gun + std::string(TrimRight(me.GunName)), gun + std::string(TrimRight(him.GunName))},
      {strength + PlainNumberText(me.Strength), strength + PlainNumberText(him.Strength)},
      {gun_strength + PlainNumberText(me.GunStrength), " Gun Strength: Unknown!"},
  });
  // The first line sets colour 9; the rest are sent whole and keep it.
  v.Send(lines.front(), kBrightBlue);
  v.SendLine();
  for (std::size_t i = 1; i < lines.size(); ++i) v.Line(lines[i]);
  v.Line(" ");
}

// The opponent's on-line byte, held by the attacker from the challenge to the fight's end: no
// other attacker can pick him, a bribe cannot reach him, and his own log-on waits, so the copy
// read at the challenge is his record until the fight writes it back.
class OpponentHeld {
 public:
  OpponentHeld(Visit& v, std::int64_t number) : v_(v), number_(number) {}
  ~OpponentHeld() {
    try {
      v_.ReleaseCowboy(number_);
    } catch (const std::exception&) {
      // The byte goes with the lock file's descriptor when the visit ends.
    }
  }
  OpponentHeld(const OpponentHeld&) = delete;
  OpponentHeld& operator=(const OpponentHeld&) = delete;

 private:
  Visit& v_;
  std::int64_t number_;
};

// The confirmation; false when the attacker thinks better of it.
bool Confirmed(Visit& v, Fight& fight) {
  v.Line(" ");
  v.Send("                      Attack This Cowboy [y/n]: ", kBrightWhite);
  v.Answer(kBrightRed);
  if (v.Choice() == "N") return false;
  v.Line(" ");
  fight.StartStrength = v.CurrentPlayer.Strength;
  return true;
}

}  // namespace

std::string OpponentName(const Visit& v) {
  return JoinNames(v.Opponent.CowboyFirst, v.Opponent.CowboyLast);
}

std::vector<std::string> CardLines(const std::vector<CardRow>& rows) {
  // Column 25 for every right entry that fits there; one too long for it ends at column 80.
  const auto column_of = [](const std::string& right) {
    if (kCardColumn + right.size() <= kScreenColumns) return kCardColumn;
    return kScreenColumns - std::min(kScreenColumns, right.size());
  };
  std::vector<std::string> lines;
  for (const CardRow& row : rows) {
    const std::size_t column = column_of(row.right);
    if (row.left.size() <= column) {
      lines.push_back(PadRight(row.left, column) + row.right);
    } else {
      lines.push_back(row.left);
      lines.push_back(std::string(column, ' ') + row.right);
    }
  }
  return lines;
}

void GunFight(Visit& v) {
  const WorkingPlayer& me = v.CurrentPlayer;
  v.ClearScreen();
  v.Line();
  if (TrimRight(me.GunName) == "none") {
    v.Line();
    Refuse(v, "  You need a gun to fight another cowboy!! ");
    return;
  }
  if (me.Strength == 0) {
    v.Line(" ");
    Refuse(v, " You don't have enough Strength to attack anyone!! ");
    return;
  }
  if (me.GunStrength == 0) {
    v.Line(" ");
    Refuse(v, " No Hit Status and a weapon... Crazy People.. ");
    return;
  }

  v.ClearScreen();
  v.Line();
  v.Send("                              Gun Fight ", kBrightRed);
  v.SendLine();
  v.Line();
  ChoiceLine(v, "                        [", "F", "ight A Cowboy", kYellow, kBrightRed);
  ChoiceLine(v, "                        [", "L", "ist Players", kYellow, kBrightRed);
  ChoiceLine(v, "                        [", "D", "uel a Cowboy", kYellow, kBrightRed);
  v.Line();
  v.Send("                     -=> ", kBrightWhite);
  v.Answer(kBrightBlue);

  Fight fight;
  const std::string choice = v.Choice();
  if (choice == "L") {
    ListCowboys(v);
  } else if (choice == "F" || choice == "D") {
    fight.FightKind = choice == "F" ? FightType::Drawn : FightType::Duel;
    ChooseOpponent(v, fight);
  }
}

void ChooseOpponent(Visit& v, Fight& fight) {
  std::int64_t number = 0;
  for (;;) {
    v.BlankLines(2);
    v.Send("       Enter Cowboy NUMBER to Attack? ", kBrightWhite);
    const std::string& answer = v.Answer(kBrightRed);
    if (answer.empty()) return;
    // A number too large for a cowboy number names nobody: it is refused like one past the end.
    const std::optional<std::int16_t> typed = TypedWhole16(answer);
    number = typed ? *typed : -1;
    if (number == 0) return;
    if (number != v.CurrentRecord) break;
    v.Line();
    Refuse(v, " You can't attack yourself!! ");
  }
  if (number < 1 || number > v.Players->PlayerCount()) {
    v.BlankLines(2);
    Refuse(v, " That cowboy doesn't exist!! ");
    return;
  }
  bool claimed = false;
  {
    const Visit::WriteSection section(v);
    claimed = v.ClaimCowboy(number);
    if (claimed) {
      v.OpponentRecord = number;
      v.Opponent = ToWorking(v.Players->ReadPlayer(number));
    }
  }
  if (!claimed) {
    v.BlankLines(2);
    Refuse(v, " That Cowboy is in town right now!! ");
    return;
  }
  const OpponentHeld held(v, number);
  v.ClearScreen();

  if (IsFreedName(v.Opponent.CowboyFirst) || IsFreedName(v.Opponent.CowboyLast)) {
    v.BlankLines(2);
    Refuse(v, "              That Cowboy doesn't exist!! ");
    return;
  }
  ShowStatsCard(v);
  if (!Confirmed(v, fight)) return;
  if (fight.FightKind == FightType::Duel) {
    DuelScreen(v, fight);
  } else {
    DrawScreen(v, fight);
  }
}

}  // namespace dustmarrow
