/*
 * Plays Heal and CommitSuicide as visits by a remote caller: typed keys go in, and the caller's
 * screen, the player in memory and the files that result are compared. The healing tests go
 * through Visitor, which runs the whole visit in its constructor, so a test only inspects what is
 * left afterwards. The suicide tests build their own harness because they need a second cowboy,
 * failing writes or the news and error files. Play's result tells whether the visit goes on (true)
 * or has ended (false).
 */
#include "game/doctor.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/game/town_support.h"
#include "tests/support/file_faults.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::FileFaults;
using testing::GameHarness;
using testing::StartRemote;

// A visit to the doctor by a cowboy carrying `gold` with 45 strength.
struct Visitor {
  Visitor(Real gold, const std::string& keys, const std::string& graphics = "MONO") {
    h.AddPlayers({Cowboy("John", "Smith")});
    // A gtest ASSERT returns from the enclosing function and does not compile in a constructor, so
    // the failure is recorded by hand and the return keeps the lines below away from the visit.
    if (!StartRemote(h, 1, graphics)) {
      ADD_FAILURE() << "the visit did not start";
      return;
    }
    // Gold is set in memory once the visit has started, so the amount reaches Heal without passing
    // through the player file.
    h.visit->CurrentPlayer.Gold = gold;
    h.Type(keys);
    EXPECT_TRUE(h.Play([](Visit& v) { Heal(v); }));
    // Ties the keys to the number of waits: a case typed as "2\r\r" passes only if something read
    // the second Enter, here the pause after a refusal.
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
  }
  const WorkingPlayer& Player() const { return h.visit->CurrentPlayer; }

  GameHarness h;
};

// The caller passes the gold with its sign column, " 100" or "-3", because the text before it ends
// right after "have".
std::string DoctorText(const std::string& gold) {
  return "\x0c\r\n"
         "\r\n"
         "               Heal at the Doctors Den \r\n"
         "\r\n"
         " Healing Costs 5 Gold Each!\r\n"
         "\r\n"
         " You have" +
         gold + " Gold\r\n";
}

// At 5 gold a point, 100 gold offers 100 / 5 = 20 points; buying them all leaves 0 gold and 45 +
// 20 = 65 strength.
TEST(Heal, AHundredGoldBuysTwentyPoints) {
  Visitor d(100, "20\r");
  EXPECT_EQ(d.h.Caller(), DoctorText(" 100") +
                              "                 How many would you like? \r\n"
                              "           You May Heal upto [20] \r\n"
                              "                  -=> 20\r\n"
                              "\r\n");
  EXPECT_EQ(d.Player().Gold, 0);
  EXPECT_EQ(d.Player().Strength, 65);
}

// Asking for 2 points with 7 gold shows the offer and the refusal in one visit: 7 / 5 = 1.4 is
// offered as 1, and the second Enter answers the pause. Gold and strength stay as they were.
TEST(Heal, PiecesCarryTheirColours) {
  Visitor d(7, "2\r\r", "COLOR");
  EXPECT_EQ(ColourMarks(d.h.Caller()),
            "<clear><14>\x0c\r\n"
            "\r\n"
            "<12>               Heal at the Doctors Den \r\n"
            "\r\n"
            "<9> Healing Costs 5 Gold Each!\r\n"
            "\r\n"
            "<14> You have 7 Gold\r\n"
            "<12>                 How many would you like? \r\n"
            "<15>           You May Heal upto <10>[<13>1<10>] \r\n"
            "<9>                  -=> <11>2\r\n"
            "\r\n"
            "\r\n"
            "<12> You Can't Heal That Much!! \r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
  EXPECT_EQ(d.Player().Gold, 7);
  EXPECT_EQ(d.Player().Strength, 45);
}

// Below the price of one point the question is not asked, so the single Enter answers the pause.
// Some gold but less than 5, even 4.99, gets one message; zero or a debt gets the other.
TEST(Heal, TooLittleGoldSellsNothing) {
  struct Case {
    Real gold;
    const char* gold_text;
    const char* refusal;
  } const kCases[] = {
      {4, " 4", " You Need 5 Credits to Heal atleast 1! "},
      {4.99f, " 4.99", " You Need 5 Credits to Heal atleast 1! "},
      {0, " 0", " You Don't Have Any Credits!! "},
      {-3, "-3", " You Don't Have Any Credits!! "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.gold);
    Visitor d(c.gold, "\r");
    EXPECT_EQ(d.h.Caller(), DoctorText(c.gold_text) + "\r\n" + c.refusal +
                                "\r\n"
                                "\r\n"
                                "Press [ENTER] to continue...\r\n");
    EXPECT_EQ(d.Player().Gold, c.gold);
    EXPECT_EQ(d.Player().Strength, 45);
  }
  // The two refusals also differ in colour, 14 for too little gold and 9 for none, which the
  // plain-text cases above cannot show.
  Visitor colours(4, "\r", "COLOR");
  EXPECT_NE(ColourMarks(colours.h.Caller()).find("\r\n<14> You Need 5 Credits"), std::string::npos);
  Visitor broke(0, "\r", "COLOR");
  EXPECT_NE(ColourMarks(broke.h.Caller()).find("\r\n<9> You Don't Have Any Credits!! "),
            std::string::npos);
}

TEST(Heal, PointsBoughtAndRefused) {
  const std::string kTooMuch = " You Can't Heal That Much!! ";
  // Refused rows carry a second Enter for the pause. Fractions are sold as typed: 2.5 points cost
  // 12.5, leaving 87.5 gold and 47.5 strength. 20.5 would cost 102.5 and is refused, as is -1,
  // though a negative amount is within the gold. Zero, a word and an empty answer buy nothing and
  // bring no refusal.
  struct Case {
    Real gold;
    const char* keys;
    Real gold_after;
    Real strength_after;
    bool refused;
  } const kCases[] = {
      {7, "1\r", 2, 46, false},
      {7, "2\r\r", 7, 45, true},
      {100, "2.5\r", 87.5f, 47.5f, false},
      {100, "0\r", 100, 45, false},
      {100, "none\r", 100, 45, false},
      {100, "\r", 100, 45, false},
      {100, "-1\r\r", 100, 45, true},
      {100, "20.5\r\r", 100, 45, true},
      {100, "1e40\r\r", 100, 45, true},
      // No upper limit on strength.
      {1000, "200\r", 0, 245, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Visitor d(c.gold, c.keys);
    EXPECT_EQ(d.Player().Gold, c.gold_after);
    EXPECT_EQ(d.Player().Strength, c.strength_after);
    // Comparing with the flag checks both directions: a refused amount must end on this message,
    // and an accepted one must not.
    EXPECT_EQ(
        d.h.Caller().ends_with("\r\n\r\n" + kTooMuch + "\r\n\r\nPress [ENTER] to continue...\r\n"),
        c.refused);
  }
}

// A cowboy with an order against him, as the bribe leaves it.
PlayerRecord Marked() {
  // The freed record expected below leaves gun strength and quickness at PlayerRecord's defaults,
  // so the values given here must not be carried over, while the order must be.
  PlayerRecord r = Cowboy("Mary", "Ann Smith", "Calamity", "Jane");
  r.IndiansHired = 1;
  r.GunName = "Derringer";
  r.GunStrength = 3;
  r.Quickness = 7;
  return r;
}

// The last letter decides, in either case, so "surely" confirms just as "y" does. The second
// cowboy plays, which lets the file comparison also show that the first record is untouched.
TEST(CommitSuicide, ConfirmedTheRecordBecomesAFreeSlotAndTheVisitEnds) {
  for (const char* answer : {"y", "Y", "surely"}) {
    SCOPED_TRACE(answer);
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith"), Marked()});
    ASSERT_TRUE(StartRemote(h, 2));
    h.Type(std::string(answer) + "\r");
    EXPECT_FALSE(h.Play([](Visit& v) { CommitSuicide(v); }));
    EXPECT_EQ(h.Caller(),
              "                   Commit Suicide! \r\n"
              "\r\n"
              " Are you VERY SURE [y/n] " +
                  std::string(answer) +
                  "\r\n"
                  "\r\n"
                  " \r\n"
                  " Closing Dustmarrow  C r e e k!!\r\n"
                  "         Returning to Boothollow . Please wait while Wildcat "
                  "loads! \r\n");
    EXPECT_EQ(h.dir.Read("news.txt"), "Calamity Jane Committed Suicide\r\n");

    PlayerRecord freed;
    freed.LastOn = "12-21-1989";
    freed.UserFirst = freed.UserLast = freed.CowboyFirst = freed.CowboyLast = "@";
    freed.GunName = "@";
    freed.IndiansHired = 1;  // the order stays on the record
    const std::string file = h.dir.Read("player.dat");
    EXPECT_EQ(file, EncodePlayer(Cowboy("John", "Smith")) + EncodePlayer(freed));
    // Skips the 142 bytes of the first record and looks 90 bytes into the second, where the order
    // is stored low byte first. The length is passed because a string built from the literal alone
    // would stop at its zero byte.
    EXPECT_EQ(file.substr(142 + 90, 2), std::string("\x01\x00", 2));
    EXPECT_TRUE(IsFreeSlot(h.Players()[1]));
  }
}

TEST(CommitSuicide, TheFreedSlotIsStoredBeforeThePaperTellsOfIt) {
  struct Case {
    const char* what;
    const char* file;
    bool freed;  // the slot is free in the file afterwards
    int status;
    const char* news;
    const char* log;  // the first line of dustm.err
  } const kCases[] = {
      // The error trap stores him as he was before he chose to end it: alive, gold and all.
      {"the freed record", "player.dat", false, 1, "",
       "Dustmarrow ERROR 61 at line 0 on 12-21-1989 at 16:34:05"},
      {"the news line", "news.txt", true, 0, "",
       "Dustmarrow news line skipped on 12-21-1989 at 16:34:05"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith")});
    ASSERT_TRUE(StartRemote(h, 1));
    // Differs from the gold in the file, so finding 250 there after the failed write proves that
    // the error trap stored the player from memory.
    h.visit->CurrentPlayer.Gold = 250;
    FileFaults faults;
    // Armed after the players are added and the visit started, so setup does not use up the
    // failure. It is scripted once: the first write to the file fails, and the trap's later save
    // of the player gets through.
    faults.On(FileCall::kWrite, c.file, {FileFaults::Fail(ENOSPC)});
    h.Type("y\r");
    EXPECT_FALSE(h.Play([](Visit& v) { CommitSuicide(v); }));
    EXPECT_EQ(h.status, c.status);
    EXPECT_EQ(IsFreeSlot(h.Players()[0]), c.freed);
    if (!c.freed) {
      EXPECT_EQ(h.Players()[0].Gold, 250);
    }
    EXPECT_EQ(h.dir.Read("news.txt"), c.news);
    const std::string log = h.dir.Read("dustm.err");
    EXPECT_EQ(log.substr(0, log.find("\r\n")), c.log);
  }
}

// "yes" ends in s and therefore does not confirm. A declined suicide must leave the player in
// memory, the player file and the paper alone, and the visit continues.
TEST(CommitSuicide, AnythingButYesLeavesTheCowboyAlive) {
  for (const char* answer : {"n", "yes", ""}) {
    SCOPED_TRACE(answer);
    GameHarness h;
    h.AddPlayers({Marked()});
    ASSERT_TRUE(StartRemote(h, 1, "COLOR"));
    h.Type(std::string(answer) + "\r");
    EXPECT_TRUE(h.Play([](Visit& v) { CommitSuicide(v); }));
    EXPECT_EQ(ColourMarks(h.Caller()),
              "<15>                   Commit Suicide! \r\n"
              "\r\n"
              "<12> Are you VERY SURE [y/n] <11>" +
                  std::string(answer) + "\r\n");
    EXPECT_FALSE(h.dir.Exists("news.txt"));
    EXPECT_EQ(h.dir.Read("player.dat"), EncodePlayer(Marked()));
    EXPECT_EQ(h.visit->CurrentPlayer.Gold, 100);
    EXPECT_EQ(h.visit->CurrentRecord, 1);
  }
}

}  // namespace
}  // namespace dustmarrow
