#include "game/casino.h"

#include <cstdint>
#include <optional>

#include "common/numbers.h"
#include "common/random.h"
#include "door/colours.h"

namespace dustmarrow {
namespace {

constexpr std::int32_t kPayout = 15;

// From 1 to 50, each equally likely: the draw runs from 0 to 50 and is repeated while it gives 0.
int HouseNumber(RandomSource& random) {
  int number = 0;
  while (number == 0) number = RandomWhole(random, 51);
  return number;
}

}  // namespace

void Casino(Visit& v) {
  WorkingPlayer& cowboy = v.CurrentPlayer;
  v.ClearScreen();
  v.SendLine();
  v.Send("               You get Paid 15 Times the amount you bet! ", kBrightRed);
  v.BlankLines(3);
  v.Send("                       Guess The Number!! ", kBrightWhite);
  v.BlankLines(2);
  v.Send("                             1-50 ", kBrightRed);
  v.BlankLines(2);
  v.Send("                       You have " + PlainNumberText(cowboy.Gold) + " Gold ", kYellow);
  v.BlankLines(2);
  v.Send("                 How Much Gold Do you Wish to Spare? ", kBrightBlue);
  v.Answer(kBrightRed);
  if (v.InputText.empty()) return;

  // The bet is a 16-bit whole number. The checks below look at the number as typed, so that one
  // beyond that range meets the refusal its size deserves instead of wrapping into a valid bet.
  const double typed_bet = TypedWhole(v.InputText);
  if (typed_bet <= 0) return;
  if (typed_bet > static_cast<double>(cowboy.Gold)) {
    v.SendLine();
    v.Send("            Ahh... but you don't have that much gold.. ", kBrightRed);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }
  // A cowboy rich enough to cover a bet above 32767 is turned away as a bet of nothing is.
  const std::optional<std::int16_t> bet = TypedWhole16(v.InputText);
  if (!bet) return;

  v.SendLine();
  v.Send("                        Please enter a number? ", kBrightWhite);
  v.Answer(kBrightRed);
  // Any number is taken; one outside 1 to 50, or beyond 16 bits, simply cannot win.
  const double guess = TypedWhole(v.InputText);
  const int house = HouseNumber(v.Random());

  if (guess != house) {
    v.Send("                       It Looks Like You Lost!!", kBrightRed);
    v.SendLine();
    v.Send("                     Good Luck Next Time Cowboy! ", kBrightRed);
    v.SendLine();
    v.Send("                       The Number was", kBrightRed);
    v.Send(AmountText(house), kBrightBlue);
    v.Send("!!!", kBrightRed);
    v.BlankLines(2);
    cowboy.Gold -= static_cast<Real>(*bet);
    v.PressEnter();
    return;
  }

  // Worked out beyond the bet's 16 bits: 32767 wins 491505.
  const std::int32_t winnings = kPayout * static_cast<std::int32_t>(*bet);
  v.SendLine();
  v.Send("                   You Won.. Lets See now i owe you", kBrightRed);
  v.SendLine();
  v.Send("                        " + AmountText(winnings), kBrightRed);
  v.Send(" Gold!! ", kBrightRed);
  v.BlankLines(2);
  cowboy.Gold += static_cast<Real>(winnings);
  v.PressEnter();
}

}  // namespace dustmarrow
