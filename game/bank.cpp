/*
 * Runs the bank as a loop over one screen: each pass redraws both balances, reads a choice and
 * hands it to the deposit or withdrawal helper. The helpers mirror each other and change the
 * player's working copy in place, so the next pass shows the new figures.
 */
#include "game/bank.h"

#include <string_view>

#include "common/numbers.h"

namespace dustmarrow {
namespace {

void Deposit(Visit& v) {
  v.SendLine();
  v.Send(" Deposit how much gold: ", 10);
  v.ReadLine();
  const Real amount = TypedNumber(v.InputText);
  if (amount == 0) return;
  WorkingPlayer& cowboy = v.CurrentPlayer;
  // A negative amount would run the transfer backwards: with 20 in the bank, -50 would leave -30
  // there and put 50 in the pocket.
  if (amount > cowboy.Gold || amount < 0) {
    v.Send(" You don't have that much gold to deposit!!! ", 12);
    v.SendLine();
    v.SendLine();
    v.PressEnter();
    return;
  }
  cowboy.Bank += amount;
  cowboy.Gold -= amount;
}

void Withdraw(Visit& v) {
  v.SendLine();
  v.Send(" Withdraw how much gold: ", 11);
  v.ReadLine();
  const Real amount = TypedNumber(v.InputText);
  if (amount == 0) return;
  WorkingPlayer& cowboy = v.CurrentPlayer;
  // Equality passes, so an account of 100 can be emptied to exactly 0.
  if (amount > cowboy.Bank || amount < 0) {
    v.SendLine();
    v.Send(" You don't have that much gold on account!! ", 12);
    v.SendLine();
    v.SendLine();
    // Holds the refusal on screen, since the menu loop clears it right after this returns.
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
    v.Send("                  Dustmarrow Bank", 15);
    v.BlankLines(2);
    v.Send("                  1. Deposit Gold", 12);
    v.SendLine();
    v.Send("                  2. Withdraw Gold", 12);
    v.BlankLines(2);
    v.Send("            You Have", 11);
    v.Send(AmountText(v.CurrentPlayer.Bank), 12);
    v.Send(" Gold in the bank", 11);
    v.SendLine();
    v.Send("            You Have", 11);
    v.Send(AmountText(v.CurrentPlayer.Gold), 12);
    v.Send(" Gold on You", 11);
    v.BlankLines(2);
    v.Send("               -=> ", 9);
    v.Answer(14);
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
