/*
 * Runs the bank menu as a loop that redraws both balances, reads a choice and hands it to a
 * deposit or a withdrawal. Both helpers change the visit's working player directly and return
 * nothing, so the next redraw is what shows the caller the result.
 */
#include "game/bank.h"

#include <string_view>

#include "common/numbers.h"
#include "door/colours.h"

namespace dustmarrow {
namespace {

void Deposit(Visit& v) {
  v.SendLine();
  v.Send(" Deposit how much gold: ", kBrightGreen);
  v.ReadLine();
  const Real amount = TypedNumber(v.InputText);
  if (amount == 0) return;
  WorkingPlayer& cowboy = v.CurrentPlayer;
  // The sign matters as much as the size: a deposit of -50 would pass the first test and draw 50
  // out of the account unchecked.
  if (amount > cowboy.Gold || amount < 0) {
    v.Send(" You don't have that much gold to deposit!!! ", kBrightRed);
    v.SendLine();
    v.SendLine();
    // Holds the refusal on screen, since the menu's next round starts by clearing it.
    v.PressEnter();
    return;
  }
  cowboy.Bank += amount;
  cowboy.Gold -= amount;
}

void Withdraw(Visit& v) {
  v.SendLine();
  v.Send(" Withdraw how much gold: ", kBrightCyan);
  v.ReadLine();
  const Real amount = TypedNumber(v.InputText);
  if (amount == 0) return;
  WorkingPlayer& cowboy = v.CurrentPlayer;
  // Measured against the account, not the pocket: with 100 banked, 100 passes and empties it,
  // while 100.5 is refused.
  if (amount > cowboy.Bank || amount < 0) {
    v.SendLine();
    v.Send(" You don't have that much gold on account!! ", kBrightRed);
    v.SendLine();
    v.SendLine();
    v.PressEnter();
    return;
  }
  cowboy.Gold += amount;
  cowboy.Bank -= amount;
}

}  // namespace

void BankScreen(Visit& v) {
  for (;;) {
    v.ClearScreen();
    v.BlankLines(2);
    v.Send("                  Dustmarrow Bank", kBrightWhite);
    v.BlankLines(2);
    v.Send("                  1. Deposit Gold", kBrightRed);
    v.SendLine();
    v.Send("                  2. Withdraw Gold", kBrightRed);
    v.BlankLines(2);
    v.Send("            You Have", kBrightCyan);
    v.Send(AmountText(v.CurrentPlayer.Bank), kBrightRed);
    v.Send(" Gold in the bank", kBrightCyan);
    v.SendLine();
    v.Send("            You Have", kBrightCyan);
    v.Send(AmountText(v.CurrentPlayer.Gold), kBrightRed);
    v.Send(" Gold on You", kBrightCyan);
    v.BlankLines(2);
    v.Send("               -=> ", kBrightBlue);
    v.Answer(kYellow);
    const std::string choice = v.Choice();
    if (choice == "1") {
      Deposit(v);
    } else if (choice == "2") {
      Withdraw(v);
    } else {
      return;
    }
  }
}

}  // namespace dustmarrow
