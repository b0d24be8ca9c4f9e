// The exchange of fire: the draw screen and the rounds of a drawn fight, the duel screen and the
// duel's single exchange. Only the two Strength values change here; the endings store them.
#include <cmath>
#include <string>

#include "common/numbers.h"
#include "common/text.h"
#include "door/colours.h"
#include "game/gun_fight_steps.h"

namespace dustmarrow {
namespace {

struct AttackerHit {
  const char* first;
  const char* location;
  const char* last;
};

// Deliberately as the game always printed them: row 0 has one blank less in front, row 4 says
// "fot", rows 4 and 6 both hit the right leg, and no row hits the right arm.
constexpr AttackerHit kAttackerHits[7] = {
    {"           You Shot ", " in the left leg for", " Strength Damage!!! "},
    {"           You Shot ", " in the left leg for", " Strength Damage!!! "},
    {"            You Shot ", " in the left arm for", " Strength Damage!!! "},
    {"            You Shot ", " in the left foot for", " Strength Damage!!! "},
    {"            You Shot ", " in the right leg fot", " Strength Damage!!!"},
    {"            You Shot ", " in the right foot for", " Strength Damage!!!"},
    {"            You Shot ", " in the right leg for", " Strength Damage!!! "},
};

// "foor" is the game's own spelling.
constexpr const char* kOpponentHits[7] = {
    " hits you in the left leg for",   " hits you in the left leg for",
    " hits you in the right leg for",  " hits you in the left arm for",
    " hits you in the right arm for",  " hits you in the left foot for",
    " hits you in the right foor for",
};

constexpr const char* kLostDuel[4] = {
    " They Shoot you in the chest 3 times, and blood goes everywhere!! ",
    " They Shoot you in the stomach 12 times! No Last Words from you! ",
    " They Shoot you in the head twice! Blood goes everywher!! Wow! ",
    " They Shoot you right in the arm and then your chest twice!! ",
};

constexpr const char* kWonDuel[4] = {
    " You Shoot the jerk in the stomach 12 times.. blood gushes everywhere! ",
    " You Fire away, and nail them in the head twice, and they fall to the ground DEAD!! ",
    " You Shoot then to death in the chest 6 times!! ",
    " You Shot them in the head and say (Die my way sucker!) ",
};

// A divisor of the damage formulas. A live cowboy's Quickness is at least 1 and a gun strength
// at least 0, so only a damaged or hand-edited record gives a divisor of 0 or below; it counts
// as 1, the divisor of the weakest cowboy the game itself makes (Quickness 1, no gun).
double Divisor(double value) {
  return value > 0 ? value : 1.0;
}

Gunman GunmanOf(const WorkingPlayer& cowboy) {
  return {static_cast<double>(cowboy.Quickness), static_cast<double>(cowboy.GunStrength)};
}

Real Lowered(Real strength, double damage) {
  return ToReal(static_cast<double>(strength) - damage);
}

void ShowAttackerShot(Visit& v, double damage) {
  v.Line();
  if (damage == 0) {
    v.Send("            You miss " + OpponentName(v), kBrightRed);
    v.Send(" totally!!", kBrightRed);
    v.SendLine();
    return;
  }
  const AttackerHit& hit = kAttackerHits[RandomWhole(v.Random(), 7)];
  v.Send(hit.first + OpponentName(v), kBrightRed);
  v.Send(hit.location, kBrightRed);
  v.Send(AmountText(damage), kBrightRed);
  v.Send(hit.last, kBrightRed);
  v.SendLine();
}

void ShowOpponentShot(Visit& v, double damage) {
  v.Line();
  if (damage == 0) {
    const std::string name =
        std::string(Trim(v.Opponent.CowboyFirst)) + " " + std::string(Trim(v.Opponent.CowboyLast));
    v.Send("          " + name, kBrightRed);
    v.Send(" misses you totally!!!!", kBrightRed);
    v.SendLine();
    return;
  }
  const char* location = kOpponentHits[RandomWhole(v.Random(), 7)];
  v.Send("          " + OpponentName(v), kBrightRed);
  v.Send(location, kBrightRed);
  v.Send(AmountText(damage), kBrightRed);
  v.Send(" Strength Damage!!!", kBrightRed);
  v.SendLine();
}

// The question between rounds; false when the attacker leaves the fight.
bool FightOn(Visit& v) {
  v.Line();
  v.Send("                     You have", kYellow);
  v.Send(AmountText(v.CurrentPlayer.Strength), kBrightRed);
  v.Send(" Strength Left", kYellow);
  v.SendLine();
  SendChoice(v, "              [", "F", "ight the western way or ", kBrightRed, kBrightBlue);
  SendChoice(v, "[", "R", "un away? ", kBrightRed, kBrightBlue);
  v.Answer(kBrightCyan);
  return v.Choice() != "R";
}

bool DuelWon(Visit& v) {
  RandomSource& random = v.Random();
  const double range = static_cast<double>(v.CurrentPlayer.Quickness) + 1;
  const double a = Roll(random, range);
  const double b = Roll(random, range);
  if (v.Opponent.Quickness == 1 && RoundHalfEven(v.CurrentPlayer.Quickness) != 0) {
    if (b == 1 || a == 0) return true;
    if (b == 0 || a == 1) return false;
  }
  // a, e and f are whole numbers of one range (0 to Q, or Q + 1 to 0 for a damaged Quickness below
  // 0), so every pass can end the duel and it always ends, whatever the Quickness.
  for (;;) {
    const double e = Roll(random, range);
    const double f = Roll(random, range);
    if (f == a) return true;
    if (e == b || e == a) return false;
  }
}

}  // namespace

double Roll(RandomSource& random, double range) {
  return std::floor(random.Rnd() * range);
}

double AttackerDamage(double a, double e, const Gunman& attacker, const Gunman& opponent) {
  if (!(a > e)) return 0;
  double t = std::floor(opponent.GunStrength / 4);
  if (t < 0) t = 1;
  double d = (a - e) * std::floor(opponent.Quickness / Divisor(attacker.Quickness)) +
             std::floor(2 * attacker.GunStrength / Divisor(opponent.GunStrength + 1)) + t;
  if (d < 0) d = -3 * d;
  return d;
}

double OpponentDamage(double c, double b, const Gunman& attacker, const Gunman& opponent) {
  if (!(c > b)) return 0;
  double u = std::floor(attacker.GunStrength / 4);
  if (u < 0) u = 1;
  double d2 = (c - b) * std::floor((opponent.Quickness + 1) / Divisor(attacker.Quickness)) +
              std::floor(2 * opponent.GunStrength / Divisor(attacker.GunStrength + 1) - u + 1);
  if (d2 < 0) d2 = -3 * d2;
  return d2;
}

void DrawScreen(Visit& v, Fight& fight) {
  v.ClearScreen();
  v.Send("                       You Get to Draw Now!", kBrightRed);
  v.SendLine();
  fight.OpponentStartStrength = v.Opponent.Strength;
  v.Line();
  v.Line(" ");
  ChoiceLine(v, "                   [", "F", "ire Away!! ", kBrightRed, kBrightBlue);
  ChoiceLine(v, "                   [", "G", "et Pissed!! ", kBrightRed, kBrightBlue);
  ChoiceLine(v, "                   [", "R", "un Away!!", kBrightRed, kBrightBlue);
  v.Line(" ");
  v.Send("                          -=> ", kYellow);
  v.Answer(kBrightCyan);

  const std::string choice = v.Choice();
  if (choice == "R") {
    RunAway(v, fight);
    return;
  }
  if (choice != "F" && choice != "G") return;
  const bool even = v.CurrentPlayer.Quickness == v.Opponent.Quickness;
  fight.RageBonus = choice == "F" ? 0 : (even ? 5 : 4);
  fight.EvenQuickness = even;
  fight.RoundCount = 0;
  for (;;) {
    if (!FightRound(v, fight)) return;
    if (!FightOn(v)) {
      BreakOff(v, fight);
      return;
    }
  }
}

bool FightRound(Visit& v, Fight& fight) {
  WorkingPlayer& me = v.CurrentPlayer;
  WorkingPlayer& him = v.Opponent;
  v.ClearScreen();
  ++fight.RoundCount;

  const Gunman attacker = GunmanOf(me);
  const Gunman opponent = GunmanOf(him);
  const double z = fight.EvenQuickness ? 0 : opponent.Quickness;
  RandomSource& random = v.Random();
  const double a = Roll(random, attacker.Quickness + attacker.GunStrength + 1) + fight.RageBonus;
  const double b = Roll(random, attacker.Quickness + attacker.GunStrength + 1) - fight.RageBonus;
  const double c = Roll(random, opponent.Quickness + opponent.GunStrength + 1) + 1;
  const double e = Roll(random, opponent.Quickness + opponent.GunStrength + 2) + z;

  const double d = AttackerDamage(a, e, attacker, opponent);
  him.Strength = Lowered(him.Strength, d);
  // The opponent fires back even when the attacker's shot has already brought him down.
  const double d2 = OpponentDamage(c, b, attacker, opponent);
  me.Strength = Lowered(me.Strength, d2);

  v.Line();
  ShowAttackerShot(v, d);
  ShowOpponentShot(v, d2);

  // The opponent is looked at first, so when both fall the attacker wins.
  if (him.Strength <= 0) {
    fight.StrengthTaken = ToReal(std::floor(fight.OpponentStartStrength / 2.0));
    WinFight(v, fight);
    return false;
  }
  if (me.Strength <= 0) {
    fight.StrengthTaken = ToReal(std::floor(fight.StartStrength / 2.0));
    LoseFight(v, fight);
  }
  return true;
}

void DuelScreen(Visit& v, Fight& fight) {
  for (;;) {
    v.ClearScreen();
    v.BlankLines(2);
    v.Send("                        Fire When Ready! ", kBrightRed);
    v.SendLine();
    v.Line();
    ChoiceLine(v, "                         [", "F", "ire Away ", kBrightRed, kBrightBlue);
    ChoiceLine(v, "                         [", "R", "un away FAST!! ", kBrightRed, kBrightBlue);
    v.Line();
    v.Send("                      -=> ", kYellow);
    v.Answer(kBrightCyan);
    const std::string choice = v.Choice();
    if (choice == "F") {
      DuelShot(v, fight);
      return;
    }
    if (choice == "R") {
      RunAway(v, fight);
      return;
    }
  }
}

void DuelShot(Visit& v, Fight& fight) {
  v.ClearScreen();
  v.BlankLines(2);
  const bool won = DuelWon(v);
  v.BlankLines(2);
  const int k = RandomWhole(v.Random(), 4);
  if (!won) {
    v.Send(kLostDuel[k], kBrightRed);
    v.SendLine();
    v.Line();
    v.Send("  Looks Like You Loose This Duel!!! Hahahahaha", kYellow);  // "Loose" as it always read
    v.SendLine();
    v.CurrentPlayer.Strength = 0;
    v.Line();
    fight.StrengthTaken = ToReal(std::floor(fight.StartStrength / 2.0));
    // The loss is stored before the wait, as it would be at the defeat screen.
    SettleLoss(v, fight);
    v.PressEnter();
    ShowLoss(v);
  }
  v.Send(kWonDuel[k], kBrightRed);
  v.SendLine();
  v.Line();
  v.Send(" Looks like you win, this duel.. to bad for your pal (hahahahahha) ", kYellow);
  v.SendLine();
  v.Line();
  // A duel does not touch the opponent's strength: this is half of what he had at the start.
  fight.StrengthTaken = ToReal(std::floor(static_cast<double>(v.Opponent.Strength) / 2.0));
  // A duel is one exchange of fire, and the victory screen and the notice say so: 1 round.
  fight.RoundCount = 1;
  SettleWin(v, fight);
  v.PressEnter();
  ShowWin(v, fight);
}

}  // namespace dustmarrow
