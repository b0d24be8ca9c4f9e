/*
 * Checks the hired attacks of the nightly run at three levels: the damage and strength sums, the
 * bytes of the notice a victim gets, and the whole stage on real files. For the stage, an Attacks
 * object writes encoded players and mail to its own directory, Run lets IndianAttacks change them,
 * and the test reads the files back. The dice are scripted, so a test queues one draw per expected
 * victim before it calls Run. Expected files come from the same encoders as the input, so here
 * only the notice test pins field offsets.
 */
#include "maint/indian_attacks.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/maint/fixtures.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow::maint {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::Letter;
using testing::Records;
using testing::ScriptedRandom;
using testing::TempDir;

// Records hold dates as ten characters, month first; the stage takes today in that form and puts
// it in the victim's LastOn and the notice's SentOn.
constexpr const char* kToday = "03-20-2026";
constexpr const char* kEarlier = "03-10-2026";

// Changes its own copy, so a test can still use the caller's record without the order.
PlayerRecord Hired(PlayerRecord r) {
  r.IndiansHired = 1;
  return r;
}

// The player and mail files of one night, the attacks run on them, and what they printed.
struct Attacks {
  Attacks(std::string_view players_bytes, std::string_view mail_bytes) {
    dir.Write(kPlayerFile, players_bytes);
    dir.Write(kMailFile, mail_bytes);
  }
  // Both files are locals of this call, gone when it returns, so the tests look at the directory
  // only after Run.
  std::string Run(RandomSource& random) {
    PlayerFile players(dir / kPlayerFile);
    RecordFile mail(dir / kMailFile, kMailRecordLength);
    std::ostringstream out;
    Console console(out, false);
    IndianAttacks(players, mail, kToday, random, console);
    return out.str();
  }

  TempDir dir;
};

// Quickness 7 and roll 3 give 70 + 15 + 5 = 90. The last case, 21474836470 + 50 + 5, is far beyond
// 32 bits, so the sum must be made in 64.
TEST(AttackDamage, TenTimesQuicknessPlusFiveTimesTheRollPlusFive) {
  struct {
    std::int32_t quickness;
    int roll;
    std::int64_t damage;
  } const kCases[] = {
      {1, 0, 15}, {1, 10, 65}, {0, 0, 5}, {7, 3, 90}, {-3, 0, -25}, {2147483647, 10, 21474836525},
  };
  for (const auto& c : kCases) EXPECT_EQ(AttackDamage(c.quickness, c.roll), c.damage);
}

// 20 - 25 is -5 and becomes 1, while 25 - 25 is 0 and stays, so a harder hit can leave a victim
// better off than an exact one.
TEST(StrengthAfterAttack, BelowZeroBecomesOneAndExactlyZeroStaysZero) {
  struct {
    std::int32_t strength;
    std::int64_t damage;
    std::int32_t after;
  } const kCases[] = {
      {20, 25, 1},
      {25, 25, 0},
      {26, 25, 1},
      {100, 15, 85},
      {0, 15, 1},
      {-40, 15, 1},
      {45, 21474836525, 1},
      {2147483600, -100, 2147483647},  // a negative quickness heals, up to the limit
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(StrengthAfterAttack(c.strength, c.damage), c.after)
        << c.strength << " hit for " << c.damage;
  }
}

TEST(IndianNotice, FieldsAtTheirOffsets) {
  PlayerRecord victim = Cowboy("Jesse", "James", kEarlier);
  // The cowboy names are made to differ from the user names, so that swapping the two pairs would
  // show.
  victim.CowboyFirst = "Kid";
  victim.CowboyLast = "Dynamite";
  const std::string bytes = EncodeMail(IndianNotice(victim, 65, kToday));
  // Date 10, sender 25 + 25, user 15 + 15 and cowboy 25 + 25 make 140; five lines of 80 bring it
  // to 540. A shorter record stops the test here, before substr could throw.
  ASSERT_EQ(bytes.size(), 540u);
  const auto field = [&](std::size_t offset, std::size_t width) {
    return bytes.substr(offset, width);
  };
  EXPECT_EQ(field(0, 10), "03-20-2026");
  EXPECT_EQ(field(10, 25), "Chief" + std::string(20, ' '));
  EXPECT_EQ(field(35, 25), "Indian" + std::string(19, ' '));
  EXPECT_EQ(field(60, 15), "Jesse" + std::string(10, ' '));
  EXPECT_EQ(field(75, 15), "James" + std::string(10, ' '));
  EXPECT_EQ(field(90, 25), "Kid" + std::string(22, ' '));
  EXPECT_EQ(field(115, 25), "Dynamite" + std::string(17, ' '));
  EXPECT_EQ(field(140, 80), std::string(80, ' '));
  EXPECT_EQ(field(220, 80),
            testing::Padded("         Somebody has hired us to try to kill YOU!!! ", 80));
  EXPECT_EQ(field(300, 80),
            testing::Padded("    We nearly wasted you and hit you down by 65 Strength!! ", 80));
  EXPECT_EQ(field(380, 80), testing::Padded("              Hahahahahahahahahahahahahahaha", 80));
  EXPECT_EQ(field(460, 80), testing::Padded("                There is no way to get us!!", 80));
}

// An extra draw for a player without an order would shift the dice of every later victim, so the
// count of draws is checked as well as the files.
TEST(IndianAttacks, NoOrderMeansNoDrawNoLineAndNoChange) {
  const std::string players = Records({Cowboy("Tex", "Ritter", kEarlier), FreeSlot(kEarlier)});
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", kEarlier)});
  Attacks night(players, mail);
  ScriptedRandom random;
  EXPECT_EQ(night.Run(random), "");
  EXPECT_EQ(random.Used(), 0u);
  EXPECT_EQ(night.dir.Read(kPlayerFile), players);
  EXPECT_EQ(night.dir.Read(kMailFile), mail);
}

TEST(IndianAttacks, TwoVictimsInRecordOrderUseTheFreeMailRecordsFirst) {
  // The blanks around the names are trimmed for the screen line but stay in the player record.
  PlayerRecord fast = Hired(Cowboy("  Doc ", "Holliday  ", kEarlier));
  fast.Quickness = 3;
  fast.Strength = 100;
  const PlayerRecord bystander = Cowboy("Tex", "Ritter", kEarlier);
  PlayerRecord weak = Hired(Cowboy("Billy", "Kid", kEarlier));
  weak.Strength = 20;
  PlayerRecord other_order = weak;
  other_order.IndiansHired = 2;  // only 1 is an order

  const MailRecord letter = Letter("Anna", "Tex", "Ritter", kEarlier);
  Attacks night(Records({fast, bystander, weak, other_order}),
                Records({letter, FreedMail(), letter, FreedMail(), letter}));
  ScriptedRandom random;
  // Doc rolls 10: 30 + 50 + 5 = 85, and 100 - 85 leaves 15. Billy rolls 0: 10 + 0 + 5 = 15, and 20
  // - 15 leaves 5.
  random.AddWhole(10, 11);
  random.AddWhole(0, 11);
  EXPECT_EQ(night.Run(random),
            "Indians Attacking Doc Holliday and hit for 85 Strength!!\n"
            "Indians Attacking Billy Kid and hit for 15 Strength!!\n");
  EXPECT_EQ(random.Left(), 0u);

  PlayerRecord fast_after = fast;
  fast_after.Strength = 15;
  fast_after.IndiansHired = 0;
  // An attack also renews the date that player packing later judges by, so a victim is not deleted
  // for absence the same night.
  fast_after.LastOn = kToday;
  PlayerRecord weak_after = weak;
  weak_after.Strength = 5;
  weak_after.IndiansHired = 0;
  weak_after.LastOn = kToday;
  EXPECT_EQ(night.dir.Read(kPlayerFile), Records({fast_after, bystander, weak_after, other_order}));
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter, IndianNotice(fast, 85, kToday), letter,
                                                IndianNotice(weak, 15, kToday), letter}));
}

TEST(IndianAttacks, NoticesGrowTheFileOnlyWhenNoRecordIsFree) {
  // With no mail at all, both notices are appended, and the second must not take the first one's
  // place.
  Attacks night(Records({Hired(Cowboy("A", "One", kEarlier)), Hired(Cowboy("B", "Two", kEarlier))}),
                "");
  ScriptedRandom random{0.0, 0.0};
  night.Run(random);
  const std::string mail = night.dir.Read(kMailFile);
  EXPECT_EQ(mail, Records({IndianNotice(Cowboy("A", "One", kEarlier), 15, kToday),
                           IndianNotice(Cowboy("B", "Two", kEarlier), 15, kToday)}));
}

// The order alone decides, not the free mark: strength falls from 45 to 30 and a notice goes out
// to "@".
TEST(IndianAttacks, AFreeRecordWithAnOrderIsAttackedToo) {
  const PlayerRecord freed = Hired(FreeSlot(kEarlier));
  Attacks night(Records({freed}), "");
  ScriptedRandom random{0.0};
  EXPECT_EQ(night.Run(random), "Indians Attacking @ @ and hit for 15 Strength!!\n");
  const MailRecord notice = DecodeMail(night.dir.Read(kMailFile));
  // Decoded names keep their padding, hence the comparison with the mark and one blank.
  EXPECT_EQ(notice.ToUserFirst.substr(0, 2), "@ ");
  EXPECT_EQ(notice.ToCowboyLast.substr(0, 2), "@ ");
  EXPECT_EQ(DecodePlayer(night.dir.Read(kPlayerFile)).Strength, 30);
}

}  // namespace
}  // namespace dustmarrow::maint
