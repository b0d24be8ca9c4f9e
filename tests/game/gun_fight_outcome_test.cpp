// The endings: whole fights played to a win, a loss, a break-off and a flight, with both player
// records, the opponent's notice and the news checked byte by byte afterwards.
#include <gtest/gtest.h>

#include "tests/game/gun_fight_fixture.h"
#include "tests/game/town_support.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::FightStage;
using testing::GunFightTest;
using testing::kAskNumber;
using testing::kCard;
using testing::kClear;
using testing::kGunFightScreen;
using testing::kPressEnterAnswered;
using testing::NoticeBytes;
using testing::RecordBytes;

// The victory screen after beating Calamity Jane: half her 20 strength, a quickness point, her
// Winchester and her 80 gold.
std::string VictoryOverCalamityJane(const std::string& rounds) {
  // Half her strength, the quickness line and the gun line are written in, so this text fits only
  // a win over the fixture's opponent with 20 strength, by an attacker who is not quicker than her
  // and carries a weaker gun. The screen clear before it is left to the test that compares.
  return "\r\n"
         "           You Defeated Calamity Jane in " +
         rounds +
         " Rounds!! \r\n"
         "\r\n"
         "             You Stole 10 Strength!!!!! \r\n"
         "\r\n"
         "                You Increase 1 Quickness Point  10 Power!! \r\n"
         "\r\n"
         "        You Stole a Winchester\r\n"
         "\r\n"
         "             You Stole 80 Gold!!!\r\n"
         "\r\n" +
         kPressEnterAnswered;
}

const std::string kDrawScreen = kClear +
                                "                       You Get to Draw Now!\r\n"
                                "\r\n"
                                " \r\n"
                                "                   [F]ire Away!! \r\n"
                                "                   [G]et Pissed!! \r\n"
                                "                   [R]un Away!!\r\n"
                                " \r\n"
                                "                          -=> ";
// The loss's last blank line, then the closing banner of the exit.
const std::string kBannerAfterLoss =
    "\r\n"
    "\r\n"
    " \r\n"
    " Closing Dustmarrow  C r e e k!!\r\n"
    "         Returning to Boothollow . Please wait while Wildcat loads! \r\n";

// Follows a round that leaves both standing. The strength is what the attacker has after that
// round, so 45 less a hit of 8 asks with 37.
std::string Question(int strength) {
  return "\r\n                     You have " + std::to_string(strength) +
         " Strength Left\r\n              [F]ight the western way or [R]un away? ";
}

// Goes out only when a fight is broken off between rounds. Running from the draw or duel screen
// leaves the opponent no notice.
const std::vector<std::string> kRanOffNotice = {"Wild Bill Attacked You Stunningly!!", " ",
                                                "       You Took a Little Damage Here and There",
                                                " ", "                  REVENGE TIME, heh?"};

std::vector<std::string> WonNotice(const std::string& rounds, const std::string& gold) {
  return {"Wild Bill Wasted you in " + rounds + " Rounds of Combat",
          "        He Stole " + gold + " Gold and your gun!", " ",
          "                   REVENGE TIME, heh?", " "};
}

// The strength is what the opponent gained, which depends on how the attacker fell: half his
// starting strength after a fight or duel (6 from 12, 22 from 45), but the full damage after a
// deadly counter attack (60).
std::vector<std::string> LostNotice(const std::string& gold, const std::string& strength) {
  return {"Wild Bill Attacked You Stunningly!!", "                  You Stole His Gun",
          "  You stole " + gold + " Gold And " + strength + " Strength From him!!",
          "              You wasted the Idiot Cowboy", " "};
}

// Scripts one round of Wild Bill (Q 2, G 3) against Calamity Jane (Q 2, G 8) that hits both
// ways: 7 damage to her, 8 to him.
void BothHit(FightStage& s) {
  // The order must be the one in which the round rolls: A, B, C, E, then one hit line for each
  // shot that does damage. The ranges come from quickness and gun (2 + 3 + 1 = 6 for him, 2 + 8 +
  // 1 = 11 for her), so a test may change the strengths beforehand but not those values.
  s.Draw(5, 6);
  s.Draw(0, 6);
  // C is the drawn whole plus 1, here 3. Against B = 0 that gives her 3 x 1 + INT(16 / 4 - 0 + 1)
  // = 8.
  s.Draw(2, 11);
  // E is 0 because equal quickness adds nothing to it, so he does 5 x 1 + INT(6 / 9) + INT(8 / 4)
  // = 7. Its range is one wider than that of C.
  s.Draw(0, 12);
  // The last two draws pick the place of each hit. A shot that misses takes no such draw, so a
  // round with a miss must be scripted with fewer.
  s.Draw(0, 7);
  s.Draw(0, 7);
}

// Her strength goes 20, 13, 6, -1 and his drops once, from 45 to 37. Rounds 1 and 3 script five
// draws instead of six because her shot misses and picks no hit line.
TEST_F(GunFightTest, ADrawnFightToAWin) {
  Start({}, {}, "COLOR");
  // Round 1: A 5, B 5, C 1, E 0: she takes 7, he is missed.
  Draw(5, 6), Draw(5, 6), Draw(0, 11), Draw(0, 12), Draw(4, 7);
  // Round 2: both hit, for 7 and 8.
  Draw(5, 6), Draw(0, 6), Draw(2, 11), Draw(0, 12), Draw(0, 7), Draw(6, 7);
  // Round 3: she falls to -1, he is missed.
  Draw(5, 6), Draw(2, 6), Draw(0, 11), Draw(0, 12), Draw(2, 7);
  // After the number and the confirmation, the first f fires from the draw screen and the second
  // answers the question after round 1. The empty answer after round 2 also fights on, and the
  // last Enter leaves the victory screen.
  ASSERT_TRUE(Play("f\r2\ry\rf\rf\r\r\r"));
  // A draw left over would mean that some round rolled less often than scripted, even if the texts
  // happened to match.
  EXPECT_EQ(random.Left(), 0u);

  // A colour caller: every piece of the Gun Fight screen, the stats card, the draw screen, the
  // rounds, the question between them and the victory screen in its own colour.
  EXPECT_EQ(
      ColourMarks(h.Caller()),
      "<clear><14>\x0c\r\n"
      "\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "<12>                              Gun Fight \r\n"
      "\r\n"
      "<14>                        [<12>F<14>]<12>ight A Cowboy\r\n"
      "<14>                        [<12>L<14>]<12>ist Players\r\n"
      "<14>                        [<12>D<14>]<12>uel a Cowboy\r\n"
      "\r\n"
      "<15>                     -=> <9>f\r\n"
      "\r\n"
      "\r\n"
      "<15>       Enter Cowboy NUMBER to Attack? <12>2\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "<clear><14>\x0c\r\n"
      "<9>                         Cowboy's Stats\r\n"
      "<10>------------------------------------------------------------------------------\r\n"
      "<9> Name........: Wild Bill  Name........: Calamity Jane\r\n"
      " Gold........: 100        Gold........: 80\r\n"
      " Quickness...: 2          Quickness...: 2\r\n"
      " Gun.........: Colt       Gun.........: Winchester\r\n"
      " Strength....: 45         Strength....: 20\r\n"
      " Gun Strength: 3          Gun Strength: Unknown!\r\n"
      " \r\n"
      " \r\n"
      "<15>                      Attack This Cowboy [y/n]: <12>y\r\n"
      " \r\n"
      "<clear><14>\x0c\r\n"
      "<12>                       You Get to Draw Now!\r\n"
      "\r\n"
      " \r\n"
      "<12>                   [<9>F<12>]<9>ire Away!! \r\n"
      "<12>                   [<9>G<12>]<9>et Pissed!! \r\n"
      "<12>                   [<9>R<12>]<9>un Away!!\r\n"
      " \r\n"
      "<14>                          -=> <11>f\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "\r\n"
      "<12>            You Shot Calamity Jane<12> in the right leg fot<12> 7<12> Strength "
      "Damage!!!\r\n"
      "\r\n"
      "<12>          Calamity Jane<12> misses you totally!!!!\r\n"
      "\r\n"
      "<14>                     You have<12> 45<14> Strength Left\r\n"
      "<12>              [<9>F<12>]<9>ight the western way or <12>[<9>R<12>]<9>un away? <11>f\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "\r\n"
      "<12>           You Shot Calamity Jane<12> in the left leg for<12> 7<12> Strength Damage!!! "
      "\r\n"
      "\r\n"
      "<12>          Calamity Jane<12> hits you in the right foor for<12> 8<12> Strength "
      "Damage!!!\r\n"
      "\r\n"
      "<14>                     You have<12> 37<14> Strength Left\r\n"
      "<12>              [<9>F<12>]<9>ight the western way or <12>[<9>R<12>]<9>un away? <11>\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "\r\n"
      "<12>            You Shot Calamity Jane<12> in the left arm for<12> 7<12> Strength Damage!!! "
      "\r\n"
      "\r\n"
      "<12>          Calamity Jane<12> misses you totally!!!!\r\n"
      "<clear><14>\x0c\r\n"
      "\r\n"
      "<14>           You Defeated <12>Calamity Jane<14> in<10> 3<14> Rounds!! \r\n"
      "\r\n"
      "<14>             You Stole <12>10<14> Strength!!!!! \r\n"
      "\r\n"
      "<11>                You Increase 1 Quickness Point <12> 10<11> Power!! \r\n"
      "\r\n"
      "<14>        You Stole a <13>Winchester\r\n"
      "\r\n"
      "<14>             You Stole<12> 80<14> Gold!!!\r\n"
      "\r\n"
      "<15>Press <12>[ENTER]<15> to continue...\r\n");

  // He took half her starting strength, a quickness point, her stronger gun and her gold; she
  // keeps her bank and her date of last log-on.
  EXPECT_EQ(StoredBytes(1), RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 180, 3,
                                        "Winchester", 37 + 10, 8, 50));
  // Gold 15, strength 8 and one quickness point less are the reset of a beaten cowboy. The gun
  // "none" with strength 0 comes from the theft instead, since the reset leaves the gun alone.
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 15, 1,
                                        "none", 8, 0, 70));
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(WonNotice("3", "80")));
  // The line for a win ends in a blank before the line break and the line for a loss does not. The
  // comparison is exact, so that blank matters.
  EXPECT_EQ(News(), "Wild Bill Wasted Calamity Jane in gunfight! \r\n");
}

// One round has to kill, so he starts with 12 strength against a hit of 16. Her C is 5 + 1 = 6 and
// his B is 6 - 4 = 2, which makes the margin 4. The 4 divided by 1 in the trace is her quickness
// of 3 plus 1, not the quickness itself.
TEST_F(GunFightTest, ADrawnFightToALoss) {
  attacker.Quickness = 1;
  // His gun has to be stronger than hers here, or she would keep her own and the theft by the
  // opponent would go untested.
  attacker.GunStrength = 5;
  attacker.Strength = 12;
  opponent.Quickness = 3;
  opponent.GunName = "Derringer";
  opponent.GunStrength = 2;
  opponent.Strength = 40;
  Start();
  // "G" against other quickness: A and B move by 4 and her guard roll gains Qo. He misses
  // (4 against 6); she hits (6 against 2) for 4 x INT(4 / 1) + INT(4 / 6 - 1 + 1) = 16.
  Draw(0, 7), Draw(6, 7), Draw(5, 6), Draw(3, 7), Draw(3, 7);
  // What the file holds while he reads of his defeat.
  std::string while_shown;
  // The typed keys stop at the draw screen's answer, so the game is left waiting on the defeat
  // screen when this runs. It reads the record first and only then types the Enter that lets the
  // exit go on and store him again. Without that order the check could not tell the first store
  // from the second.
  h.platform.After(30, [&] {
    while_shown = StoredBytes(1);
    h.Type("\r");
  });
  // A lost fight ends the visit from inside the command, so Play returns false although nothing
  // failed.
  EXPECT_FALSE(Play("f\r2\ry\rg\r"));
  EXPECT_EQ(random.Left(), 0u);

  const std::string& sent = h.Caller();
  // The comparison starts at the answer on the draw screen, which keeps the earlier screens out of
  // it. The assertion after it is needed because substr throws when it is given npos.
  const std::size_t round = sent.find("-=> g\r\n");
  ASSERT_NE(round, std::string::npos);
  EXPECT_EQ(sent.substr(round),
            "-=> g\r\n" + kClear +
                "\r\n"
                "\r\n"
                "            You miss Calamity Jane totally!!\r\n"
                "\r\n"
                "          Calamity Jane hits you in the left arm for 16 Strength Damage!!!\r\n" +
                kClear +
                "\r\n"
                " You lost the gun fight! The damage is tooo much for you \r\n"
                "to handle!!! Good Luck Some Other Time!!! \r\n"
                " \r\n" +
                kPressEnterAnswered + kBannerAfterLoss);

  // She takes his gold, the stronger gun, half his strength at the start and a quickness point.
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 4,
                                        "Colt", 40 + 6, 5, 70));
  // He is stored as the beaten cowboy before he reads of it, never with his gold still on him
  // beside her spoils; the exit stores him the same once more.
  EXPECT_EQ(while_shown,
            RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "none", 8, 0, 50));
  // Same bytes as during the wait: the store at the exit must not take a second quickness point or
  // otherwise apply the defeat twice.
  EXPECT_EQ(StoredBytes(1),
            RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "none", 8, 0, 50));
  // 6 is half of the 12 strength he started with, not of what the hit left him.
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(LostNotice("100", "6")));
  EXPECT_EQ(News(), "Wild Bill Was Wasted By Calamity Jane in gunfight!\r\n");
}

// Each hit takes exactly what the other has, 8 from 8 and 7 from 7, so this also pins that a
// strength of 0 counts as fallen. The win takes precedence, and a winner with nothing left counts
// from 5 before his share of her strength is added.
TEST_F(GunFightTest, WhenBothFallTheAttackerWinsWithFiveStrengthToStartFrom) {
  attacker.Strength = 8;
  opponent.Strength = 7;
  Start();
  BothHit(*this);
  ASSERT_TRUE(Play("f\r2\ry\rf\r\r"));
  EXPECT_NE(h.CallerText().find("You Defeated Calamity Jane in 1 Rounds!! "), std::string::npos);
  // 5 + INT(7 / 2).
  EXPECT_EQ(h.Players()[0].Strength, 5 + 3);
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(WonNotice("1", "80")));
}

// Only the damage is stored, 45 - 8 = 37 and 20 - 7 = 13, while gold, guns and quickness stay as
// they were. Running at this question brings no counter attack, unlike running from the draw or
// duel screen, so no draw is scripted for it.
TEST_F(GunFightTest, BreakingOffStoresTheDamageOfBothAndWritesNoNews) {
  Start();
  BothHit(*this);
  // The answer xR runs away just as r does: the last letter counts, in either case.
  ASSERT_TRUE(Play("f\r2\ry\rf\rxR\r\r"));
  const std::string& sent = h.Caller();
  // The 4 is the length of the echoed answer, xR and its line break. Only the end of the output is
  // compared, so nothing may follow the wait for Enter.
  EXPECT_EQ(sent.substr(sent.size() - (Question(37).size() + 4 + kPressEnterAnswered.size())),
            Question(37) + "xR\r\n" + kPressEnterAnswered);
  EXPECT_EQ(StoredBytes(1), RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 100, 2,
                                        "Colt", 37, 3, 50));
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 80, 2,
                                        "Winchester", 13, 8, 70));
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(kRanOffNotice));
  EXPECT_EQ(News(), "");
}

// The wholes 0 to 5 bring the counter attack and 6 to 10 let him go. The damage is 10 x Qo + 5 x w
// + 5, so with Qo 3 it runs from 35 at w = 0 to 60 at w = 5.
TEST(RunAway, TheCounterAttackHitsSixTimesInEleven) {
  struct Case {
    int w;
    int taken;  // 0: he got away
  } const cases[] = {{0, 35}, {1, 40}, {2, 45}, {3, 50}, {4, 55}, {5, 60}, {6, 0}, {8, 0}, {10, 0}};
  // Both screens must lead to the same escape, with the same single draw, texts and news.
  for (const bool from_duel : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + (from_duel ? " from the duel" : " from the draw"));
      FightStage s;
      // The heaviest counter attack takes 60, so with 100 he survives each case and the visit goes
      // on.
      s.attacker.Strength = 100;
      s.opponent.Quickness = 3;
      s.Start();
      s.Draw(c.w, 11);
      ASSERT_TRUE(s.Play(std::string(from_duel ? "d" : "f") + "\r2\ry\rr\r\r"));
      const std::string shown = c.taken == 0 ? " You Ran off safely!!! \r\n"
                                             : " The Enemy Comes From Behind!!! \r\n"
                                               "    A Counter Attack knocks You Down By " +
                                                   std::to_string(c.taken) + " Strength!!!\r\n";
      const std::string& sent = s.h.Caller();
      const std::string tail = "r\r\n" + kClear + " \r\n" + shown + "\r\n" + kPressEnterAnswered;
      // Sizes are unsigned, so a shorter output would wrap the subtraction below to a huge offset.
      ASSERT_GE(sent.size(), tail.size());
      EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
      // The loss is so far only in the visit's working copy; the player file is checked further
      // down and is still unchanged.
      EXPECT_EQ(s.h.visit->CurrentPlayer.Strength, 100 - c.taken);
      // A counter attack that hits is news even though nothing else is written, while a clean
      // escape leaves no trace.
      EXPECT_EQ(s.News(), c.taken == 0 ? ""
                                       : "Wild Bill Ran from Calamity Jane And Lost " +
                                             std::to_string(c.taken) + "\r\n");
      // Running writes no record and no notice.
      EXPECT_EQ(s.h.dir.Read(kPlayerFile), s.players_at_start);
      EXPECT_TRUE(s.h.Letters().empty());
    }
  }
}

TEST_F(GunFightTest, ASurvivedCounterAttackReachesTheFileWithTheNextSave) {
  Start();
  Draw(0, 11);  // 2 x 10 + 0 + 5
  ASSERT_TRUE(Play("f\r2\ry\rr\r\r"));
  // Still the old strength: running away does not save by itself.
  EXPECT_EQ(h.Players()[0].Strength, 45);
  // The exit is the next save. It also ends the visit, hence the false.
  EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
  EXPECT_EQ(h.Players()[0].Strength, 45 - 25);
  EXPECT_EQ(StoredBytes(2), BytesAtStart(2));
}

// The damage of 60 takes him from 45 to -15, and from there the ordinary defeat follows, with the
// same screen, reset, notice and news as a fight lost by shots.
TEST_F(GunFightTest, ACounterAttackThatKillsEndsAsALostFight) {
  opponent.Quickness = 3;
  Start();
  Draw(5, 11);  // 3 x 10 + 5 x 5 + 5 = 60 against his 45
  // Of the two Enters at the end, the first leaves the counter attack's page and the second the
  // defeat screen.
  EXPECT_FALSE(Play("f\r2\ry\rr\r\r\r"));
  EXPECT_NE(h.CallerText().find("A Counter Attack knocks You Down By 60 Strength!!!\r\n\r\n" +
                                kPressEnterAnswered + kClear + "\r\n You lost the gun fight!"),
            std::string::npos);
  // Her gun is the stronger one, so both keep theirs; she gains the 60 of the counter attack.
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 4,
                                        "Winchester", 20 + 60, 8, 70));
  EXPECT_EQ(StoredBytes(1),
            RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "Colt", 8, 3, 50));
  // 60 and not 22: after a counter attack she gains the whole damage rather than half his starting
  // strength.
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(LostNotice("100", "60")));
  // The order of the lines is fixed: the flight is reported when the counter attack lands, the
  // defeat afterwards.
  EXPECT_EQ(News(),
            "Wild Bill Ran from Calamity Jane And Lost 60\r\n"
            "Wild Bill Was Wasted By Calamity Jane in gunfight!\r\n");
}

// With quickness 1 on both sides the first two draws decide and no pairs are drawn. Equal
// quickness still earns the winner a point, so he ends at 2.
TEST_F(GunFightTest, ADuelWon) {
  attacker.Quickness = 1;
  opponent.Quickness = 1;
  Start();
  // The draws for the duel have the range Q + 1, here 2. The one of range 4 comes after the
  // decision and does not change who wins.
  Draw(0, 2), Draw(0, 2), Draw(1, 4);  // a = 0 wins against Qo 1
  // One Enter is for the duel's own page and one for the victory screen behind it.
  ASSERT_TRUE(Play("d\r2\ry\rf\r\r\r"));
  const std::string& sent = h.Caller();
  const std::size_t fired = sent.find("-=> f\r\n");
  ASSERT_NE(fired, std::string::npos);
  // 7 is the length of the matched prompt, answer and line break, so the comparison starts with
  // what the shot prints. A duel counts as one round in the victory text and in the notice.
  EXPECT_EQ(sent.substr(fired + 7),
            kClear +
                "\r\n\r\n\r\n\r\n"
                " You Fire away, and nail them in the head twice, and they fall to the ground "
                "DEAD!! \r\n"
                "\r\n"
                " Looks like you win, this duel.. to bad for your pal (hahahahahha) \r\n"
                "\r\n" +
                kPressEnterAnswered + kClear + VictoryOverCalamityJane("1"));
  // 45 + 10 strength: a duel costs the winner nothing, and he still takes half of her 20.
  EXPECT_EQ(StoredBytes(1), RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 180, 2,
                                        "Winchester", 55, 8, 50));
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 15, 1,
                                        "none", 8, 0, 70));
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(WonNotice("1", "80")));
  EXPECT_EQ(News(), "Wild Bill Wasted Calamity Jane in gunfight! \r\n");
}

TEST_F(GunFightTest, ADuelLost) {
  // She is quicker than he is and still gains a point, 4 to 5. The rule that a quicker winner
  // gains nothing holds only for the attacker.
  opponent.Quickness = 4;
  Start();
  // Against Qo 4 the pairs decide: e = a loses.
  Draw(1, 3), Draw(2, 3), Draw(1, 3), Draw(0, 3), Draw(2, 4);
  EXPECT_FALSE(Play("d\r2\ry\rf\r\r\r"));
  EXPECT_NE(
      h.CallerText().find("\r\n\r\n\r\n\r\n"
                          " They Shoot you in the head twice! Blood goes everywher!! Wow! \r\n"
                          "\r\n"
                          "  Looks Like You Loose This Duel!!! Hahahahaha\r\n"
                          "\r\n" +
                          kPressEnterAnswered + kClear + "\r\n You lost the gun fight!"),
      std::string::npos);
  // INT(45 / 2) of his strength at the start goes to her; his gun is the weaker one.
  EXPECT_EQ(StoredBytes(2), RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 5,
                                        "Winchester", 20 + 22, 8, 70));
  // He keeps the Colt because hers is stronger. The beaten lose a gun only when it beats the
  // winner's own.
  EXPECT_EQ(StoredBytes(1),
            RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "Colt", 8, 3, 50));
  EXPECT_EQ(h.dir.Read(kMailFile), NoticeBytes(LostNotice("100", "22")));
  EXPECT_EQ(News(), "Wild Bill Was Wasted By Calamity Jane in gunfight!\r\n");
}

// Equal quickness counts as slower here: Q 1 against Qo 1 ends at 2, and only Q 2 against Qo 1
// stays as it was. For guns it is the other way round, and equal ones stay with their owners.
TEST(Spoils, TheWinnerTakesOnlyAStrongerGunAndOnlyASlowerWinnerGainsQuickness) {
  struct Case {
    const char* what;
    bool attacker_wins;
    int q, qo;  // a duel won on the first draws needs Qo 1
    int g, go;
    std::string gun, his_gun;  // the attacker's and the opponent's gun afterwards
    // For the lost duels this stays at 1, since the beaten lose a point but never go below 1.
    int q_after;
  } const cases[] = {
      {"weaker winner takes the gun", true, 1, 1, 3, 8, "Winchester", "none", 2},
      {"equal guns stay", true, 1, 1, 8, 8, "Colt", "Winchester", 2},
      {"stronger winner keeps his", true, 1, 1, 9, 8, "Colt", "Winchester", 2},
      {"quicker winner gains nothing", true, 2, 1, 3, 8, "Winchester", "none", 2},
      {"slower winner gains a point", true, 1, 2, 3, 8, "Winchester", "none", 2},
      {"opponent with the weaker gun takes his", false, 1, 1, 8, 3, "none", "Colt", 1},
      {"opponent with an equal gun keeps hers", false, 1, 1, 8, 8, "Colt", "Winchester", 1},
      {"opponent with the stronger gun keeps hers", false, 1, 1, 3, 8, "Colt", "Winchester", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightStage s;
    s.attacker.Quickness = c.q;
    s.attacker.GunStrength = c.g;
    s.opponent.Quickness = c.qo;
    s.opponent.GunStrength = c.go;
    s.Start();
    const int range = c.q + 1;
    // Against Qo 1 two draws settle it: a = 0 wins, and a = 1 with b = 0 loses. Against another
    // quickness the duel goes on to a pair, so four draws are needed.
    if (c.qo == 1) {
      s.Draw(c.attacker_wins ? 0 : 1, range);  // a
      s.Draw(0, range);                        // b
    } else {
      s.Draw(0, range), s.Draw(0, range), s.Draw(0, range), s.Draw(0, range);  // f = a
    }
    s.Draw(0, 4);
    // The result of Play doubles as the check of who won, because only a lost duel ends the visit.
    EXPECT_EQ(s.Play("d\r2\ry\rf\r\r\r"), c.attacker_wins);
    const std::vector<PlayerRecord> players = s.h.Players();
    // Names are stored padded to their full width, so the blanks are cut before comparing.
    EXPECT_EQ(TrimRight(players[0].GunName), c.gun);
    EXPECT_EQ(TrimRight(players[1].GunName), c.his_gun);
    // The gun's strength must travel with its name: the Colt carries the attacker's value, the
    // Winchester the opponent's, and "none" has 0.
    EXPECT_EQ(players[0].GunStrength, c.gun == "none" ? 0 : c.gun == "Colt" ? c.g : c.go);
    EXPECT_EQ(players[1].GunStrength, c.his_gun == "none" ? 0 : c.his_gun == "Colt" ? c.g : c.go);
    EXPECT_EQ(players[0].Quickness, c.q_after);
    const bool line = s.h.CallerText().find("You Increase 1 Quickness Point") != std::string::npos;
    // The screen line and the stored point must agree, so the same condition is checked against
    // the caller's text.
    EXPECT_EQ(line, c.attacker_wins && c.q <= c.qo);
    const bool gun_line = s.h.CallerText().find("        You Stole a ") != std::string::npos;
    EXPECT_EQ(gun_line, c.attacker_wins && c.g < c.go);
  }
}

// Quickness drops by one but never below 1, so 4 becomes 3 while 2, 1, 0 and -3 all end at 1.
// Strength is set to 8 and not raised by it, as the start value of -12 shows.
TEST(ResetBeaten, TheBeatenKeepFifteenGoldEightStrengthAndAtLeastOneQuickness) {
  struct Case {
    float quickness, after;
  } const cases[] = {{1, 1}, {4, 3}, {2, 1}, {0, 1}, {-3, 1}};
  for (const Case& c : cases) {
    WorkingPlayer cowboy;
    cowboy.Gold = 500;
    cowboy.Quickness = c.quickness;
    cowboy.Strength = -12;
    cowboy.GunName = "Colt";
    cowboy.GunStrength = 3;
    cowboy.Bank = 70;
    ResetBeaten(cowboy);
    EXPECT_EQ(cowboy.Quickness, c.after) << c.quickness;
    EXPECT_EQ(cowboy.Gold, 15);
    EXPECT_EQ(cowboy.Strength, 8);
    EXPECT_EQ(cowboy.Bank, 70);
    // Taking the gun is the winner's business and happens outside the reset, so a loser whose gun
    // is not wanted keeps it.
    EXPECT_EQ(cowboy.GunName, "Colt");
    EXPECT_EQ(cowboy.GunStrength, 3);
  }
}

// One round is fought, 7 damage to her and 8 to him, and the visit ends at the question that
// follows. His 37 strength reaches the file, but her record keeps its 20, since her damage is
// stored only once the fight is over or broken off.
TEST(GunFight, AVisitEndingInTheMiddleOfAFightSavesOnlyTheAttacker) {
  enum class Ending { kIdle, kCarrier, kTimeUp, kSysopReturn };
  struct Case {
    const char* what;
    Ending ending;
  } const cases[] = {{"idle", Ending::kIdle},
                     {"carrier lost", Ending::kCarrier},
                     {"time up", Ending::kTimeUp},
                     {"sysop's return key", Ending::kSysopReturn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightStage s;
    testing::DropFile drop;
    // Four minutes: the limit passes while he thinks.
    if (c.ending == Ending::kTimeUp) drop.minutes = "5";
    s.Start({}, drop);
    BothHit(s);
    switch (c.ending) {
      // Nothing is scheduled: the caller just never answers, and the wait runs out by itself.
      case Ending::kIdle:
        break;
      case Ending::kCarrier:
        s.h.platform.After(10, [&] { s.h.platform.line.carrier = false; });
        break;
      case Ending::kTimeUp:
        // The answer comes at 250 seconds, after the 240 of the limit, so it must not start
        // another round.
        s.h.platform.After(250, [&] { s.h.Type("f\r"); });
        break;
      case Ending::kSysopReturn:
        // This key goes in at the terminal of the platform, not through the caller's typing as the
        // other keys do.
        s.h.platform.After(10, [&] { s.h.platform.terminal.Type("\x1b[21~"); });
        break;
    }
    // The question after the first round is never answered in time.
    EXPECT_FALSE(s.Play("f\r2\ry\rf\r"));
    EXPECT_EQ(s.random.Left(), 0u);
    EXPECT_EQ(s.StoredBytes(1), RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 100,
                                            2, "Colt", 37, 3, 50));
    // Byte for byte the record written at the start, so not even the 7 damage may show.
    EXPECT_EQ(s.StoredBytes(2), s.BytesAtStart(2));
    EXPECT_TRUE(s.h.Letters().empty());
    EXPECT_EQ(s.News(), "");
  }
}

// The carrier drops while the game waits for Enter on the first page after the decision. Both
// records, the notice and the news must therefore be written before that wait; anything saved
// after it would be lost here.
TEST(GunFight, AVisitEndingOnceTheFightIsDecidedKeepsTheOutcome) {
  const std::string won = "Wild Bill Wasted Calamity Jane in gunfight! \r\n";
  const std::string lost = "Wild Bill Was Wasted By Calamity Jane in gunfight!\r\n";
  // All three lost cases leave this same record, because each time her gun is the stronger one and
  // he keeps the Colt.
  const std::string beaten_attacker =
      RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "Colt", 8, 3, 50);
  const std::string beaten_opponent =
      RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 15, 1, "none", 8, 0, 70);
  struct Case {
    const char* what;
    // Plain function pointers suffice because the lambdas capture nothing. Each must change the
    // cowboys before it calls Start, which writes them to the player file.
    void (*prepare)(FightStage&);  // the records and the draws
    std::string keys;              // up to the first wait for Enter after the decision
    std::string attacker, opponent, news;
  } const cases[] = {
      {"drawn fight won",
       [](FightStage& s) {
         // The first hit of 7 brings her to exactly 0. Half of 7 is cut to 3, which gives the
         // winner 37 + 3.
         s.opponent.Strength = 7;
         s.Start();
         BothHit(s);
       },
       "f\r2\ry\rf\r",
       RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 180, 3, "Winchester", 37 + 3,
                   8, 50),
       beaten_opponent, won},
      {"drawn fight lost",
       [](FightStage& s) {
         // Her hit of 8 brings him to 0 while his own leaves her 13, so she ends with 13 plus half
         // of 8.
         s.attacker.Strength = 8;
         s.Start();
         BothHit(s);
       },
       "f\r2\ry\rf\r", beaten_attacker,
       RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 3, "Winchester", 13 + 4,
                   8, 70),
       lost},
      {"broken off",
       [](FightStage& s) {
         s.Start();
         BothHit(s);
       },
       "f\r2\ry\rf\rr\r",
       RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 100, 2, "Colt", 37, 3, 50),
       RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 80, 2, "Winchester", 13, 8,
                   70),
       ""},
      {"duel won, at the duel's own wait",
       [](FightStage& s) {
         s.attacker.Quickness = 1;
         s.opponent.Quickness = 1;
         s.Start();
         s.Draw(0, 2), s.Draw(0, 2), s.Draw(0, 4);
       },
       "d\r2\ry\rf\r",
       RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 180, 2, "Winchester", 45 + 10,
                   8, 50),
       beaten_opponent, won},
      {"duel lost, at the duel's own wait",
       [](FightStage& s) {
         s.attacker.Quickness = 1;
         s.opponent.Quickness = 1;
         s.Start();
         // a = 1 with b = 0 is the losing pair at quickness 1 on both sides.
         s.Draw(1, 2), s.Draw(0, 2), s.Draw(0, 4);
       },
       "d\r2\ry\rf\r", beaten_attacker,
       RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 2, "Winchester",
                   20 + 22, 8, 70),
       lost},
      {"deadly counter attack, at its wait",
       [](FightStage& s) {
         s.opponent.Quickness = 3;
         s.Start();
         // 3 x 10 + 5 x 5 + 5 = 60, more than his 45.
         s.Draw(5, 11);
       },
       "f\r2\ry\rr\r", beaten_attacker,
       RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 4, "Winchester",
                   20 + 60, 8, 70),
       "Wild Bill Ran from Calamity Jane And Lost 60\r\n" + lost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightStage s;
    c.prepare(s);
    s.h.platform.After(10, [&] { s.h.platform.line.carrier = false; });
    // False also for the fights he won, since here it is the lost carrier that ends the visit.
    EXPECT_FALSE(s.Play(c.keys));
    EXPECT_EQ(s.random.Left(), 0u);
    EXPECT_EQ(s.StoredBytes(1), c.attacker);
    EXPECT_EQ(s.StoredBytes(2), c.opponent);
    // Each of these endings sends one notice, the broken-off fight included.
    EXPECT_EQ(s.h.Letters().size(), 1u);
    EXPECT_EQ(s.News(), c.news);
  }
}

// Records with zero or negative values must neither divide by 0 nor keep the fight from ending. In
// both cases she falls in the first round.
TEST(GunFight, DamagedRecordsStillFightToAnEnd) {
  struct Case {
    const char* what;
    int q, g, qo, go, her_strength;
    // The draws are given as raw fractions because some ranges are 0 or negative. A value such as
    // 3.5 / 6 sits in the middle of its step, so INT(3.5 / 6 x 6) is 3 without depending on
    // rounding. There is a single L, as only his shot hits.
    std::vector<double> draws;  // A, B, C, E, L
    // In the first case the two are equally quick and he gains a point, 0 to 1. In the second his
    // -2 is quicker than her -3, so he stays at -2.
    int q_after, strength_after, her_q_after;
    const char* stolen;  // the strength line's number
  } const cases[] = {
      // Q 0 and a gun of -1: the divisors 0 count as 1. D = 0 + INT(10 / 1) + 1 = 11; D2 =
      // 1 + INT(-2 / 6 - 1 + 1) = 0, a miss. She goes from 0 - 1 to a Quickness of 1.
      {"quickness 0, gun -1",
       0,
       5,
       0,
       -1,
       5,
       {3.5 / 6, 0.5 / 6, 0.5, 0.5, 0.5 / 7},
       1,
       45 + 2,
       1,
       "2"},
      // Negative ranges roll down to negative wholes: A 1, B 3, C INT(-3) + 1, E INT(-2.5) - 3.
      // D = 7 x INT(-3 / 1) + INT(10 / 1) + 1 = -10, tripled to 30. She started below 0, so he
      // steals INT(-3 / 2) = -2 strength.
      {"negative quickness and guns",
       -2,
       5,
       -3,
       -4,
       -3,
       {1.5 / 4, 3.5 / 4, 0.5, 0.5, 0.5 / 7},
       -2,
       45 - 2,
       1,
       "-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightStage s;
    s.attacker.Quickness = c.q;
    s.attacker.GunStrength = c.g;
    s.opponent.Quickness = c.qo;
    s.opponent.GunStrength = c.go;
    s.opponent.Strength = c.her_strength;
    s.Start();
    for (const double draw : c.draws) s.random.Add(draw);
    ASSERT_TRUE(s.Play("f\r2\ry\rf\r\r"));
    EXPECT_EQ(s.random.Left(), 0u);
    EXPECT_NE(s.h.CallerText().find(std::string("You Stole ") + c.stolen + " Strength!!!!! "),
              std::string::npos);
    const std::vector<PlayerRecord> players = s.h.Players();
    EXPECT_EQ(players[0].Quickness, c.q_after);
    EXPECT_EQ(players[0].Strength, c.strength_after);
    // Both opponents start at 0 or below and are lifted to the lowest quickness a beaten cowboy
    // can have.
    EXPECT_EQ(players[1].Quickness, c.her_q_after);
    EXPECT_EQ(players[1].Strength, 8);
  }
}

}  // namespace
}  // namespace dustmarrow
