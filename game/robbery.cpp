#include "game/robbery.h"

#include "common/numbers.h"
#include "common/random.h"
#include "common/text.h"
#include "door/colours.h"
#include "door/settlement.h"

namespace dustmarrow {
namespace {

// The sheriff's draw runs from 0 to 50; this and below, the robber is caught.
constexpr int kCaughtAtMost = 40;
constexpr int kMostLoot = 25000;

[[noreturn]] void Jail(Visit& v) {
  // "immediatly" and "You takes you" are the game's own words, kept as callers know them.
  v.Send("                 The sheriff comes in immediatly ", kBrightWhite);
  v.BlankLines(2);
  v.Send("         You takes you to jail, and takes away all items", kBrightBlue);
  v.SendLine();
  v.Send("              including your gun and everything else!!", kBrightBlue);
  v.SendLine();
  // The jail is stored at once and the paper told after it; the exit stores him the same again.
  {
    Settlement settlement(v);
    WorkingPlayer& cowboy = v.CurrentPlayer;
    cowboy.Gold = 0;
    cowboy.Strength = 0;
    cowboy.GunName = "none";
    cowboy.GunStrength = 0;
    settlement.Current();
    settlement.News("Got Caught Robbing The Bank!!");
    settlement.Commit();
  }
  v.SendLine();
  v.Send("Press ", kBrightWhite);
  v.Send("[", kBrightRed);
  v.Send("ENTER", kBrightBlue);
  v.Send("]", kBrightRed);
  v.Send(" To Continue.. ", kBrightWhite);
  v.ReadLine();
  // ExitToBBS stores him once more, as the jail left him.
  v.ExitToBBS();
}

}  // namespace

void RobBank(Visit& v) {
  v.ClearScreen();
  if (v.RobAllowance <= 0) {
    v.SendLine();
    // Deliberately without a colour of its own: it shows in whatever colour is current.
    v.Line("        You may only rob the bank once every time in!! ");
    v.SendLine();
    v.PressEnter();
    return;
  }
  // Checked before the attempt is counted: a cowboy without a gun may come back armed.
  if (TrimRight(v.CurrentPlayer.GunName) == "none") {
    v.SendLine();
    v.Send("        You Must have a gun to rob the bank!!! ", kBrightRed);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }
  // Reaching the question uses the visit's attempt, whatever the answer.
  --v.RobAllowance;

  v.BlankLines(2);
  v.Send("                         The Dustmarrow Bank", kBrightBlue);
  v.BlankLines(2);
  v.Send("               Are you sure you wish to rob it [y/n]? ", kBrightWhite);
  v.Answer(kBrightRed);
  if (v.Choice() != "Y") return;

  v.ClearScreen();
  v.SendLine();
  v.Send("                       The customers go crazy!", kBrightRed);
  v.BlankLines(2);
  v.Send("            They immediatly put their hands up in the air! ", kBrightBlue);
  v.BlankLines(2);

  RandomSource& random = v.Random();
  const int sheriff = RandomWhole(random, 51);
  const int loot = RandomWhole(random, kMostLoot + 1);
  if (sheriff <= kCaughtAtMost) Jail(v);

  v.SendLine();
  v.Send("         Nobody really recognizes you and you get as much gold", kBrightBlue);
  v.SendLine();
  v.Send("       as possible!", kBrightBlue);
  v.BlankLines(2);
  v.Send("   You Stole", kBrightRed);
  v.Send(AmountText(loot), kYellow);
  v.Send(" gold!!", kBrightRed);
  v.BlankLines(2);
  v.CurrentPlayer.Gold += static_cast<Real>(loot);
  v.PressEnter();
}

}  // namespace dustmarrow
