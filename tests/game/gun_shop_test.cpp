/*
 * Plays complete visits to the gun shop through a simulated caller and compares the text sent, the
 * player's fields and the files with expected values. ShopVisit does the groundwork: its
 * constructor writes the player and price files and logs a cowboy on, Arm optionally puts a gun in
 * his hands, and Shop types the keys and runs GunShop to its end. The tests then inspect Caller()
 * and Player(), and sometimes save the player to look at the record on disk. The tests share only
 * constant data, since each builds its own visits, and most screens are checked in plain text,
 * with a few in colour.
 */
#include "game/gun_shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/game/town_support.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::GameHarness;
using testing::GunsFile;
using testing::Occurrences;
using testing::StartRemote;

// The descriptors of this process that are open on `path`.
int OpenDescriptors(const std::filesystem::path& path) {
  // The links under /proc/self/fd hold absolute, resolved paths, so the wanted path has to be
  // resolved the same way before comparing. This overload of canonical throws when the file does
  // not exist, so callers must make sure that it does.
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // A descriptor can vanish while the directory is being walked. With the error code,
    // read_symlink then returns an empty path, which never equals the wanted one, instead of
    // throwing.
    if (std::filesystem::read_symlink(entry.path(), error) == wanted) ++count;
  }
  return count;
}

// A name of 25 characters fills its column exactly; one of 40 (the whole field) is longer.
const std::vector<GunRecord> kGuns = {
    {"Derringer", 75, 3},
    {"Colt Peacemaker Revolver!", 150, 5},
    {"Winchester Repeating Rifle Model 1873 XL", 400, 9},
};

// The menu as a MONO caller receives it. It stops right after the question because the typed
// answer is echoed on the same line, so tests append the answer and "\r\n".
const char kShopText[] =
    "\x0c\r\n"
    " \r\n"
    "              The Dustmarrow Gun Shop\r\n"
    "\r\n"
    "                  1. Buy A Gun\r\n"
    "                  2. Sell A Gun\r\n"
    "\r\n"
    "         What would you like? ";

// The list for kGuns. Names are padded to 25 columns: the 25-character name runs straight into its
// cost, while the 40-character one pushes its cost to the right and gets a single space before it.
const char kListText[] =
    "\x0c\r\n"
    "#     Gun                      Cost\r\n"
    "-------------------------------------\r\n"
    "1      Derringer                75\r\n"
    "2      Colt Peacemaker Revolver!150\r\n"
    "3      Winchester Repeating Rifle Model 1873 XL 400\r\n"
    "\r\n"
    " Which Gun [1-3]: ";

// A visit to the shop by a new cowboy, John Smith, as a plain-text caller.
class ShopVisit {
 public:
  // Logs the cowboy on carrying `gold`, with `guns` as the price list.
  explicit ShopVisit(Real gold, const std::vector<GunRecord>& guns = kGuns,
                     const std::string& graphics = "MONO") {
    // Both files are in place before the log-on. The gold is set afterwards, straight in
    // CurrentPlayer, because h.visit can be used only once the start has succeeded.
    h.AddPlayers({Cowboy("John", "Smith")});
    h.dir.Write("guns.dat", GunsFile(guns));
    started = StartRemote(h, 1, graphics);
    if (started) h.visit->CurrentPlayer.Gold = gold;
  }
  // Changes just the player in memory, without looking at guns.dat, so a test can hand out a gun
  // that the list does not have. Call it before Shop.
  void Arm(const std::string& name, Real strength) {
    h.visit->CurrentPlayer.GunName = name;
    h.visit->CurrentPlayer.GunStrength = strength;
  }
  // Plays the shop with these keys; they must all be used, and guns.dat closed at the end.
  void Shop(const std::string& keys) {
    // A fatal assertion returns from Shop alone; the calling test carries on with its own checks.
    ASSERT_TRUE(started);
    h.Type(keys);
    ASSERT_TRUE(h.Play([](Visit& v) { GunShop(v); }));
    // This makes the key strings exact. If the shop ends before an expected prompt, the keys meant
    // for that prompt are still waiting here and the test fails.
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
    // OpenDescriptors needs an existing file, and one test keeps the list under another spelling
    // of the name.
    if (h.dir.Exists("guns.dat")) {
      EXPECT_EQ(OpenDescriptors(h.dir / "guns.dat"), 0) << "guns.dat left open";
    }
  }
  const WorkingPlayer& Player() const { return h.visit->CurrentPlayer; }

  GameHarness h;
  bool started = false;
};

TEST(GunShop, TitleLettersCycleThroughTheColours) {
  // Seven colours, 9 11 10 12 13 14 15, are dealt out to the ten letters of the name and start
  // again at the eighth, so the second "r" is 9 like the "D". The answer 3 opens neither list and
  // ends the visit.
  ShopVisit s(100, kGuns, "COLOR");
  s.Shop("3\r");
  EXPECT_EQ(ColourMarks(s.h.Caller()),
            "<clear><14>\x0c\r\n"
            " \r\n"
            "<15>              The "
            "<9>D<11>u<10>s<12>t<13>m<14>a<15>r<9>r<11>o<10>w"
            "<15> Gun Shop\r\n"
            "\r\n"
            "<12>                  1<9>.<14> Buy A Gun\r\n"
            "<12>                  2<9>.<14> Sell A Gun\r\n"
            "\r\n"
            "<9>         What would you like? <12>3\r\n");
}

TEST(GunShop, BuyingAGunAsTheCallerSeesIt) {
  ShopVisit s(100);
  // The keys answer in turn the menu, the gun number, the purchase question and the [ENTER]
  // prompt.
  s.Shop("1\r1\ry\r\r");
  EXPECT_EQ(s.h.Caller(), std::string(kShopText) + "1\r\n" + kListText +
                              "1\r\n"
                              "\r\n"
                              "       That Derringer costs 75 Gold!!\r\n"
                              "\r\n"
                              "  You Have 100 Gold!!\r\n"
                              "\r\n"
                              "\r\n"
                              "   Purchase it? y\r\n"
                              " You purchase the Derringer for 75 Gold!\r\n"
                              " \r\n"
                              "Press [ENTER] to continue...\r\n");
  EXPECT_EQ(s.Player().Gold, 25);
  EXPECT_EQ(s.Player().GunName, "Derringer");
  EXPECT_EQ(s.Player().GunStrength, 3);
  // A purchase leaves the price list as it was: there is no stock to run down.
  EXPECT_EQ(s.h.dir.Read("guns.dat"), GunsFile(kGuns));

  // Comparing the whole encoded record, built from a fresh cowboy, also proves that no field
  // changed beyond those set here.
  s.h.visit->SavePlayer();
  PlayerRecord expected = Cowboy("John", "Smith");
  expected.LastOn = "12-21-1989";
  expected.Gold = 25;
  expected.GunName = "Derringer";
  expected.GunStrength = 3;
  EXPECT_EQ(s.h.dir.Read("player.dat"), EncodePlayer(expected));
}

TEST(GunShop, PurchasePiecesCarryTheirColours) {
  ShopVisit s(100, kGuns, "COLOR");
  // 100 gold does not cover 150, so the purchase question is skipped and the last return answers
  // the [ENTER] prompt.
  s.Shop("1\r2\r\r");
  const std::string shown = ColourMarks(s.h.Caller());
  EXPECT_NE(shown.find("<9>#     <12>Gun     <15>                 Cost\r\n"
                       "<14>-------------------------------------\r\n"
                       "<12>1      <11>Derringer                75\r\n"
                       "<12>2      <11>Colt Peacemaker Revolver!150\r\n"),
            std::string::npos);
  EXPECT_NE(
      shown.find("<14> Which Gun [1-<14>3<14>]: 2\r\n"
                 "\r\n"
                 "<12>       That <9>Colt Peacemaker Revolver!<12> costs<9> 150<12> Gold!!\r\n"
                 "\r\n"
                 "<14>  You Have<15> 100<14> Gold!!\r\n"
                 "\r\n"
                 "\r\n"
                 "<12> You Don't Have Enough Credits!! \r\n"),
      std::string::npos);

  // A second visit is needed because the refusal and the purchase question exclude each other.
  ShopVisit buyer(100, kGuns, "COLOR");
  buyer.Shop("1\r1\ry\r\r");
  EXPECT_NE(ColourMarks(buyer.h.Caller())
                .find("<15>   Purchase it? <11>y\r\n"
                      "<14> You purchase the <12>Derringer<14> for<12> 75<14> Gold!\r\n"
                      " \r\n"),
            std::string::npos);
}

TEST(GunShop, ExactlyTheCostBuysAndReplacesTheGunCarriedWithoutPayment) {
  // 150 - 150 leaves 0, so the price check lets equality through. Any allowance for the old
  // Derringer would show up as gold left over.
  ShopVisit s(150);
  s.Arm("Derringer", 3);
  s.Shop("1\r2\ry\r\r");
  EXPECT_EQ(s.Player().Gold, 0);
  EXPECT_EQ(s.Player().GunName, "Colt Peacemaker Revolver!");
  EXPECT_EQ(s.Player().GunStrength, 5);
}

TEST(GunShop, TooLittleGoldIsRefused) {
  // One gold short of the 150 asked, the other side of the boundary.
  ShopVisit s(149);
  s.Shop("1\r2\r\r");
  EXPECT_TRUE(
      s.h.Caller().ends_with("  You Have 149 Gold!!\r\n"
                             "\r\n"
                             "\r\n"
                             " You Don't Have Enough Credits!! \r\n"
                             "\r\n"
                             "Press [ENTER] to continue...\r\n"));
  EXPECT_EQ(s.Player().Gold, 149);
  // The name of a cowboy without a gun may carry trailing blanks, hence the trim.
  EXPECT_EQ(TrimRight(s.Player().GunName), "none");
  EXPECT_EQ(s.Player().GunStrength, 0);
}

TEST(GunShop, PurchaseItGoesByTheLastCharacter) {
  // "okay" buys because it ends in y, while "yes" ends in s and declines, as does an empty answer.
  // The buying cases have one more return, for the [ENTER] prompt that follows a sale.
  struct Case {
    const char* keys;
    bool buys;
  } const kCases[] = {
      {"1\r1\ry\r\r", true},  {"1\r1\rY\r\r", true}, {"1\r1\rokay\r\r", true},
      {"1\r1\ryes\r", false}, {"1\r1\rn\r", false},  {"1\r1\r\r", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    ShopVisit s(100);
    s.Shop(c.keys);
    EXPECT_EQ(s.Player().Gold, c.buys ? 25 : 100);
    EXPECT_EQ(TrimRight(s.Player().GunName), c.buys ? "Derringer" : "none");
    EXPECT_EQ(Occurrences(s.h.Caller(), " You purchase the "), c.buys ? 1 : 0);
  }
}

TEST(GunShop, ChoicesOutsideTheListReturnWithoutAWord) {
  // Each answer ends the shop at once; 1.5 and 2.5 round to the even neighbour, 2.
  const char* const kRefused[] = {"0", "-1", "4", "3.5", "none", "", "1e12", "40000", "-70000"};
  // 3.5 rounds to 4, one past the end of the list, and text without a number is refused too. 40000
  // and -70000 do not fit a signed 16-bit integer, and 1e12 does not fit a 32-bit one either; none
  // may turn into a valid choice.
  for (const char* answer : kRefused) {
    SCOPED_TRACE(answer);
    // 1000 gold pays for any gun listed, so price cannot be the cause of a refusal.
    ShopVisit s(1000);
    s.Shop(std::string("1\r") + answer + "\r");
    EXPECT_TRUE(s.h.Caller().ends_with(std::string(kListText) + answer + "\r\n"));
    EXPECT_EQ(s.Player().Gold, 1000);
  }
  // In " 2 guns" the leading blank and the trailing words are ignored, leaving 2.
  for (const char* answer : {"1.5", "2.5", " 2 guns"}) {
    SCOPED_TRACE(answer);
    ShopVisit s(1000);
    s.Shop(std::string("1\r") + answer + "\ry\r\r");
    EXPECT_EQ(s.Player().GunName, "Colt Peacemaker Revolver!");
  }
}

TEST(GunShop, OnlyTheWholeAnswerOneOrTwoOpensAList) {
  // The menu answer is compared as text, unlike the gun number: " 1" opens nothing here, although
  // " 2 guns" picks a gun at the next prompt.
  for (const char* answer : {"11", " 1", "1 ", "x1", "b", ""}) {
    SCOPED_TRACE(answer);
    ShopVisit s(100);
    s.Shop(std::string(answer) + "\r");
    EXPECT_EQ(s.h.Caller(), std::string(kShopText) + answer + "\r\n");
  }
}

TEST(GunShop, SixtyGunsAreAllListedButOnlyFiftyCanBeBought) {
  std::vector<GunRecord> guns;
  // Gun i costs i and has strength i. With 100 gold each is affordable, so 51 is turned down for
  // its number and not for its price.
  for (int i = 1; i <= 60; ++i) guns.push_back({"Gun " + std::to_string(i), i, i});
  {
    ShopVisit s(100, guns);
    // The list runs past a page: "c" at the More prompt lets it run on.
    s.Shop("1\rc\r51\r");
    std::string listed;
    for (int i = 1; i <= 60; ++i) {
      const std::string number = std::to_string(i);
      const std::string name = "Gun " + number;
      // The number is padded to 7 columns and the name to 25, as in kListText.
      listed += number + std::string(7 - number.size(), ' ') + name +
                std::string(25 - name.size(), ' ') + number + "\r\n";
      // The pause comes once, after the 19th gun; after "c" the other 41 follow without another.
      if (i == 19) listed += "\r\nMore [y/n/c] \r\nc\r\n";
    }
    EXPECT_TRUE(s.h.Caller().ends_with(listed + "\r\n Which Gun [1-60]: 51\r\n"));
    EXPECT_EQ(s.Player().Gold, 100);
    EXPECT_EQ(TrimRight(s.Player().GunName), "none");
  }
  {
    ShopVisit s(100, guns);
    // The highest number that can be bought: 100 - 50 leaves 50 gold.
    s.Shop("1\rc\r50\ry\r\r");
    EXPECT_EQ(s.Player().Gold, 50);
    EXPECT_EQ(s.Player().GunName, "Gun 50");
    EXPECT_EQ(s.Player().GunStrength, 50);
  }
}

TEST(GunShop, ALongNameIsStoredAsTheFirstThirtyCharacters) {
  ShopVisit s(1000);
  s.Shop("1\r3\ry\r\r");
  EXPECT_NE(s.h.Caller().find(
                "       That Winchester Repeating Rifle Model 1873 XL costs 400 Gold!!\r\n"),
            std::string::npos);
  // In memory the name keeps its 40 characters; the cut happens on saving, where the name takes 30
  // bytes from offset 100 of the record.
  EXPECT_EQ(s.Player().GunName, "Winchester Repeating Rifle Model 1873 XL");
  s.h.visit->SavePlayer();
  EXPECT_EQ(s.h.dir.Read("player.dat").substr(100, 30), "Winchester Repeating Rifle Mod");
}

TEST(GunShop, TheListIsReadAfreshOnEveryVisitToIt) {
  ShopVisit s(100);
  // The empty gun number leaves the shop with the old list already read once. The same visit then
  // goes on with a new file, so prices remembered from the first call would show.
  s.Shop("1\r\r");
  s.h.dir.Write("guns.dat", GunsFile({{"Bowie Knife", 20, 1}}));
  // Drops the first visit's output so that the search below can match only the second.
  s.h.ClearCaller();
  s.Shop("1\r1\ry\r\r");
  EXPECT_NE(s.h.Caller().find("1      Bowie Knife              20\r\n"
                              "\r\n"
                              " Which Gun [1-1]: "),
            std::string::npos);
  EXPECT_EQ(s.Player().GunName, "Bowie Knife");
  EXPECT_EQ(s.Player().Gold, 80);
}

TEST(GunShop, AMissingListIsCreatedEmpty) {
  ShopVisit s(100);
  s.h.dir.Remove("guns.dat");
  // An empty list gives the range [1-0], so even 1 is out of range and the shop ends without a
  // message.
  s.Shop("1\r1\r");
  EXPECT_TRUE(
      s.h.Caller().ends_with("#     Gun                      Cost\r\n"
                             "-------------------------------------\r\n"
                             "\r\n"
                             " Which Gun [1-0]: 1\r\n"));
  EXPECT_TRUE(s.h.dir.Exists("guns.dat"));
  EXPECT_EQ(s.h.dir.Read("guns.dat"), "");
  EXPECT_EQ(s.Player().Gold, 100);
}

TEST(GunShop, TheListIsFoundWhateverTheCaseOfItsName) {
  ShopVisit s(100);
  s.h.dir.Remove("guns.dat");
  s.h.dir.Write("GUNS.DAT", GunsFile(kGuns));
  s.Shop("1\r1\ry\r\r");
  EXPECT_EQ(s.Player().GunName, "Derringer");
  // Had the shop missed GUNS.DAT, it would have created an empty guns.dat beside it, as in the
  // test above.
  EXPECT_FALSE(s.h.dir.Exists("guns.dat"));
  // Shop skips its own descriptor check here, because guns.dat does not exist.
  EXPECT_EQ(OpenDescriptors(s.h.dir / "GUNS.DAT"), 0);
}

// Two guns of the strength of the one carried: the earlier sets the price.
const std::vector<GunRecord> kSecondHand = {
    {"Bowie Knife", 20, 1},
    {"Pocket Pistol", 75, 3},
    {"Derringer", 90, 3},
};

// The price goes by strength, not by name: Pocket Pistol is the first of strength 3, so its 75
// counts and not the Derringer's 90. Half of 75 is 37.5, cut to 37; rounding to even would give
// 38. The offer still names the gun carried, without its padding.
TEST(GunShop, AGunOfCostSeventyFiveSellsForThirtySeven) {
  ShopVisit s(100, kSecondHand);
  s.Arm("Derringer                     ", 3);
  s.Shop("2\ry\r\r");
  EXPECT_EQ(s.h.Caller(), std::string(kShopText) +
                              "2\r\n"
                              " \r\n"
                              " We'll give you 37 Gold for that used Derringer\r\n"
                              "\r\n"
                              "   Accept? y\r\n"
                              "\r\n"
                              " Sold... \r\n"
                              "\r\n"
                              "Press [ENTER] to continue...\r\n");
  EXPECT_EQ(s.Player().Gold, 137);
  EXPECT_EQ(TrimRight(s.Player().GunName), "none");
  EXPECT_EQ(s.Player().GunStrength, 0);
}

TEST(GunShop, SalePiecesCarryTheirColours) {
  ShopVisit s(100, kSecondHand, "COLOR");
  s.Arm("Derringer", 3);
  // A capital Y accepts as well.
  s.Shop("2\rY\r\r");
  EXPECT_TRUE(ColourMarks(s.h.Caller())
                  .ends_with("<12>2\r\n"
                             " \r\n"
                             "<15> We'll give you <12>37<15> Gold for that used <9>Derringer\r\n"
                             "\r\n"
                             "<12>   Accept? <9>Y\r\n"
                             "\r\n"
                             "<12> Sold... \r\n"
                             "\r\n"
                             "<15>Press <12>[ENTER]<15> to continue...\r\n"));
}

TEST(GunShop, ADeclinedOfferEndsTheSearch) {
  for (const char* answer : {"n", "yes", ""}) {
    SCOPED_TRACE(answer);
    ShopVisit s(100, kSecondHand);
    s.Arm("Derringer", 3);
    s.Shop(std::string("2\r") + answer + "\r");
    // The Derringer at 90 also has strength 3, so a search that went on after the refusal would
    // make a second offer.
    EXPECT_EQ(Occurrences(s.h.Caller(), " We'll give you "), 1);
    EXPECT_TRUE(s.h.Caller().ends_with("   Accept? " + std::string(answer) + "\r\n"));
    EXPECT_EQ(s.Player().Gold, 100);
    EXPECT_EQ(s.Player().GunName, "Derringer");
    EXPECT_EQ(s.Player().GunStrength, 3);
  }
}

TEST(GunShop, NothingToSellWithoutAGun) {
  for (const char* name : {"none", "None", "NONE ", "none                          "}) {
    SCOPED_TRACE(name);
    ShopVisit s(100, kSecondHand);
    // Strength 3 would find a buyer, so it is the name alone that stops the sale, whatever its
    // case or trailing blanks.
    s.Arm(name, 3);
    s.Shop("2\r\r");
    EXPECT_EQ(s.h.Caller(), std::string(kShopText) +
                                "2\r\n"
                                "\r\n"
                                " You have Nothing to Sell!! \r\n"
                                "\r\n"
                                "\r\n"
                                "Press [ENTER] to continue...\r\n");
    EXPECT_EQ(s.Player().Gold, 100);
  }
}

TEST(GunShop, AGunOfAStrengthNotListedFindsNoBuyer) {
  ShopVisit s(100, kSecondHand);
  s.Arm("Buffalo Gun", 12);
  // No gun in the list has strength 12. The visit ends after a blank line with no message and no
  // [ENTER] prompt, so no further return is typed.
  s.Shop("2\r");
  EXPECT_EQ(s.h.Caller(), std::string(kShopText) + "2\r\n \r\n");
  EXPECT_EQ(s.Player().Gold, 100);
  EXPECT_EQ(s.Player().GunName, "Buffalo Gun");
  EXPECT_EQ(s.Player().GunStrength, 12);
}

}  // namespace
}  // namespace dustmarrow
