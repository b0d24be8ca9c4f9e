#include "game/doctor.h"

#include <cmath>

#include "common/numbers.h"
#include "common/player.h"
#include "common/text.h"
#include "door/colours.h"
#include "door/settlement.h"

namespace dustmarrow {
namespace {

constexpr Real kGoldPerPoint = 5;

}  // namespace

void Heal(Visit& v) {
  WorkingPlayer& cowboy = v.CurrentPlayer;
  v.ClearScreen();
  v.SendLine();
  v.Send("               Heal at the Doctors Den ", kBrightRed);
  v.BlankLines(2);
  v.Send(" Healing Costs 5 Gold Each!", kBrightBlue);
  v.BlankLines(2);
  v.Send(" You have" + AmountText(cowboy.Gold) + " Gold", kYellow);
  v.SendLine();
  if (cowboy.Gold <= 0) {
    v.SendLine();
    v.Send(" You Don't Have Any Credits!! ", kBrightBlue);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }
  if (cowboy.Gold < kGoldPerPoint) {
    v.SendLine();
    // Deliberately "atleast": the game's own spelling.
    v.Send(" You Need 5 Credits to Heal atleast 1! ", kYellow);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }

  const Real most = std::floor(cowboy.Gold / kGoldPerPoint);
  // "upto", like "atleast", is the game's own spelling.
  v.Send("                 How many would you like? ", kBrightRed);
  v.SendLine();
  v.Send("           You May Heal upto ", kBrightWhite);
  v.Send("[", kBrightGreen);
  v.Send(PlainNumberText(most), kBrightMagenta);
  v.Send("] ", kBrightGreen);
  v.SendLine();
  v.Send("                  -=> ", kBrightBlue);
  v.Answer(kBrightCyan);
  v.SendLine();

  // Fractions are sold at the same rate; a number too large for a real is infinite, and so more
  // than anyone may buy.
  const Real points = TypedNumber(v.InputText);
  if (points == 0) return;
  if (points > 0 && points <= most) {
    cowboy.Gold -= kGoldPerPoint * points;
    cowboy.Strength += points;
    return;
  }
  v.SendLine();
  v.Send(" You Can't Heal That Much!! ", kBrightRed);
  v.BlankLines(2);
  v.PressEnter();
}

void CommitSuicide(Visit& v) {
  // On the menu's screen, without clearing it.
  v.Send("                   Commit Suicide! ", kBrightWhite);
  v.BlankLines(2);
  v.Send(" Are you VERY SURE [y/n] ", kBrightRed);
  v.Answer(kBrightCyan);
  if (v.Choice() != "Y") return;

  // The freed slot is stored at once and the paper told after it, so that the paper never reports
  // an end that a failing disk kept out of the file; the exit then stores the same slot again.
  {
    Settlement settlement(v);
    WorkingPlayer& cowboy = v.CurrentPlayer;
    settlement.News(JoinNames(cowboy.CowboyFirst, cowboy.CowboyLast) + " Committed Suicide");
    MakeFreeSlot(cowboy);
    settlement.Current();
    settlement.Commit();
  }
  v.ExitToBBS();
}

}  // namespace dustmarrow
