/*
 * Plays visits to BribeIndians with scripted prices and typed keys, then compares the caller's
 * text, the gold of the visit's player and the bytes of player.dat. Expected records are built
 * from a copy of the file made before the visit, so a stray change to any other byte shows up.
 * Prices and keys have to be queued before the screen is played, and leftovers of either count as
 * failures. The fixture serves tests that look at whole files and screens, while Offer gives each
 * row of a table its own fresh visit.
 */
#include "game/bribe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>

#include "tests/game/town_support.h"
#include "tests/support/file_faults.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::FileFaults;
using testing::FreeSlot;
using testing::GameHarness;
using testing::Occurrences;
using testing::ScriptedRandom;
using testing::StartRemote;

// The paying cowboy is record 1, with 5000 gold; record 2 a rival; record 3 a free slot.
class BribeTest : public ::testing::Test {
 protected:
  void Start(const std::string& graphics = "MONO") {
    PlayerRecord payer = Cowboy("John", "Smith");
    payer.Gold = 5000;
    h.AddPlayers({payer, Cowboy("Mary", "Ann Smith", "Calamity", "Jane"), FreeSlot()});
    // Copied before the visit starts, so that nothing the visit writes is taken for the old state.
    before = h.dir.Read("player.dat");
    h.platform.random = &random;
    ASSERT_TRUE(StartRemote(h, 1, graphics));
  }
  // Each played bribe uses up one price, whether the offer is accepted or refused.
  void Price(int price) { random.AddWhole(price, 10001); }
  void Bribe(const std::string& keys) {
    h.Type(keys);
    ASSERT_TRUE(h.Play([](Visit& v) { BribeIndians(v); }));
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
  }
  void TearDown() override { EXPECT_EQ(random.Left(), 0u) << "prices left over"; }
  // Record n of the file as it was before the visit.
  std::string Before(std::int64_t n) const {
    // Records count from 1, so record 2 starts one record length into the file.
    return before.substr(static_cast<std::size_t>(n - 1) * kPlayerRecordLength,
                         kPlayerRecordLength);
  }
  // Record n as the order leaves it: the date and the order changed, every other byte as it was.
  std::string Ordered(std::int64_t n) const {
    std::string record = Before(n);
    record.replace(0, 10, "12-21-1989");
    // The order is a two-byte number, low byte first, so 1 is 01 00. The explicit length keeps the
    // zero byte in the string.
    record.replace(90, 2, std::string("\x01\x00", 2));
    return record;
  }
  // The payer's record n as the payment leaves it: his date and `gold`, every other byte as it was.
  std::string Paid(std::int64_t n, std::int32_t gold) const {
    std::string record = Before(n);
    record.replace(0, 10, "12-21-1989");
    for (int i = 0; i < 4; ++i) {
      // Four bytes, low byte first: 2000 is 0x7D0 and is stored as D0 07 00 00. The shift is done
      // before the mask.
      record[92 + i] = static_cast<char>(static_cast<std::uint32_t>(gold) >> (8 * i) & 0xFF);
    }
    return record;
  }
  Real Gold() const { return h.visit->CurrentPlayer.Gold; }

  GameHarness h;
  ScriptedRandom random;
  std::string before;
};

const char kOfferText[] =
    "\x0c\r\n"
    "\r\n"
    "      Bribe The Indians \r\n"
    "\r\n"
    "  How much gold do you offer? ";

const char kAcceptText[] =
    "\r\n"
    "\r\n"
    " We Accept! \r\n"
    "\r\n"
    " Please Enter Player Number For Indians to Attack? ";

TEST_F(BribeTest, TheOrderIsWrittenIntoTheTargetsRecordAndTheGoldPaid) {
  Start();
  Price(2500);
  // The offer is paid, not the price: 3000 against 2500 leaves 2000 of 5000.
  Bribe("3000\r2\r");
  EXPECT_EQ(h.Caller(), std::string(kOfferText) + "3000\r\n" + "\r\n" + kAcceptText + "2\r\n");
  EXPECT_EQ(Gold(), 2000);
  // The payment is stored with the order: neither stands in the file without the other.
  EXPECT_EQ(h.dir.Read("player.dat"), Paid(1, 2000) + Ordered(2) + Before(3));
  EXPECT_EQ(h.visit->Opponent.IndiansHired, 1);
}

TEST_F(BribeTest, PiecesCarryTheirColours) {
  Start("COLOR");
  Price(10000);
  Price(0);
  // 4999 falls short of the price of 10000; the second Enter answers the prompt below the refusal.
  Bribe("4999\r\r");
  // An offer of 0 meets a price of 0. The own number brings the question back, and the empty
  // answer then leaves without an order.
  Bribe("0\r1\r\r");
  EXPECT_EQ(ColourMarks(h.Caller()),
            "<clear><14>\x0c\r\n"
            "\r\n"
            "<9>      Bribe The Indians \r\n"
            "\r\n"
            "<15>  How much gold do you offer? <12>4999\r\n"
            "\r\n"
            "\r\n"
            "<12> We Need more than that! \r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n"
            "<clear><14>\x0c\r\n"
            "\r\n"
            "<9>      Bribe The Indians \r\n"
            "\r\n"
            "<15>  How much gold do you offer? <12>0\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "<12> We Accept! \r\n"
            "\r\n"
            "<15> Please Enter Player Number For Indians to Attack? <12>1\r\n"
            "\r\n"
            "<12> Not Yourself!!! \r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "<12> We Accept! \r\n"
            "\r\n"
            "<15> Please Enter Player Number For Indians to Attack? <12>\r\n");
  EXPECT_EQ(Gold(), 5000);
  EXPECT_EQ(h.dir.Read("player.dat"), before);
}

TEST_F(BribeTest, OwnNumberAndFreeRecordAskAgainWithoutAskingForGoldAgain) {
  Start();
  Price(100);
  // One price covers all three answers, because only the target is asked again: 1 is the payer, 3
  // the free slot, and 2 takes the order.
  Bribe("100\r1\r3\r2\r");
  EXPECT_EQ(h.Caller(), std::string(kOfferText) + "100\r\n" + "\r\n" + kAcceptText +
                            "1\r\n"
                            "\r\n"
                            " Not Yourself!!! \r\n"
                            "\r\n" +
                            kAcceptText +
                            "3\r\n"
                            "\r\n"
                            "\r\n"
                            " That Player Doesn't Exist!! \r\n"
                            "\r\n" +
                            kAcceptText + "2\r\n");
  EXPECT_EQ(Gold(), 4900);
  EXPECT_EQ(h.dir.Read("player.dat"), Paid(1, 4900) + Ordered(2) + Before(3));
}

TEST_F(BribeTest, TwoBribesOnTheSameTargetCostBothOffersAndGiveOneOrder) {
  Start();
  Price(1000);
  Price(1500);
  Bribe("1000\r2\r");
  Bribe("1500\r2\r");
  EXPECT_EQ(random.Used(), 2u);
  // 5000 less 1000 less 1500. The order field is set to 1 rather than counted up, so the second
  // bribe leaves it as it was.
  EXPECT_EQ(Gold(), 2500);
  EXPECT_EQ(h.dir.Read("player.dat"), Paid(1, 2500) + Ordered(2) + Before(3));
}

TEST_F(BribeTest, ThePriceIsDrawnOnceTheOfferIsTyped) {
  Start();
  // A random source that notes what the caller had seen when the price was drawn.
  struct Watched : RandomSource {
    double Rnd() override {
      seen = caller();
      // A draw of 0 gives a price of 0, which the offer of 0 meets; the empty target then ends the
      // screen.
      return 0;
    }
    std::function<std::string()> caller;
    std::string seen;
  } watched;
  watched.caller = [this] { return h.Caller(); };
  // Takes the place of the scripted source, whose empty script leaves nothing for TearDown to
  // complain of.
  h.platform.random = &watched;
  h.Type("0\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { BribeIndians(v); }));
  EXPECT_EQ(watched.seen, std::string(kOfferText) + "0\r\n");
}

TEST_F(BribeTest, TheRecordGoesBackByteForByte) {
  // A rival whose gold a real cannot hold exactly and whose name fields end in zero bytes.
  PlayerRecord rival = Cowboy("Mary", "Ann Smith", "Calamity", "Jane");
  // Both amounts are odd and above 2^24 (16777216), where a real with 24 bits of precision holds
  // only even whole numbers. A record written back from such reals would differ.
  rival.Gold = 20000001;
  rival.Bank = 16777217;
  std::string bytes = EncodePlayer(rival);
  // The first name starts at offset 10, after the date; its four letters stay and the 11 bytes
  // behind them become zero. Writing the name out again with other padding would change them.
  bytes.replace(10 + 4, 11, std::string(11, '\0'));
  h.AddPlayers({Cowboy("John", "Smith")});
  // Appended as raw bytes, so that the zeros reach the file untouched.
  h.dir.Write("player.dat", h.dir.Read("player.dat") + bytes);
  before = h.dir.Read("player.dat");
  h.platform.random = &random;
  ASSERT_TRUE(StartRemote(h, 1));
  Price(0);
  Bribe("50\r2\r");
  // The payer starts with 100 gold here, so an offer of 50 leaves 50.
  EXPECT_EQ(h.dir.Read("player.dat"), Paid(1, 50) + Ordered(2));
  EXPECT_EQ(Gold(), 50);
}

// A fresh visit of John Smith (record 1, carrying `gold`) against Mary (record 2) at `price`.
struct Offer {
  Offer(Real gold, int price, const std::string& keys) {
    random.AddWhole(price, 10001);
    h.AddPlayers({Cowboy("John", "Smith"), Cowboy("Mary", "Ann Smith"), FreeSlot()});
    before = h.dir.Read("player.dat");
    h.platform.random = &random;
    if (!StartRemote(h, 1)) {
      // A constructor cannot use the ASSERT macros, which return from the function, so it records
      // the failure and leaves by hand.
      ADD_FAILURE() << "the visit did not start";
      return;
    }
    // Changed in the visit alone; the file keeps the old amount, so a refused offer must leave it
    // equal to the copy.
    h.visit->CurrentPlayer.Gold = gold;
    h.Type(keys);
    EXPECT_TRUE(h.Play([](Visit& v) { BribeIndians(v); }));
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
    EXPECT_EQ(random.Left(), 0u);
  }
  Real Gold() const { return h.visit->CurrentPlayer.Gold; }

  GameHarness h;
  ScriptedRandom random;
  std::string before;
};

TEST(BribeIndians, OffersThatAreRefused) {
  const std::string kNotThatMuch = "           You Don't Have That Much ";
  const std::string kNeedMore = " We Need more than that! ";
  // The gold carried is compared before the 16-bit limit: 40000 with 5000 gold gets a refusal,
  // with 100000 gold it ends silently. 65636 less 65536 is 100, which would beat the price of 50
  // if the number wrapped. Negative offers are refused even at a price of 0.
  struct Case {
    const char* what;
    Real gold;
    int price;
    const char* offer;
    const std::string* refusal;  // nothing: back to the menu without a word
  } const kCases[] = {
      {"more than is carried", 5000, 0, "5001", &kNotThatMuch},
      {"less than the price", 5000, 3000, "2999", &kNeedMore},
      {"nothing against a price", 5000, 1, "", &kNeedMore},
      {"a negative offer against no price", 5000, 0, "-1", &kNeedMore},
      {"below 16 bits", 5000, 0, "-70000", &kNeedMore},
      {"beyond 16 bits with too little gold", 5000, 0, "40000", &kNotThatMuch},
      {"more than a real holds", 5000, 0, "1e40", &kNotThatMuch},
      {"beyond 16 bits though the gold is there", 100000, 0, "40000", nullptr},
      {"what wraps to 100 though the gold is there", 100000, 50, "65636", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A refusal waits for Enter and needs a second one; the silent return does not, and an extra
    // key would be left over.
    Offer o(c.gold, c.price, std::string(c.offer) + (c.refusal != nullptr ? "\r\r" : "\r"));
    EXPECT_EQ(o.Gold(), c.gold);
    EXPECT_EQ(o.h.dir.Read("player.dat"), o.before);
    const std::string answered = std::string(kOfferText) + c.offer + "\r\n\r\n";
    if (c.refusal != nullptr) {
      EXPECT_EQ(o.h.Caller(),
                answered + "\r\n" + *c.refusal + "\r\n\r\nPress [ENTER] to continue...\r\n");
    } else {
      EXPECT_EQ(o.h.Caller(), answered);
    }
  }
}

TEST_F(BribeTest, AWriteThatFailsPlacesNoOrderAndTakesNoGold) {
  struct Case {
    const char* what;
    std::vector<CallOutcome> script;  // the writes of player.dat: the order, the payment, then on
  } const kCases[] = {
      {"the order", {FileFaults::Fail(ENOSPC)}},
      {"the payment after the order", {FileFaults::Pass(), FileFaults::Fail(ENOSPC)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own file and visit, so the fixture's harness and prices stay unused.
    GameHarness fresh;
    ScriptedRandom prices;
    PlayerRecord payer = Cowboy("John", "Smith");
    payer.Gold = 5000;
    fresh.AddPlayers({payer, Cowboy("Mary", "Ann Smith", "Calamity", "Jane")});
    const std::string at_start = fresh.dir.Read("player.dat");
    fresh.platform.random = &prices;
    ASSERT_TRUE(StartRemote(fresh, 1));
    prices.AddWhole(2500, 10001);
    FileFaults faults;
    // Set after the visit has started, so that writes made while starting do not use up the
    // script.
    faults.On(FileCall::kWrite, kPlayerFile, c.script);
    fresh.Type("3000\r2\r");
    EXPECT_FALSE(fresh.Play([](Visit& v) { BribeIndians(v); }));
    // In the second case the order had already been written when the payment failed, so the
    // target's old bytes have to be put back.
    EXPECT_EQ(fresh.status, 1);
    // The target as he was; the payer, stored by the error trap, with every coin he had.
    EXPECT_EQ(fresh.dir.Read("player.dat").substr(kPlayerRecordLength),
              at_start.substr(kPlayerRecordLength));
    EXPECT_EQ(fresh.Players()[0].Gold, 5000);
    EXPECT_EQ(fresh.Players()[1].IndiansHired, 0);
  }
}

TEST(BribeIndians, AnOfferOfAllTheGoldOrJustThePriceIsAccepted) {
  // Fractions do not reach the gold: 10000.4 costs 10000 and 2.5 costs 2. An offer of 0 at a price
  // of 0 costs nothing and still places the order.
  struct Case {
    Real gold;
    int price;
    const char* offer;
    Real gold_after;
  } const kCases[] = {
      {5000, 5000, "5000", 0},         {5000, 0, "5000", 0},
      {5000, 777, "777", 4223},        {5000, 0, "0", 5000},
      {15000, 10000, "10000.4", 5000}, {5000, 2, "2.5", 4998},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offer);
    Offer o(c.gold, c.price, std::string(c.offer) + "\r2\r");
    EXPECT_EQ(o.h.Players()[1].IndiansHired, 1);
    EXPECT_EQ(o.Gold(), c.gold_after);
  }
}

TEST(BribeIndians, ATargetOutOfRangeEndsTheScreenWithoutPaying) {
  // The file has three records, so 4 is just past the end. 3.5 ends the screen too, so it is not
  // cut down to 3, the free slot, which would ask again. 65538 would become 2, a real target, if
  // it wrapped at 65536.
  for (const char* target : {"", "0", "-1", "4", "3.5", "nobody", "-70000", "65538", "1e12"}) {
    SCOPED_TRACE(target);
    Offer o(100, 0, std::string("10\r") + target + "\r");
    EXPECT_TRUE(o.h.Caller().ends_with(std::string(kAcceptText) + target + "\r\n"));
    // The offer of 10 was accepted, but gold is taken only along with an order.
    EXPECT_EQ(o.Gold(), 100);
    EXPECT_EQ(o.h.dir.Read("player.dat"), o.before);
  }
}

}  // namespace
}  // namespace dustmarrow
