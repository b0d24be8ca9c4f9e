#include "game/bribe.h"

#include <cstdint>

#include "common/numbers.h"
#include "common/player.h"
#include "common/random.h"
#include "door/colours.h"
#include "door/settlement.h"

namespace dustmarrow {
namespace {

constexpr int kHighestPrice = 10000;

// Asks for the target until the order is placed and `offer` paid (true) or the caller names no
// record (false). The price is never asked again in here.
bool PlaceOrder(Visit& v, double offer) {
  for (;;) {
    v.BlankLines(2);
    v.Send(" We Accept! ", kBrightRed);
    v.BlankLines(2);
    v.Send(" Please Enter Player Number For Indians to Attack? ", kBrightWhite);
    v.Answer(kBrightRed);
    // Checked as the rounded number itself, so that one beyond 16 bits (-70000) is out of range
    // instead of wrapping onto a record.
    const double target = TypedWhole(v.InputText);
    if (!(target > 0 && target <= static_cast<double>(v.Players->PlayerCount()))) return false;
    const auto number = static_cast<std::int64_t>(target);
    if (number == v.CurrentRecord) {
      v.SendLine();
      v.Send(" Not Yourself!!! ", kBrightRed);
      v.BlankLines(2);
      continue;
    }
    // The target is read, checked and written in one section: a cowboy who is in town (or in a
    // gun fight) would write his record back over the order when his visit or the fight ends.
    // The payment is stored with the order, in one settlement: neither stands without the other,
    // whatever becomes of the rest of the visit.
    enum class Order { kPlaced, kNoCowboy, kInTown } order = Order::kPlaced;
    {
      Settlement settlement(v);
      PlayerRecord record = v.Players->ReadPlayer(number);
      if (!IsCowboy(record)) {
        order = Order::kNoCowboy;
      } else if (v.CowboyInTown(number)) {
        order = Order::kInTown;
      } else {
        // The record goes back exactly as read but for the order and the date: written from the
        // working copy's reals instead, a large amount of the target's gold would lose its last
        // digits.
        record.IndiansHired = 1;
        record.LastOn = v.Today();
        settlement.Player(number, record);
        v.CurrentPlayer.Gold -= static_cast<Real>(offer);
        settlement.Current();
        settlement.Commit();
        v.Opponent = ToWorking(record);
      }
    }
    if (order == Order::kNoCowboy) {
      v.BlankLines(2);
      v.Send(" That Player Doesn't Exist!! ", kBrightRed);
      v.BlankLines(2);
      continue;
    }
    if (order == Order::kInTown) {
      v.BlankLines(2);
      v.Send(" That Cowboy is in town right now!! ", kBrightRed);
      v.BlankLines(2);
      continue;
    }
    return true;
  }
}

}  // namespace

void BribeIndians(Visit& v) {
  WorkingPlayer& cowboy = v.CurrentPlayer;
  v.ClearScreen();
  v.SendLine();
  v.Send("      Bribe The Indians ", kBrightBlue);
  v.BlankLines(2);
  v.Send("  How much gold do you offer? ", kBrightWhite);
  v.Answer(kBrightRed);
  const int price = RandomWhole(v.Random(), kHighestPrice + 1);
  // The offer is a 16-bit whole number; the checks look at the number as typed, so that one
  // beyond that range meets the refusal its size deserves instead of wrapping.
  const double offer = TypedWhole(v.InputText);
  v.SendLine();

  if (offer > static_cast<double>(cowboy.Gold)) {
    v.SendLine();
    v.Send("           You Don't Have That Much ", kBrightRed);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }
  if (price > offer) {
    v.SendLine();
    v.Send(" We Need more than that! ", kBrightRed);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }
  // Only a cowboy who carries more than 32767 gets here with an offer beyond 16 bits; it is
  // turned away without a word or a payment, as a target out of range is.
  if (!TypedWhole16(v.InputText)) return;

  PlaceOrder(v, offer);
}

}  // namespace dustmarrow
