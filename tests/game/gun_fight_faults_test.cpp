// A fight whose files fail as it is settled: a full disk or an I/O error at each of its writes.
// The fight stands whole or not at all: both records and the notice, the news line after them.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/game/gun_fight_fixture.h"
#include "tests/support/file_faults.h"

namespace dustmarrow {
namespace {

using testing::FightStage;
using testing::FileFaults;
using testing::NoticeBytes;
using testing::RecordBytes;

// One round of Wild Bill (Q 2, G 3) against Calamity Jane (Q 2, G 8) that hits both ways: 7
// damage to her, 8 to him.
void BothHit(FightStage& s) {
  s.Draw(5, 6);
  s.Draw(0, 6);
  s.Draw(2, 11);
  s.Draw(0, 12);
  s.Draw(0, 7);
  s.Draw(0, 7);
}

// Wild Bill as a visit that ended just before the outcome stores him: the rounds' damage, his own
// gold and gun.
std::string AttackerBefore(int strength) {
  return RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 100, 2, "Colt", strength, 3,
                     50);
}

struct Ending {
  const char* what;
  void (*prepare)(FightStage&);
  const char* keys;         // up to the first wait after the outcome is decided
  int strength_before;      // Wild Bill's, when the outcome is decided
  const char* news_before;  // what the paper holds before the outcome's own line
};

const Ending kEndings[] = {
    {"drawn fight won",
     [](FightStage& s) {
       s.opponent.Strength = 7;
       s.Start();
       BothHit(s);
     },
     "f\r2\ry\rf\r", 37, ""},
    {"drawn fight lost",
     [](FightStage& s) {
       s.attacker.Strength = 8;
       s.Start();
       BothHit(s);
     },
     "f\r2\ry\rf\r", 0, ""},
    {"broken off",
     [](FightStage& s) {
       s.Start();
       BothHit(s);
     },
     "f\r2\ry\rf\rr\r", 37, ""},
    {"deadly counter attack",
     [](FightStage& s) {
       s.opponent.Quickness = 3;
       s.Start();
       s.Draw(5, 11);
     },
     "f\r2\ry\rr\r", -15, "Wild Bill Ran from Calamity Jane And Lost 60\r\n"},
};

TEST(FightOnAFailingDisk, NeitherCowboyNorTheNoticeKeepsHalfAFight) {
  struct Failure {
    const char* what;
    const char* file;
    std::vector<CallOutcome> script;
    bool repeat;
    const char* code;
    bool attacker_saved;  // the error trap's own save of the attacker got through
  } const kFailures[] = {
      // The notice crosses into a block the disk no longer has: part of it written, then no
      // space. The file layer puts the mail file back; both records are put back after it.
      {"the notice", "mail", {FileFaults::Short(100), FileFaults::Fail(ENOSPC)}, false, "61", true},
      {"the opponent's record", "player", {FileFaults::Fail(ENOSPC)}, false, "61", true},
      {"the attacker's record after the opponent's",
       "player",
       {FileFaults::Pass(), FileFaults::Fail(EIO)},
       false,
       "75",
       true},
      {"every write of both files", "both", {FileFaults::Fail(ENOSPC)}, true, "61", false},
  };
  for (const Ending& ending : kEndings) {
    for (const Failure& failure : kFailures) {
      SCOPED_TRACE(std::string(ending.what) + ", failing at " + failure.what);
      FightStage s;
      ending.prepare(s);
      FileFaults faults;
      const std::string file = failure.file;
      if (file != "player") faults.On(FileCall::kWrite, kMailFile, failure.script, failure.repeat);
      if (file != "mail") faults.On(FileCall::kWrite, kPlayerFile, failure.script, failure.repeat);

      EXPECT_FALSE(s.Play(ending.keys));
      EXPECT_EQ(s.h.status, 1);
      EXPECT_EQ(s.random.Left(), 0u);
      EXPECT_NE(s.h.Caller().find(std::string("Error  ") + failure.code + " in line  0"),
                std::string::npos);
      EXPECT_EQ(s.StoredBytes(2), s.BytesAtStart(2));
      EXPECT_EQ(s.StoredBytes(1), failure.attacker_saved ? AttackerBefore(ending.strength_before)
                                                         : s.BytesAtStart(1));
      EXPECT_EQ(s.h.dir.Read(kMailFile), "");
      EXPECT_EQ(s.News(), ending.news_before);
    }
  }
}

TEST(FightOnAFailingDisk, ARecordThatCannotBePutBackIsNamedInTheErrorLog) {
  FightStage s;
  s.opponent.Strength = 7;
  s.Start();
  BothHit(s);
  FileFaults faults;
  // Her record written, his refused, and hers refused again on the way back.
  faults.On(FileCall::kWrite, kPlayerFile,
            {FileFaults::Pass(), FileFaults::Fail(ENOSPC), FileFaults::Fail(EIO)});
  EXPECT_FALSE(s.Play("f\r2\ry\rf\r"));
  const std::string log = s.h.dir.Read("dustm.err");
  EXPECT_EQ(log.substr(0, log.find("\r\n")),
            "Dustmarrow ERROR 61 at line 0 on 12-21-1989 at 16:34:05");
  EXPECT_NE(log.find("No space left on device; record 2 of player.dat not put back: write "),
            std::string::npos)
      << log;
  // Nothing of the notice, and the attacker holds nothing of her.
  EXPECT_EQ(s.h.dir.Read(kMailFile), "");
  EXPECT_EQ(s.StoredBytes(1), AttackerBefore(37));
}

TEST(FightOnAFailingDisk, ANewsLineThatFailsLeavesTheFightStanding) {
  const std::string beaten_attacker =
      RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 15, 1, "Colt", 8, 3, 50);
  const std::string beaten_opponent =
      RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 15, 1, "none", 8, 0, 70);
  struct Case {
    const char* what;
    void (*prepare)(FightStage&);
    const char* keys;  // to the menu or the end of the visit
    bool back_at_menu;
    std::string attacker, opponent;
    std::vector<std::string> notice;
  } const kCases[] = {
      {"won",
       [](FightStage& s) {
         s.opponent.Strength = 7;
         s.Start();
         BothHit(s);
       },
       "f\r2\ry\rf\r\r",
       true,
       RecordBytes("12-21-1989", "John", "Smith", "Wild", "Bill", 0, 180, 3, "Winchester", 40, 8,
                   50),
       beaten_opponent,
       {"Wild Bill Wasted you in 1 Rounds of Combat", "        He Stole 80 Gold and your gun!", " ",
        "                   REVENGE TIME, heh?", " "}},
      // The issue's own case: the attacker who lost must not keep the gold she now holds.
      {"lost",
       [](FightStage& s) {
         s.attacker.Strength = 8;
         s.Start();
         BothHit(s);
       },
       "f\r2\ry\rf\r\r",
       false,
       beaten_attacker,
       RecordBytes("12-01-1989", "Mary", "Ann", "Calamity", "Jane", 0, 180, 3, "Winchester", 17, 8,
                   70),
       {"Wild Bill Attacked You Stunningly!!", "                  You Stole His Gun",
        "  You stole 100 Gold And 4 Strength From him!!",
        "              You wasted the Idiot Cowboy", " "}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FightStage s;
    c.prepare(s);
    FileFaults faults;
    faults.On(FileCall::kWrite, kNewsFile, {FileFaults::Fail(ENOSPC)}, true);
    EXPECT_EQ(s.Play(c.keys), c.back_at_menu);
    if (!c.back_at_menu) {
      EXPECT_EQ(s.h.status, 0);
    }
    EXPECT_EQ(s.StoredBytes(1), c.attacker);
    EXPECT_EQ(s.StoredBytes(2), c.opponent);
    EXPECT_EQ(s.h.dir.Read(kMailFile), NoticeBytes(c.notice));
    EXPECT_EQ(s.News(), "");
    EXPECT_EQ(s.h.dir.Read("dustm.err"),
              "Dustmarrow news line skipped on 12-21-1989 at 16:34:05\r\n"
              "  write " +
                  (s.h.dir / "news.txt").string() + ": No space left on device\r\n");
  }
}

}  // namespace
}  // namespace dustmarrow
