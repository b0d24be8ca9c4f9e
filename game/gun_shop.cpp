#include "game/gun_shop.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/guns.h"
#include "common/numbers.h"
#include "common/record_file.h"
#include "common/text.h"
#include "door/colours.h"

namespace dustmarrow {
namespace {

// Choices above this are refused however long the list is.
constexpr double kMostBuyable = 50;
// The name column of the price list.
constexpr std::size_t kNameWidth = 25;

// The product title, one letter at a time, each in the next colour of the cycle.
void CyclingTitle(Visit& v, const std::string& title) {
  constexpr std::array<int, 7> kCycle = {kBrightBlue,    kBrightCyan, kBrightGreen, kBrightRed,
                                         kBrightMagenta, kYellow,     kBrightWhite};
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
  v.Send(PadRight(PlainNumberText(static_cast<double>(number)), 7), kBrightRed);
  v.Send(name + PlainNumberText(gun.Cost), kBrightCyan);
  v.SendLine();
}

void BuyGun(Visit& v) {
  v.ClearScreen();
  v.Send("#     ", kBrightBlue);
  v.Send("Gun     ", kBrightRed);
  v.Send("                 Cost", kBrightWhite);
  v.SendLine();
  v.Send("-------------------------------------", kYellow);
  v.SendLine();

  const RecordFile guns = OpenGuns(v);
  const std::int64_t count = guns.Count();
  for (std::int64_t i = 1; i <= count; ++i) PriceListLine(v, i, DecodeGun(guns.Read(i)));
  v.SendLine();
  v.Send(" Which Gun [1-", kYellow);
  v.Send(PlainNumberText(static_cast<double>(count)), kYellow);
  v.Send("]: ", kYellow);
  v.ReadLine();

  // Compared as the rounded number itself, so that an answer too large for a 16-bit choice (1e12)
  // is simply out of range instead of wrapping onto a gun.
  const double choice = TypedWhole(v.InputText);
  if (!(choice >= 1 && choice <= static_cast<double>(count) && choice <= kMostBuyable)) return;

  const GunRecord gun = DecodeGun(guns.Read(static_cast<std::int64_t>(choice)));
  const std::string name(TrimRight(gun.GunName));
  WorkingPlayer& cowboy = v.CurrentPlayer;
  v.SendLine();
  v.Send("       That ", kBrightRed);
  v.Send(name, kBrightBlue);
  v.Send(" costs", kBrightRed);
  v.Send(AmountText(gun.Cost), kBrightBlue);
  v.Send(" Gold!!", kBrightRed);
  v.BlankLines(2);
  v.Send("  You Have", kYellow);
  v.Send(AmountText(cowboy.Gold), kBrightWhite);
  v.Send(" Gold!!", kYellow);
  v.BlankLines(2);

  if (static_cast<double>(cowboy.Gold) < static_cast<double>(gun.Cost)) {
    v.SendLine();
    v.Send(" You Don't Have Enough Credits!! ", kBrightRed);
    v.BlankLines(2);
    v.PressEnter();
    return;
  }

  v.SendLine();
  v.Send("   Purchase it? ", kBrightWhite);
  v.Answer(kBrightCyan);
  if (v.Choice() != "Y") return;

  v.Send(" You purchase the ", kYellow);
  v.Send(name, kBrightRed);
  v.Send(" for", kYellow);
  v.Send(AmountText(gun.Cost), kBrightRed);
  v.Send(" Gold!", kYellow);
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
    v.Send(" You have Nothing to Sell!! ", kBrightRed);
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
    v.Send(" We'll give you ", kBrightWhite);
    v.Send(PlainNumberText(static_cast<double>(offer)), kBrightRed);
    v.Send(" Gold for that used ", kBrightWhite);
    v.Send(Trim(cowboy.GunName), kBrightBlue);
    v.BlankLines(2);
    v.Send("   Accept? ", kBrightRed);
    v.Answer(kBrightBlue);
    if (v.Choice() != "Y") return;

    v.SendLine();
    v.Send(" Sold... ", kBrightRed);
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
  v.Send("              The ", kBrightWhite);
  CyclingTitle(v, v.ProductName);
  v.Send(" Gun Shop", kBrightWhite);
  v.BlankLines(2);
  v.Send("                  1", kBrightRed);
  v.Send(".", kBrightBlue);
  v.Send(" Buy A Gun", kYellow);
  v.SendLine();
  v.Send("                  2", kBrightRed);
  v.Send(".", kBrightBlue);
  v.Send(" Sell A Gun", kYellow);
  v.SendLine();
  v.SendLine();
  v.Send("         What would you like? ", kBrightBlue);
  v.Answer(kBrightRed);
  // The whole line decides here, not its last character.
  if (v.InputText == "1") {
    BuyGun(v);
  } else if (v.InputText == "2") {
    SellGun(v);
  }
}

}  // namespace dustmarrow
