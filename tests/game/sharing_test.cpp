// One visit on the fake machine while "another node" works on the same game directory: a lock
// object of the test's own (its own open file description, so its locks meet the visit's as
// another process's would) and writes to the files between the caller's keys.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/game_lock.h"
#include "common/mail.h"
#include "common/player.h"
#include "game/bribe.h"
#include "game/gun_fight.h"
#include "game/logon.h"
#include "game/post_office.h"
#include "game/sequence.h"
#include "tests/support/file_faults.h"
#include "tests/support/game_harness.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::DropFile;
using testing::FreeSlot;
using testing::GameHarness;
using testing::ScriptedRandom;
using testing::StartRemote;

const char kInTownFight[] = " That Cowboy is in town right now!! ";
const char kInTownBribe[] = " That Cowboy is in town right now!! ";
const char kClosedLine[] = " The town's closed for the night's tally... hold your horses! ";
const char kStillClosed[] = " Still closed, partner. Ride back in a spell! ";
const char kBusyLine[] = " Your cowboy's busy in town right now... hold on a spell. ";
const char kStillBusy[] = " He's still busy. Try again later, partner! ";

int Occurrences(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

class SharingTest : public ::testing::Test {
 protected:
  SharingTest() {
    PlayerRecord bill = Cowboy("John", "Smith", "Wild", "Bill");
    bill.Gold = 5000;
    bill.GunName = "Colt";
    bill.GunStrength = 3;
    h.AddPlayers({bill, Cowboy("Mary", "Ann", "Calamity", "Jane")});
  }
  // The other node's view of the game.
  GameLock& Other() {
    if (!other) other = std::make_unique<GameLock>(h.dir.Path());
    return *other;
  }
  // A new caller started as the board would, joined to the game but not yet logged on.
  void StartCaller(const std::string& caller) {
    DropFile drop;
    drop.caller = caller;
    drop.graphics = "MONO";
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    ASSERT_TRUE(h.Play([](Visit& v) { v.EnterTown(); }));
    h.ClearCaller();
  }
  std::vector<PlayerRecord> Records() const { return h.Players(); }

  GameHarness h;
  std::unique_ptr<GameLock> other;
};

TEST_F(SharingTest, ACowboyInTownCannotBeAttackedAndIsFairGameOnceHeHasLeft) {
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  ASSERT_TRUE(StartRemote(h, 1));
  const std::string before = h.dir.Read(kPlayerFile);
  h.Type("F\r2\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { GunFight(v); }));
  EXPECT_NE(h.CallerText().find(std::string("\r\n\r\n") + kInTownFight + "\r\n\r\n"),
            std::string::npos)
      << h.CallerText();
  EXPECT_EQ(h.CallerText().find("Cowboy's Stats"), std::string::npos);
  EXPECT_EQ(h.platform.line.incoming, "");
  EXPECT_EQ(h.dir.Read(kPlayerFile), before);

  Other().ReleaseCowboy(2);
  h.ClearCaller();
  h.Type("F\r2\rN\r");
  ASSERT_TRUE(h.Play([](Visit& v) { GunFight(v); }));
  EXPECT_NE(h.CallerText().find("Cowboy's Stats"), std::string::npos);
  // Abandoned at the confirmation: the opponent's byte is his own again.
  EXPECT_TRUE(Other().TryClaimCowboy(2));
}

TEST_F(SharingTest, TheAttackerHoldsHisOpponentForTheWholeFight) {
  ASSERT_TRUE(StartRemote(h, 1));
  bool held_during_fight = false;
  // The card is shown and the door waits for the confirmation: another node tries the byte.
  h.platform.After(5, [&] {
    held_during_fight = Other().CowboyInTown(2);
    h.Type("N\r");
  });
  h.Type("F\r2\r");
  ASSERT_TRUE(h.Play([](Visit& v) { GunFight(v); }));
  EXPECT_TRUE(held_during_fight);
  EXPECT_FALSE(Other().CowboyInTown(2));
}

TEST_F(SharingTest, TheIndiansWillNotRideIntoTownAfterACowboyWhoIsThere) {
  ScriptedRandom random;
  h.platform.random = &random;
  random.AddWhole(100, 10001);
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  ASSERT_TRUE(StartRemote(h, 1));
  const std::string before = h.dir.Read(kPlayerFile);
  // Refused, asked again, and an empty answer goes back to the menu unpaid.
  h.Type("500\r2\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { BribeIndians(v); }));
  EXPECT_NE(h.CallerText().find(std::string("2\r\n\r\n\r\n") + kInTownBribe + "\r\n\r\n"),
            std::string::npos)
      << h.CallerText();
  EXPECT_EQ(Occurrences(h.CallerText(), " We Accept! "), 2);
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 5000);
  EXPECT_EQ(h.dir.Read(kPlayerFile), before);
}

TEST_F(SharingTest, ALetterToACowboyInTownIsStored) {
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  ASSERT_TRUE(StartRemote(h, 1));
  h.Type("S\r2\rHowdy\r\r\r\r\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { SendMail(v); }));
  ASSERT_EQ(h.Letters().size(), 1u);
  EXPECT_EQ(h.Letters()[0].ToCowboyFirst.substr(0, 8), "Calamity");
}

TEST_F(SharingTest, ALoneCallerJoinsTheGameWithoutAWord) {
  StartCaller("John Smith");
  EXPECT_EQ(h.Caller(), "");
  EXPECT_EQ(h.platform.waited_ms, 0);
}

TEST_F(SharingTest, ACallerWaitsForTheNightlyRunAndFindsTheFilesItLeft) {
  DropFile drop;
  drop.graphics = "MONO";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
  ASSERT_TRUE(Other().TryOpenExclusive());
  h.ClearCaller();
  // The run replaces the player file by renaming a packed copy over it, and ends.
  h.platform.After(4, [&] {
    h.dir.Write("temp.dat", EncodePlayer(Cowboy("Mary", "Ann", "Calamity", "Jane")));
    std::filesystem::rename(h.dir / "temp.dat", h.dir / kPlayerFile);
    other.reset();
  });
  ASSERT_TRUE(h.Play([](Visit& v) { v.EnterTown(); }));
  EXPECT_EQ(h.CallerText(), std::string(kClosedLine) + "\r\n");
  EXPECT_GE(h.platform.waited_ms, 4000);
  EXPECT_LT(h.platform.waited_ms, 6000);
  ASSERT_EQ(h.visit->Players->PlayerCount(), 1);
  EXPECT_EQ(h.visit->Players->ReadPlayer(1).UserFirst.substr(0, 4), "Mary");
}

// While the nightly run has the files, the sysop's screen shows the waiting visit with its status
// rows and the wait message at the top of the window, not start-up's minutes alone; the caller
// gets the message and nothing more.
TEST_F(SharingTest, TheSysopsScreenWhileAVisitWaitsForTheNightlyRun) {
  struct {
    const char* name;
    bool local;
    const char* caller;
    const char* speed;
  } const kCases[] = {{"a local game", true, "Sysop", "(Local)"},
                      {"a remote caller", false, "John Smith", "(2400)"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameHarness run;
    if (c.local) {
      ASSERT_TRUE(run.Start("LOCAL"));
    } else {
      DropFile drop;
      drop.caller = c.caller;
      drop.graphics = "MONO";
      ASSERT_TRUE(run.Start(run.WriteDoorFiles(drop)));
    }
    auto night = std::make_unique<GameLock>(run.dir.Path());
    ASSERT_TRUE(night->TryOpenExclusive());
    run.ClearCaller();
    std::string row1, row24, row25;
    int message_colour = 0;
    run.platform.After(2, [&] {
      row1 = run.visit->Local.RowText(1);
      row24 = run.visit->Local.RowText(24);
      row25 = run.visit->Local.RowText(25);
      message_colour = run.visit->Local.ForegroundAt(1, 2);
      night.reset();
    });
    ASSERT_TRUE(run.Play([](Visit& v) { v.EnterTown(); }));
    EXPECT_EQ(row1.substr(0, std::string(kClosedLine).size()), kClosedLine);
    EXPECT_EQ(message_colour, 14);
    EXPECT_EQ(row24.substr(1, std::string(c.caller).size()), c.caller) << row24;
    EXPECT_NE(row24.find("Dustmarrow v1.0a"), std::string::npos) << row24;
    EXPECT_EQ(row24.find(c.speed), 59u) << row24;
    EXPECT_EQ(row25.substr(1, 19), "[ALT-D]=Drop to DOS") << row25;
    if (!c.local) {
      EXPECT_EQ(run.CallerText(), std::string(kClosedLine) + "\r\n");
    }
  }
}

TEST_F(SharingTest, ANightlyRunThatDoesNotEndSendsTheCallerBackSavingNothing) {
  DropFile drop;
  drop.graphics = "MONO";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
  ASSERT_TRUE(Other().TryOpenExclusive());
  h.ClearCaller();
  const std::string players = h.dir.Read(kPlayerFile);
  EXPECT_FALSE(h.Play([](Visit& v) { GameSequence(v); }));
  EXPECT_EQ(h.status, 0);
  const std::string text = h.CallerText();
  EXPECT_EQ(text.find(kClosedLine), 0u) << text;
  EXPECT_NE(text.find(std::string(kStillClosed) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Returning to Boothollow"), std::string::npos) << text;
  EXPECT_GE(h.platform.waited_ms, 30000);
  EXPECT_LT(h.platform.waited_ms, 32000);
  EXPECT_EQ(h.dir.Read(kPlayerFile), players);
  EXPECT_FALSE(h.dir.Exists("news.txt"));
}

TEST_F(SharingTest, AReturningCowboyWaitsWhileAnotherVisitHasHim) {
  StartCaller("Mary Ann");
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  h.platform.After(3, [&] { Other().ReleaseCowboy(2); });
  ASSERT_TRUE(h.Play([](Visit& v) { LogOn(v); }));
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  EXPECT_EQ(Occurrences(h.CallerText(), kBusyLine), 1);
  EXPECT_TRUE(Other().CowboyInTown(2));
}

// What he types while he waits is his next answers, read as any typing is: his cursor keys are
// dropped, his stacked answers kept.
TEST_F(SharingTest, TypingWhileTheCowboyIsBusyIsReadAsTyping) {
  StartCaller("Mary Ann");
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  h.platform.After(1, [&] { h.platform.CallerTypes("\x1b[Ax\x1b[B;y\r"); });
  h.platform.After(3, [&] { Other().ReleaseCowboy(2); });
  ASSERT_TRUE(h.Play([](Visit& v) { LogOn(v); }));
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  std::vector<std::string> answers;
  ASSERT_TRUE(h.Play([&](Visit& v) {
    for (int i = 0; i < 2; ++i) answers.push_back(v.Answer(12));
  }));
  EXPECT_EQ(answers, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(h.CallerText().find('['), std::string::npos) << h.CallerText();
}

TEST_F(SharingTest, AReturningCowboyStillBusyAfterHalfAMinuteIsSentBack) {
  StartCaller("Mary Ann");
  ASSERT_TRUE(Other().TryClaimCowboy(2));
  const std::string players = h.dir.Read(kPlayerFile);
  EXPECT_FALSE(h.Play([](Visit& v) { LogOn(v); }));
  EXPECT_NE(h.CallerText().find(std::string(kStillBusy) + "\r\n"), std::string::npos)
      << h.CallerText();
  EXPECT_EQ(h.visit->CurrentRecord, 0);
  EXPECT_EQ(h.dir.Read(kPlayerFile), players);
}

// While a new caller answers the enrolment questions, another node writes records of its own,
// the one he was greeted for among them.
TEST(SharingEnrolment, ARecordTakenDuringTheQuestionsIsNeverShared) {
  using Writes = std::vector<std::pair<std::int64_t, PlayerRecord>>;
  const PlayerRecord theirs = Cowboy("Other", "Node");
  struct Case {
    const char* name;
    std::vector<PlayerRecord> file;
    Writes writes;          // by the other node, in this order
    std::int64_t expected;  // where the caller lands; 0: refused as the file is full
  } const kCases[] = {
      {"his free slot taken: a new record", {Cowboy("A", "B"), FreeSlot()}, {{2, theirs}}, 3},
      {"the new record taken, a slot freed: the free slot",
       {Cowboy("A", "B"), Cowboy("C", "D")},
       {{2, FreeSlot()}, {3, theirs}},
       2},
      {"the fifteenth record taken: the file is full",
       std::vector<PlayerRecord>(14, Cowboy("A", "B")),
       {{15, theirs}},
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    h.AddPlayers(c.file);
    DropFile drop;
    drop.caller = "Annie Oakley";
    drop.graphics = "MONO";
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    ASSERT_TRUE(h.Play([](Visit& v) { v.EnterTown(); }));
    h.platform.After(2, [&] {
      GameLock node(h.dir.Path());
      PlayerFile players(h.dir / kPlayerFile);
      const GameLock::WriteSection section(node);
      for (const auto& [number, record] : c.writes) players.WritePlayer(number, record);
      h.Type("N\r\r");
    });
    h.Play([](Visit& v) { LogOn(v); });
    const std::vector<PlayerRecord> records = h.Players();
    for (const auto& [number, record] : c.writes) {
      if (IsFreeSlot(record)) continue;  // the caller may well land there
      EXPECT_EQ(EncodePlayer(records[static_cast<std::size_t>(number - 1)]), EncodePlayer(record));
    }
    if (c.expected == 0) {
      EXPECT_EQ(h.visit->CurrentRecord, 0);
      EXPECT_NE(h.CallerText().find(" Sorry, there are too many players in the game "),
                std::string::npos);
      EXPECT_EQ(records.size(), 15u);
    } else {
      EXPECT_EQ(h.visit->CurrentRecord, c.expected);
      EXPECT_EQ(records[static_cast<std::size_t>(c.expected - 1)].UserFirst.substr(0, 5), "Annie");
    }
  }
}

TEST_F(SharingTest, AnAliasTakenDuringTheQuestionsIsRefused) {
  StartCaller("Annie Oakley");
  h.platform.After(2, [&] {
    PlayerFile players(h.dir / kPlayerFile);
    players.WritePlayer(3, Cowboy("Other", "Node", "Billy", "Kid"));
    h.Type("Kid\r");
  });
  h.Type("Y\rBilly\r");
  h.platform.After(4, [&] { h.Type("\rShane\rWalker\r"); });
  ASSERT_TRUE(h.Play([](Visit& v) { LogOn(v); }));
  EXPECT_NE(h.CallerText().find(" Somebody else is using that alias...use another"),
            std::string::npos);
  EXPECT_EQ(h.visit->CurrentRecord, 4);
  EXPECT_EQ(h.Players()[3].CowboyFirst.substr(0, 5), "Shane");
}

TEST_F(SharingTest, ALetterWhoseRecordWasTakenMeanwhileGoesToTheNextOne) {
  MailRecord freed = FreedMail();
  h.AddMail({freed});
  ASSERT_TRUE(StartRemote(h, 1));
  MailRecord theirs;
  theirs.FromFirst = "Other";
  theirs.FromLast = "Node";
  theirs.Line1 = "first";
  // The free record is chosen (and the pause for it shown); another node stores its letter there
  // before the caller says send.
  h.platform.After(3, [&] {
    RecordFile mail(h.dir / kMailFile, kMailRecordLength);
    mail.Write(1, EncodeMail(theirs));
    h.Type("\r\r");
  });
  h.Type("S\r2\rHowdy\r\r\r\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { SendMail(v); }));
  const std::vector<MailRecord> letters = h.Letters();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0].FromFirst.substr(0, 5), "Other");
  EXPECT_EQ(letters[1].Line1.substr(0, 5), "Howdy");
}

// Every shared write is a short section: whatever the caller does, the write lock is free each
// time the door waits, for him or for a pause, so another node never waits on a caller.
TEST_F(SharingTest, NothingHoldsTheWriteLockWhileTheDoorWaits) {
  const std::int64_t kWriteByte = 1;  // its place in the lock file
  const File probe(h.dir / kLockFile, O_RDWR | O_CREAT);
  int waits = 0;
  int held = 0;
  h.platform.on_wait = [&] {
    ++waits;
    if (probe.RangeLockedElsewhere(kWriteByte, 1, File::LockKind::kShared)) ++held;
  };
  // The cowboy writes a letter, hires the Indians against the other, and quits.
  ScriptedRandom random;
  h.platform.random = &random;
  random.AddWhole(100, 10001);  // the Indians' price
  h.dir.Write("OPEN1.ASC", "The picture\r\n");
  StartCaller("John Smith");
  // One answer a second, so that the door waits at every prompt.
  const char* const kAnswers[] = {"", "", "p", "s",   "2", "Howdy", "",  "", "",
                                  "", "", "b", "500", "2", "",      "q", "y"};
  double at = 0;
  for (const char* answer : kAnswers) {
    h.platform.After(at += 1, [this, answer] { h.Type(std::string(answer) + "\r"); });
  }
  EXPECT_FALSE(h.Play([](Visit& v) { GameSequence(v); }));
  EXPECT_EQ(h.status, 0);
  ASSERT_EQ(h.Letters().size(), 1u);
  EXPECT_EQ(Records()[1].IndiansHired, 1);
  EXPECT_GE(waits, static_cast<int>(std::size(kAnswers)));
  EXPECT_EQ(held, 0);
  EXPECT_EQ(random.Left(), 0u);
}

// A lock that cannot be taken is a failure of the file like any other: the visit ends in the error
// trap, and nothing is written without the lock.
TEST_F(SharingTest, ALockFileThatFailsEndsTheVisitInTheErrorTrap) {
  ASSERT_TRUE(StartRemote(h, 1));
  const std::string players = h.dir.Read(kPlayerFile);
  h.visit->CurrentPlayer.Gold = 1;
  testing::FileFaults faults;
  faults.On(FileCall::kLock, kLockFile, {testing::FileFaults::Fail(EIO)}, true);
  EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
  EXPECT_EQ(h.status, 1);
  EXPECT_EQ(h.dir.Read(kPlayerFile), players);
  EXPECT_NE(h.dir.Read("dustm.err").find("Dustmarrow ERROR"), std::string::npos);
  EXPECT_NE(h.CallerText().find("Please notify SYSOP"), std::string::npos) << h.CallerText();
}

// Another node stopped inside its write section (a debugger, a sysop's Ctrl-Z) holds the write
// byte while this cowboy's gold is to be saved. The wait ends as every wait of the door does, and
// nothing is saved that the visit could not write under the lock.
TEST(SharingWriteLock, AWaitForItEndsWithTheCallerAndIsBounded) {
  struct Case {
    const char* name;
    std::function<void(GameHarness&)> meanwhile;  // two seconds into the wait
    int status;
    bool saved;
    std::int64_t most_ms;  // of the wait, on the fake clock
    const char* log;       // in dustm.err
  } const kCases[] = {
      {"the other node goes on", {}, 0, true, 3000, nullptr},
      {"the caller hangs up",
       [](GameHarness& h) {
         h.platform.line.carrier = false;
         h.platform.hang_up = true;
       },
       0, false, 3000, nullptr},
      {"the board stops the door", [](GameHarness& h) { h.platform.terminate = true; }, 0, false,
       3000, nullptr},
      {"the lock stays held", nullptr, 1, false, 32000, "Dustmarrow ERROR 68 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith", "Wild", "Bill")});
    ASSERT_TRUE(StartRemote(h, 1));
    const std::string players = h.dir.Read(kPlayerFile);
    GameLock other(h.dir.Path());
    ASSERT_TRUE(other.TryLockWrites());
    h.platform.After(2, [&] {
      if (c.meanwhile) {
        c.meanwhile(h);
      } else if (c.log == nullptr) {
        other.UnlockWrites();
      }
    });
    const std::int64_t start = h.platform.waited_ms;
    h.Play([](Visit& v) {
      v.CurrentPlayer.Gold = 4321;
      v.SavePlayer();
      v.SilentExit();
    });
    EXPECT_EQ(h.status, c.status);
    EXPECT_LT(h.platform.waited_ms - start, c.most_ms);
    EXPECT_EQ(h.dir.Read(kPlayerFile) != players, c.saved);
    if (c.log != nullptr) {
      EXPECT_GE(h.platform.waited_ms - start, GameLock::kWriteWaitMs);
      EXPECT_NE(h.dir.Read("dustm.err").find(c.log), std::string::npos);
      EXPECT_NE(h.dir.Read("dustm.err").find("held the game's write lock"), std::string::npos);
      EXPECT_NE(h.CallerText().find("Device unavailable"), std::string::npos) << h.CallerText();
    }
  }
}

// A file system without open-file-description locks (some network file systems) answers the lock
// calls with EINVAL or ENOLCK: the visit ends in the error trap with a number of its own, never
// the "bad file name" the same EINVAL means for a name.
TEST(SharingWriteLock, LockCallsTheFileSystemCannotDoEndWithTheirOwnNumber) {
  for (const int error : {EINVAL, ENOLCK}) {
    SCOPED_TRACE(error);
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith", "Wild", "Bill")});
    ASSERT_TRUE(StartRemote(h, 1));
    const std::string players = h.dir.Read(kPlayerFile);
    h.visit->CurrentPlayer.Gold = 1;
    testing::FileFaults faults;
    faults.On(FileCall::kLock, kLockFile, {testing::FileFaults::Fail(error)}, true);
    EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
    EXPECT_EQ(h.status, 1);
    EXPECT_EQ(h.dir.Read(kPlayerFile), players);
    EXPECT_NE(h.dir.Read("dustm.err").find("Dustmarrow ERROR 73 "), std::string::npos)
        << h.dir.Read("dustm.err");
  }
}

}  // namespace
}  // namespace dustmarrow
