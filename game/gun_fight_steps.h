// The steps of a gun fight, shared by its three source files and by their tests: the challenge
// (gun_fight.cpp), the exchange of fire (gun_fight_fire.cpp) and the four endings
// (gun_fight_outcome.cpp).
//
// A fight lives in one `Fight` value from the challenge to its ending; the opponent himself is
// the visit's `Opponent`, read from record `OpponentRecord`. Nothing is written to any file until
// the fight is decided: a visit that ends before then leaves the opponent's record as it was and
// the attacker as the exits save him. Once it is decided, both cowboys and the notice are stored
// in one settlement (door/settlement.h), and the news after them, before the door waits for the
// caller again, so that a caller who hangs up on the outcome neither keeps the spoils twice nor
// escapes a loss, and a file that fails stores neither side of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/mail.h"
#include "common/numbers.h"
#include "common/player.h"
#include "common/random.h"
#include "door/settlement.h"
#include "door/visit.h"
#include "game/pieces.h"

namespace dustmarrow {

enum class FightType { Drawn, Duel };
enum class NoticeType { AttackerWon, AttackerLost, AttackerRanOff };

// The state of one fight, from the challenge to its ending; none of it is stored in a file.
struct Fight {
  FightType FightKind = FightType::Drawn;
  int RageBonus = 0;
  bool EvenQuickness = false;
  int RoundCount = 0;
  Real OpponentStartStrength = 0;
  Real StartStrength = 0;
  Real StrengthTaken = 0;
  Real GoldTaken = 0;
  NoticeType NoticeKind = NoticeType::AttackerWon;
  // What the victory screen tells, decided when the spoils are taken.
  bool quickness_gained = false;
  bool gun_taken = false;
};

// The opponent's cowboy name as the fight's lines, its notice and its news write it.
std::string OpponentName(const Visit& v);

// ---- The challenge ----

// Asks for the opponent's number, shows the stats card and the confirmation, and goes on into
// the draw or duel screen; returns to the menu on every path that does not end the visit.
void ChooseOpponent(Visit& v, Fight& fight);

// The lines of the stats card, from its rows of the attacker's entry (left) and the opponent's
// (right). The opponent's entries start in column 25, each row's left entry padded to it, so that
// the right column stays straight; only what cannot stand so moves: a right entry too long for
// column 25 ends at column 80 instead, and a left entry that reaches past its right entry's column
// gets a line of its own, the right entry following on the next line in its column. Every entry
// begins with a blank, which parts it from the one before.
struct CardRow {
  std::string left;
  std::string right;
};
std::vector<std::string> CardLines(const std::vector<CardRow>& rows);

// ---- The exchange of fire ----

// INT(RND x range) for the real ranges of the fight's rolls: the floor, also of negative values.
double Roll(RandomSource& random, double range);

// One cowboy's numbers as the damage formulas see them.
struct Gunman {
  double Quickness = 0;
  double GunStrength = 0;
};

// D, the damage of the attacker's hit (attack roll `a` above the opponent's guard roll `e`), and
// D2, the damage of the opponent's hit (attack roll `c` above the attacker's guard roll `b`).
double AttackerDamage(double a, double e, const Gunman& attacker, const Gunman& opponent);
double OpponentDamage(double c, double b, const Gunman& attacker, const Gunman& opponent);

void DrawScreen(Visit& v, Fight& fight);
// One round of a drawn fight, its fall check included; false when an ending has run.
bool FightRound(Visit& v, Fight& fight);
void DuelScreen(Visit& v, Fight& fight);
void DuelShot(Visit& v, Fight& fight);

// ---- The endings ----

// WinFight is SettleWin (the spoils, the notice, the news and both records) then ShowWin (the
// victory screen and its wait for Enter); LoseFight is SettleLoss then ShowLoss, which ends the
// visit. A won or lost duel and a deadly counter attack settle before their own wait for Enter.
void WinFight(Visit& v, Fight& fight);
void SettleWin(Visit& v, Fight& fight);
void ShowWin(Visit& v, const Fight& fight);
[[noreturn]] void LoseFight(Visit& v, Fight& fight);
void SettleLoss(Visit& v, Fight& fight);
[[noreturn]] void ShowLoss(Visit& v);
void BreakOff(Visit& v, Fight& fight);
void RunAway(Visit& v, Fight& fight);

// What a beaten cowboy keeps.
void ResetBeaten(WorkingPlayer& cowboy);
// The opponent at his record with his own LastOn, then the attacker as SavePlayer stores him,
// both into `settlement`.
void StoreFighters(Visit& v, Settlement& settlement);
// The notice of kind `fight.NoticeKind` that the opponent finds in his mail.
MailRecord FightNotice(Visit& v, const Fight& fight);
void SendFightNotice(Visit& v, Fight& fight, NoticeType kind, Settlement& settlement);

}  // namespace dustmarrow
