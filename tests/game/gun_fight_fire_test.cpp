// The exchange of fire: the damage formulas, the four rolls and the hit and miss lines of a
// round, the rage bonus, and the duel's exchange.
#include <gtest/gtest.h>

#include "tests/game/gun_fight_fixture.h"

namespace dustmarrow {
namespace {

using testing::GunFightTest;
using testing::kClear;
using testing::kPressEnterAnswered;
using testing::ScriptedRandom;

TEST(Damage, FormulasAsWritten) {
  struct Case {
    const char* what;
    double q, g, qo, go;
    double a, e;  // the attacker's attack roll and the opponent's guard roll
    double c, b;  // the opponent's attack roll and the attacker's guard roll
    double d, d2;
  } const cases[] = {
      // The two worked examples: the first term vanishes, and -1 becomes 3.
      {"Q5 G8 against Qo1 Go0", 5, 8, 1, 0, 4, 3, 2, 0, 16, 3},
      {"Q5 G8 against Qo1 Go0, wide margins", 5, 8, 1, 0, 9, 0, 7, 1, 16, 3},
      {"Q1 G1 against Qo4 Go0", 1, 1, 4, 0, 3, 1, 2, 1, 10, 5 + 1},
      // Equal rolls miss; a roll below misses too.
      {"equal rolls miss", 2, 3, 2, 8, 4, 4, 2, 2, 0, 0},
      {"lower rolls miss", 2, 3, 2, 8, 1, 4, -3, 2, 0, 0},
      // Twice as quick counts the margin twice; T is INT(Go / 4).
      {"Qo twice Q", 2, 3, 4, 9, 5, 2, 4, 1, 6 + 0 + 2, 6 + 5},
      // INT(2 x G / (Go + 1)) keeps only the whole part; so does INT(4 / 5 - 1 + 1).
      {"fractions are cut", 2, 4, 2, 2, 3, 2, 3, 2, 1 + 2 + 0, 1 + 0},
      // INT is the floor also below 0: INT(2 / 10 - 2 + 1) is -1, so this hit does nothing.
      {"floor of a negative", 2, 9, 1, 1, 1, 0, 3, 2, 0 + 9 + 0, 1 - 1},
      // A negative damage is turned into three times its size.
      {"negative D", 1, 0, -2, 0, 4, 1, 2, 1, 18, -1 + 1},
      // A gun of -1 or below: T and U become 1, and its divisor 0 or below counts as 1.
      {"opponent's gun -1", 1, 2, 1, -1, 2, 1, 2, 1, 1 + 4 + 1, 2 + 0},
      {"attacker's gun -2", 1, -2, 1, 3, 2, 1, 2, 1, 1 - 1 + 0, 2 + 6},
      // A Quickness of 0 or below divides like one of 1.
      {"attacker's quickness 0", 0, 2, 3, 0, 2, 1, 2, 1, 3 + 4 + 0, 4 + 1},
      {"attacker's quickness -2", -2, 0, 2, 0, 2, 1, 2, 1, 2, 3 + 1},
  };
  for (const Case& c : cases) {
    const Gunman attacker{c.q, c.g};
    const Gunman opponent{c.qo, c.go};
    EXPECT_EQ(AttackerDamage(c.a, c.e, attacker, opponent), c.d) << c.what;
    EXPECT_EQ(OpponentDamage(c.c, c.b, attacker, opponent), c.d2) << c.what;
  }
}

TEST(Damage, RollIsTheFloorAlsoOfNegativeRanges) {
  ScriptedRandom random{0.5, 0.999, 0.0, 0.5};
  EXPECT_EQ(Roll(random, -3), -2);
  EXPECT_EQ(Roll(random, 6), 5);
  EXPECT_EQ(Roll(random, -4), 0);
  EXPECT_EQ(Roll(random, 0), 0);
}

// One round fought directly, the opponent loaded as the challenge loads him.
class RoundTest : public GunFightTest {
 protected:
  Fight Loaded() {
    h.visit->Opponent = ToWorking(h.visit->Players->ReadPlayer(2));
    h.visit->OpponentRecord = 2;
    Fight fight;
    fight.StartStrength = h.visit->CurrentPlayer.Strength;
    fight.OpponentStartStrength = h.visit->Opponent.Strength;
    fight.EvenQuickness = h.visit->CurrentPlayer.Quickness == h.visit->Opponent.Quickness;
    return fight;
  }
  // Plays one round that leaves both standing; what the caller saw of it.
  std::string Round(Fight& fight) {
    h.ClearCaller();
    h.visit->NewPage();  // as the question between rounds leaves it
    bool standing = false;
    EXPECT_TRUE(h.Play([&](Visit& v) { standing = FightRound(v, fight); }));
    EXPECT_TRUE(standing);
    EXPECT_EQ(random.Left(), 0u);
    return h.Caller();
  }
};

TEST_F(RoundTest, EveryHitLineOfBothTables) {
  struct Case {
    std::string mine;
    std::string his;
  } const cases[] = {
      {"           You Shot Calamity Jane in the left leg for 7 Strength Damage!!! ",
       "          Calamity Jane hits you in the left leg for 8 Strength Damage!!!"},
      {"           You Shot Calamity Jane in the left leg for 7 Strength Damage!!! ",
       "          Calamity Jane hits you in the left leg for 8 Strength Damage!!!"},
      {"            You Shot Calamity Jane in the left arm for 7 Strength Damage!!! ",
       "          Calamity Jane hits you in the right leg for 8 Strength Damage!!!"},
      {"            You Shot Calamity Jane in the left foot for 7 Strength Damage!!! ",
       "          Calamity Jane hits you in the left arm for 8 Strength Damage!!!"},
      {"            You Shot Calamity Jane in the right leg fot 7 Strength Damage!!!",
       "          Calamity Jane hits you in the right arm for 8 Strength Damage!!!"},
      {"            You Shot Calamity Jane in the right foot for 7 Strength Damage!!!",
       "          Calamity Jane hits you in the left foot for 8 Strength Damage!!!"},
      {"            You Shot Calamity Jane in the right leg for 7 Strength Damage!!! ",
       "          Calamity Jane hits you in the right foor for 8 Strength Damage!!!"},
  };
  Start();
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row);
    h.visit->CurrentPlayer.Strength = 45;
    Fight fight = Loaded();
    // Q 2, G 3 against Qo 2, Go 8: D = (A - E) + 2 and D2 = (C - B) + 5.
    Draw(5, 6);   // A = 5
    Draw(0, 6);   // B = 0
    Draw(2, 11);  // C = 3
    Draw(0, 12);  // E = 0
    Draw(row, 7);
    Draw(row, 7);
    EXPECT_EQ(Round(fight), kClear + "\r\n\r\n" + c.mine + "\r\n\r\n" + c.his + "\r\n");
    EXPECT_EQ(fight.RoundCount, 1);
    ++row;
  }
}

TEST_F(RoundTest, MissesAndHitsWithoutDamageShowTheMissLines) {
  // The opponent's names carry leading blanks: the miss line of his shot alone drops them.
  opponent.CowboyFirst = "  Calamity";
  opponent.CowboyLast = " Jane";
  const std::string my_miss = "            You miss   Calamity  Jane totally!!\r\n";
  const std::string his_miss = "          Calamity Jane misses you totally!!!!\r\n";
  Start();
  {
    SCOPED_TRACE("rolls that miss draw no hit line");
    Fight fight = Loaded();
    Draw(3, 6);   // A = 3
    Draw(4, 6);   // B = 4
    Draw(3, 11);  // C = 4
    Draw(3, 12);  // E = 3
    EXPECT_EQ(Round(fight), kClear + "\r\n\r\n" + my_miss + "\r\n" + his_miss);
    EXPECT_EQ(h.visit->CurrentPlayer.Strength, 45);
    EXPECT_EQ(h.visit->Opponent.Strength, 20);
  }
  {
    SCOPED_TRACE("hits whose damage works out to 0");
    // Q 3, G 1 against Qo 1, Go 2: D = (A - E) x 0 + INT(2 / 3) + 0 = 0. And with Q 2,
    // G 9 against Qo 1, Go 1, D2 = (C - B) x 1 + INT(2 / 10 - 2 + 1) = 1 - 1 = 0; both would
    // be hits if INT cut towards zero.
    h.visit->CurrentPlayer.Quickness = 3;
    h.visit->CurrentPlayer.GunStrength = 1;
    Fight fight = Loaded();
    h.visit->Opponent.Quickness = 1;
    h.visit->Opponent.GunStrength = 2;
    Draw(4, 5);  // A = 4
    Draw(0, 5);  // B = 0
    Draw(0, 4);  // C = 1
    Draw(0, 5);  // E = 0 + Qo
    Draw(0, 7);  // L2, for the opponent's hit
    EXPECT_EQ(Round(fight),
              kClear + "\r\n\r\n" + my_miss + "\r\n" +
                  "            Calamity  Jane hits you in the left leg for 3 Strength "
                  "Damage!!!\r\n");
    EXPECT_EQ(h.visit->Opponent.Strength, 20);

    h.visit->CurrentPlayer.Quickness = 2;
    h.visit->CurrentPlayer.GunStrength = 9;
    h.visit->Opponent.GunStrength = 1;
    fight.EvenQuickness = false;
    Draw(0, 12);  // A = 0
    Draw(1, 12);  // B = 1
    Draw(1, 3);   // C = 2
    Draw(0, 4);   // E = 0 + Qo
    EXPECT_EQ(Round(fight), kClear + "\r\n\r\n" + my_miss + "\r\n" + his_miss);
    EXPECT_EQ(h.visit->CurrentPlayer.Strength, 42);
    EXPECT_EQ(fight.RoundCount, 2);
  }
}

TEST(DrawScreen, TheChoiceSetsTheRageBonusForTheWholeFight) {
  struct Case {
    const char* choice;
    int quickness;   // the attacker's; the opponent's is 2
    int a, b, c, e;  // the wholes drawn, before the bonus and Z are added
    std::string mine, his;
  } const cases[] = {
      // Equal quickness: "G" adds 5 to A and takes 5 from B; Z is 0.
      {"g", 2, 0, 5, 2, 3, " 4 ", " 8 "},
      {"xG", 2, 0, 5, 2, 3, " 4 ", " 8 "},
      {"f", 2, 5, 0, 2, 3, " 4 ", " 8 "},
      // Other quickness: "G" gives 4, and the opponent's guard roll gains Z = Qo.
      {"g", 3, 0, 6, 2, 0, " 2 ", " 6 "},
      {"f", 3, 4, 2, 2, 0, " 2 ", " 6 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " at Quickness " + std::to_string(c.quickness));
    testing::FightStage s;
    s.attacker.Quickness = c.quickness;
    s.Start();
    const int range = c.quickness + 3 + 1;
    // Two rounds with the same draws, so the bonus is seen to last.
    for (int round = 0; round < 2; ++round) {
      s.Draw(c.a, range);
      s.Draw(c.b, range);
      s.Draw(c.c, 11);
      s.Draw(c.e, 12);
      s.Draw(0, 7);
      s.Draw(0, 7);
    }
    // Fight on after the first round with an empty answer, break off after the second.
    ASSERT_TRUE(s.Play(std::string("f\r2\ry\r") + c.choice + "\r\rr\r\r"));
    const std::string text = s.h.CallerText();
    const std::string mine = "You Shot Calamity Jane in the left leg for" + c.mine;
    const std::string his = "Calamity Jane hits you in the left leg for" + c.his;
    const std::size_t first = text.find(mine);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(mine, first + 1), std::string::npos);
    const std::size_t first_his = text.find(his);
    ASSERT_NE(first_his, std::string::npos) << text;
    EXPECT_NE(text.find(his, first_his + 1), std::string::npos);
    EXPECT_EQ(s.random.Left(), 0u);
  }
}

TEST_F(GunFightTest, TheDuelScreenComesBackForAnyKeyButFireOrRun) {
  Start();
  Draw(6, 11);
  ASSERT_TRUE(Play("d\r2\ry\rx\r\rr\r\r"));
  const std::string duel_screen = kClear +
                                  "\r\n\r\n"
                                  "                        Fire When Ready! \r\n"
                                  "\r\n"
                                  "                         [F]ire Away \r\n"
                                  "                         [R]un away FAST!! \r\n"
                                  "\r\n"
                                  "                      -=> ";
  const std::string& sent = h.Caller();
  const std::size_t at = sent.find(duel_screen);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sent.substr(at), duel_screen + "x\r\n" + duel_screen + "\r\n" + duel_screen + "r\r\n" +
                                 kClear + " \r\n" + " You Ran off safely!!! \r\n\r\n" +
                                 kPressEnterAnswered);
}

// Fires a duel on a stage of its own with the draws given (a, b, then any e, f pairs, each from 0
// to Q, then k); true when the attacker won it.
bool DuelWon(testing::FightStage& s, const std::vector<int>& draws) {
  const int range = static_cast<int>(s.attacker.Quickness) + 1;
  for (const int whole : draws) s.Draw(whole, range);
  s.Draw(0, 4);
  const bool stayed = s.Play("d\r2\ry\rf\r\r\r");
  EXPECT_EQ(s.random.Left(), 0u);
  const bool won = s.h.CallerText().find("Looks like you win, this duel") != std::string::npos;
  const bool lost = s.h.CallerText().find("Looks Like You Loose This Duel") != std::string::npos;
  EXPECT_NE(won, lost);
  EXPECT_EQ(stayed, won);  // a lost duel ends the visit
  return won;
}

TEST(DuelShot, TheDrawsDecideTheDuel) {
  struct Case {
    const char* what;
    int q, qo;
    std::vector<int> draws;
    bool won;
  } const cases[] = {
      // Q 1 against Qo 1: won when b = 1 or a = 0, lost otherwise.
      {"a 0, b 0", 1, 1, {0, 0}, true},
      {"a 0, b 1", 1, 1, {0, 1}, true},
      {"a 1, b 1", 1, 1, {1, 1}, true},
      {"a 1, b 0", 1, 1, {1, 0}, false},
      // Against Qo 1 a quicker attacker may still go on to the pairs.
      {"Qo 1, a 2, b 0", 2, 1, {2, 0}, false},
      {"Qo 1, a 2, b 2, then f = a", 2, 1, {2, 2, 0, 2}, true},
      // Against any other Qo only the pairs count: f = a wins before e is looked at.
      {"f = a at once", 2, 3, {0, 0, 0, 0}, true},
      {"f = a after a pass", 2, 3, {1, 2, 0, 0, 2, 1}, true},
      {"e = a", 2, 3, {1, 2, 1, 0}, false},
      {"e = b", 2, 3, {1, 2, 2, 0}, false},
      {"Q 1 against Qo 4", 1, 4, {1, 0, 1, 0}, false},
      // A Quickness of 0 rounds to 0: no first test, and every draw is 0, so f = a.
      {"Q 0 against Qo 1", 0, 1, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FightStage s;
    s.attacker.Quickness = c.q;
    s.opponent.Quickness = c.qo;
    s.Start();
    EXPECT_EQ(DuelWon(s, c.draws), c.won);
  }
}

}  // namespace
}  // namespace dustmarrow
