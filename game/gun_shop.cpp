#include "game/gun_shop.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/guns.h"
#include "common/numbers.h"
#include "common/record_file.h"
#include "common/text.h"

namespace dustmarrow {
namespace {

// Choices above this are refused however long the list is.
constexpr double kMostBuyable = 50;
// The name column of the price list.
constexpr std::size_t kNameWidth = 25;

// The product title, one letter at a time, each in the next colour of the cycle.
void CyclingTitle(Visit& v, const std::string& title) {
  constexpr std::array<int, 7> kCycle = {9, 11, 10, 12, 13, 14, 15};
  for (std::size_t i = 0; i < title.size(); ++i) {
    v.Send(title.substr(i, 1), kCycle[i % kCycle.size()]);
  }
}

RecordFile OpenGuns(Visit& v) {
  return RecordFile(v.InstallFile(kGunsFile), kGunRecordLength);
}

// One line of the price list. A name too long for its column is shown whole with one blank
// before the price, so that neither the name nor the price is lost; the price of that line alone
// stands further right.
void PriceListLine(Visit& v, std::int64_t number, const GunRecord& gun) {
  std::string name(TrimRight(gun.GunName));
  name = name.size() <= kNameWidth ? PadRight(name, kNameWidth) : name + " ";
  v.Send(PadRight(PlainNumberText(static_cast<double>(number)), 7), 12);
  v.Send(name + PlainNumberText(gun.Cost), 11);
  v.SendLine();
}

void BuyGun(Visit& v) {
  v.ClearScreen();
  v.Send("#     ", 9);
  v.Send("Gun     ", 12);
  v.Send("                 Cost", 15);
  v.SendLine();
  v.Send("-------------------------------------", 14);
  v.SendLine();

  const RecordFile guns = OpenGuns(v);
  const std::int64_t count = guns.Count();
  for (std::int64_t i = 1; i <= count; ++i) PriceListLine(v, i, DecodeGun(guns.Read(i)));
  v.SendLine();
  v.Send(" Which Gun [1-", 14);
  v.Send(PlainNumberText(static_cast<double>(count)), 14);
  v.Send("]: ", 14);
  v.ReadLine();

  // Compared as the rounded number itself, so that an answer too large for a 16-bit choice (1e12)
  // is simply out of range instead of wrapping onto a gun.
  const double choice = TypedWhole(v.InputText);
  if (!(choice >= 1 && choice <= static_cast<double>(count) && choice <= kMostBuyable)) return;

  const GunRecord gun = DecodeGun(guns.Read(static_cast<std::int64_t>(choice)));
  const std::string name(TrimRight(gun.GunName));
  WorkingPlayer& cowboy = v.CurrentPlayer;
  v.SendLine();
  v.Send("       That ", 12);
  v.Send(name, 9);
  v.Send(" costs", 12);
  v.Send(AmountText(gun.Cost), 9);
  v.Send(" Gold!!", 12);
  v.BlankLines(2);
  v.Send("  You Have", 14);
  v.Send(AmountText(cowboy.Gold), 15);
  v.Send(" Gold!!", 14);
  v.BlankLines(2);

  if (static_cast<double>(cowboy.Gold) < static_cast<double>(gun.Cost)) {
    v.SendLine();
    v.Send(" You Don't Have Enough Credits!! ", 12);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }

  v.SendLine();
  v.Send("   Purchase it? ", 15);
  v.Answer(11);
  if (v.Choice() != "Y") return;

  v.Send(" You purchase the ", 14);
  v.Send(name, 12);
  v.Send(" for", 14);
  v.Send(AmountText(gun.Cost), 12);
  v.Send(" Gold!", 14);
  v.SendLine();
  // The gun carried before is replaced without payment.
  cowboy.Gold -= static_cast<Real>(gun.Cost);
  cowboy.GunName = name;
  cowboy.GunStrength = static_cast<Real>(gun.GunStrength);
  v.Line(" ");
  v.PressEnter();
}

void SellGun(Visit& v) {
  WorkingPlayer& cowboy = v.CurrentPlayer;
  if (Upper(TrimRight(cowboy.GunName)) == "NONE") {
    v.SendLine();
    v.Send(" You have Nothing to Sell!! ", 12);
    v.BlankLines(3);
    v.PressEnter();
    return;
  }

  v.Line(" ");
  const RecordFile guns = OpenGuns(v);
  const std::int64_t count = guns.Count();
  // The gun carried is known by its strength alone: the first gun of the list as strong as it
  // sets the price, and the search ends there whatever the answer.
  for (std::int64_t i = 1; i <= count; ++i) {
    const GunRecord gun = DecodeGun(guns.Read(i));
    if (static_cast<double>(gun.GunStrength) != static_cast<double>(cowboy.GunStrength)) continue;

    const std::int64_t offer = static_cast<std::int64_t>(gun.Cost) / 2;
    v.Send(" We'll give you ", 15);
    v.Send(PlainNumberText(static_cast<double>(offer)), 12);
    v.Send(" Gold for that used ", 15);
    v.Send(Trim(cowboy.GunName), 9);
    v.BlankLines(2);
    v.Send("   Accept? ", 12);
    v.Answer(9);
    if (v.Choice() != "Y") return;

    v.SendLine();
    v.Send(" Sold... ", 12);
    v.SendLine();
    cowboy.Gold += static_cast<Real>(offer);
    cowboy.GunName = "none";
    cowboy.GunStrength = 0;
    v.SendLine();
    v.PressEnter();
    return;
  }
}

}  // namespace

void GunShop(Visit& v) {
  v.ClearScreen();
  v.Line(" ");
  v.Send("              The ", 15);
  CyclingTitle(v, v.ProductName);
  v.Send(" Gun Shop", 15);
  v.BlankLines(2);
  v.Send("                  1", 12);
  v.Send(".", 9);
  v.Send(" Buy A Gun", 14);
  v.SendLine();
  v.Send("                  2", 12);
  v.Send(".", 9);
  v.Send(" Sell A Gun", 14);
  v.SendLine();
  v.SendLine();
  v.Send("         What would you like? ", 9);
  v.Answer(12);
  // The whole line decides here, not its last character.
  if (v.InputText == "1") {
    BuyGun(v);
  } else if (v.InputText == "2") {
    SellGun(v);
  }
}

}  // namespace dustmarrow
