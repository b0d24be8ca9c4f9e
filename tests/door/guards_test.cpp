/*
 * Runs visits on a faked platform and checks how each one ends: lost carrier, a signal, the time
 * limit, an exit to the BBS or the error trap. Start logs a cowboy on with gold that is not yet in
 * the player file, the test then sets a fault or moves the clock, and Play runs a few steps. Play
 * returns true when the steps finish and false when the visit ended under them. The result is read
 * from the caller's bytes, the line's state, the sysop's screen and the files left behind.
 */
#include <gtest/gtest.h>

#include "common/player.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

// A visit of a remote caller with a cowboy loaded, so that every exit has something to save.
class GuardsTest : public ::testing::Test {
 protected:
  // Tests call this themselves because several need other minutes or graphics. One minute of the
  // drop file's figure is held back: "4" gives 180 seconds and "1" gives none. A failed
  // ASSERT_TRUE here returns from this method but does not stop the test that called it.
  void Start(const std::string& minutes = "60", const std::string& graphics = "COLOR") {
    DropFile drop;
    drop.minutes = minutes;
    drop.graphics = graphics;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    h.LogOnWithUnsavedGold();
    h.ClearCaller();
  }
  // The cowboy as the player file holds him now.
  PlayerRecord Saved() const {
    return DecodePlayer(h.dir.Read("player.dat").substr(0, kPlayerRecordLength));
  }
  // The file held 100 gold before the visit, so 250 shows that the cowboy in memory was written on
  // the way out.
  void ExpectClosedAndSaved() const {
    EXPECT_TRUE(h.platform.line.dtr_raised);
    EXPECT_TRUE(h.platform.line.closed);
    EXPECT_EQ(Saved().Gold, 250);
    EXPECT_EQ(Saved().LastOn, "12-21-1989");
  }
  VisitHarness h;
};

TEST_F(GuardsTest, LostCarrierSavesAndTellsOnlyTheSysop) {
  Start();
  h.platform.line.carrier = false;
  EXPECT_FALSE(h.Play([](Visit& v) { v.Line("anybody there?"); }));
  ExpectClosedAndSaved();
  // The line was still sent before the check found the carrier gone; nothing after it.
  EXPECT_EQ(h.platform.line.lost, "anybody there?\r\n");
  EXPECT_EQ(h.Caller(), "");
  const LocalScreen& screen = h.visit->Local;
  // The notice is 41 characters centred in 80 columns: (80 - 41) / 2 leaves 19 in front, so it
  // starts at index 19, which is column 20 in the next check.
  EXPECT_EQ(screen.RowText(5).substr(19, 41), "Carrier Dropped - Returning to Boothollow");
  EXPECT_EQ(screen.ForegroundAt(5, 20), 12);
  EXPECT_EQ(screen.WindowBottom(), 25);
}

// The carrier flag stays up here; the signal alone must lead to the same ending.
TEST_F(GuardsTest, HangUpSignalIsALostCarrier) {
  Start();
  h.platform.hang_up = true;
  EXPECT_FALSE(h.Play([](Visit& v) { v.ReadLine(); }));
  ExpectClosedAndSaved();
  EXPECT_NE(h.visit->Local.RowText(5).find("Carrier Dropped"), std::string::npos);
}

TEST_F(GuardsTest, TerminateSignalEndsSilently) {
  Start();
  h.platform.terminate = true;
  // Not even the x reaches the caller, whereas a visit that is out of time still sends the text in
  // hand.
  EXPECT_FALSE(h.Play([](Visit& v) { v.Send("x", 12); }));
  ExpectClosedAndSaved();
  EXPECT_EQ(h.Caller(), "");
}

// The end second still belongs to the visit, which is over once the clock has passed it. The text
// goes out before the time is checked, so "one second later" still appears ahead of the notice.
TEST_F(GuardsTest, TimeUpShowsTheNoticeAndEndsWithoutABanner) {
  Start("1");  // VisitEnd is the start second itself
  EXPECT_EQ(h.visit->VisitEnd, h.visit->VisitStart);
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("same second"); }));
  h.platform.clock.Advance(1);
  EXPECT_FALSE(h.Play([](Visit& v) { v.Line("one second later"); }));
  EXPECT_EQ(h.Caller(), "same second\r\none second later\r\n\x1b[1;31;40mTIME LIMIT EXCEEDED!\r");
  ExpectClosedAndSaved();
}

// Minutes are rounded down and each figure is announced once. At second 1, 179 seconds are left,
// which gives 2; at 61, 119 give 1; at 121, 59 give 0. Seconds 2, 62, 150 and 179 fall in a minute
// already announced. At second 0 a full 180 are left, so no warning is due.
TEST_F(GuardsTest, WarningsAtTwoOneAndZeroMinutesEachOnce) {
  Start("4");  // VisitEnd = start + 180: the warning window opens one second in
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("a"); }));
  EXPECT_EQ(h.CallerText(), "a\r\n");
  for (int second : {1, 2, 61, 62, 121, 150, 179}) {
    // The seconds run up to 184, so this relies on Set carrying them over into minutes.
    h.platform.clock.Set({1989, 12, 21, 16, 34, 5 + second});
    ASSERT_TRUE(h.Play([](Visit& v) { v.Line("b"); }));
  }
  EXPECT_EQ(h.Caller(),
            "a\r\n"
            "b\r\n** You have 2 minutes remaining! **\n\a\r\n"
            "b\r\n"
            "b\r\n** You have 1 minutes remaining! **\n\a\r\n"
            "b\r\n"
            "b\r\n** You have 0 minutes remaining! **\n\a\r\n"
            "b\r\n"
            "b\r\n");
}

// Twenty seconds are left at the check, which would be "0 minutes" in a longer visit. A visit that
// starts with under a minute skips even that one.
TEST_F(GuardsTest, LessThanAMinuteLeftGivesNoWarningAtAll) {
  Start("1.5");  // 30 seconds
  h.platform.clock.Advance(10);
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("b"); }));
  EXPECT_EQ(h.Caller(), "b\r\n");
}

// The 2 and 1 minute warnings must come a second time, so a warning once given cannot stay marked
// as given after time is added.
TEST_F(GuardsTest, AddedTimeLiftsTheWarningsUntilTheWindowComesBack) {
  Start("4");
  h.platform.clock.Advance(1);
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("b"); }));  // warns 2
  h.platform.clock.Advance(60);
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.Line("c");  // warns 1
    v.AddTime();  // 6 minutes left
    v.Line("d");
  }));
  h.platform.clock.Advance(240);  // 2 minutes left again
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("e"); }));
  h.platform.clock.Advance(60);
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("f"); }));
  EXPECT_EQ(h.CallerText(),
            "b\r\n** You have 2 minutes remaining! **\n\a\r\n"
            "c\r\n** You have 1 minutes remaining! **\n\a\r\n"
            "d\r\n"
            "e\r\n** You have 2 minutes remaining! **\n\a\r\n"
            "f\r\n** You have 1 minutes remaining! **\n\a\r\n");
}

TEST_F(GuardsTest, ExitToBbsSavesAndShowsTheCreakingDoor) {
  Start();
  EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
  EXPECT_EQ(h.status, 0);
  ExpectClosedAndSaved();
  // The same colour code is sent again between the letters. Caller keeps those bytes and
  // CallerText leaves them out, so the last check shows the banner as it reads.
  const std::string w = "\x1b[1;37;40m";
  EXPECT_EQ(h.Caller(), "\r\n \r\n\x1b[1;31;40m Closing \x1b[1;34;40mDustmarrow " + w + " C" + w +
                            w + w + " r" + w + w + w + " e" + w + w + " e" + w + w + w + " k" + w +
                            w + "!!\r\n\x1b[1;32;40m         Returning to \x1b[1;33;40m" +
                            "Boothollow \x1b[1;31;40m. Please wait while Wildcat loads! \r\n");
  EXPECT_NE(h.CallerText().find(" Closing Dustmarrow  C r e e k!!"), std::string::npos);
}

TEST_F(GuardsTest, NothingIsSavedWhileNoCowboyIsLoaded) {
  Start();
  // Record 0 means that no cowboy is loaded, so the exit must leave the file's 100 gold alone.
  h.visit->CurrentRecord = 0;
  EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
  EXPECT_EQ(Saved().Gold, 100);
}

TEST_F(GuardsTest, ErrorTrapReportsLogsAndCloses) {
  Start("60", "MONO");
  EXPECT_FALSE(h.Play([](Visit& v) { v.ErrorTrap(53, 0); }));
  EXPECT_EQ(h.status, 1);
  EXPECT_EQ(h.Caller(),
            "File not found\r\n"
            "Please notify SYSOP: Pgm failure in Dustmarrow\r\n"
            "Error  53 in line  0\r\n"
            "\r\n"
            "\xAE Closing the Dustmarrow Door and Returning to BBS -- Please Wait \xAF\r\n");
  EXPECT_EQ(h.dir.Read("dustm.err"), "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n");
  ExpectClosedAndSaved();
}

TEST_F(GuardsTest, ErrorTrapClassLines) {
  struct {
    int code;
    const char* first_line;
  } const kCases[] = {
      {57, "Comm Port I/O Error\r\n"},
      {64, "Bad file name specified\r\n"},
      {70, "Permission denied\r\n"},
      {75, "Please notify SYSOP: Pgm failure in Dustmarrow\r\n"},
  };
  // Every case needs a fresh harness because the error trap ends the visit. Code 75 has no class
  // line, so its output begins with the general notice.
  for (const auto& c : kCases) {
    VisitHarness run;
    DropFile drop;
    drop.graphics = "MONO";
    ASSERT_TRUE(run.Start(run.WriteDoorFiles(drop)));
    run.ClearCaller();
    EXPECT_FALSE(run.Play([&](Visit& v) { v.ErrorTrap(c.code, 0); }));
    EXPECT_EQ(run.Caller().substr(0, std::string(c.first_line).size()), c.first_line) << c.code;
  }
}

TEST_F(GuardsTest, ABrokenPortEndsInTheErrorTrapWhichStillLogsAndSaves) {
  Start();
  h.platform.line.fail_sends = true;
  // RunDoor goes through the whole door with the sends already failing, and the trap's own
  // messages cannot be sent either. The log must still be written, with the failed call on a
  // second line.
  int status = RunDoor(h.platform, h.WriteDoorFiles(), h.dir.Path(),
                       [](Visit& v) { v.Line("this cannot be sent"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(h.dir.Read("dustm.err"),
            "Dustmarrow ERROR 57 at line 0 on 12-21-1989 at 16:34:05\r\n"
            "  send: Input/output error\r\n");
  EXPECT_TRUE(h.platform.line.dtr_raised);
}

// A failure inside the trap must not stop it halfway: the closing text, the save and the closing
// of the line still have to follow.
TEST_F(GuardsTest, AnUnwritableLogStillEndsTheVisitInOrder) {
  Start("60", "MONO");
  std::filesystem::create_directory(h.dir / "dustm.err");  // cannot be opened as a file
  EXPECT_FALSE(h.Play([](Visit& v) { v.ErrorTrap(53, 0); }));
  EXPECT_NE(h.CallerText().find("Closing the Dustmarrow Door"), std::string::npos);
  ExpectClosedAndSaved();
}

TEST_F(GuardsTest, ALocalGameNeverTouchesAPort) {
  ASSERT_TRUE(h.Start("LOCAL"));
  EXPECT_FALSE(h.Play([](Visit& v) { v.ExitToBBS(); }));
  EXPECT_TRUE(h.platform.opened.empty());
  EXPECT_FALSE(h.platform.line.dtr_raised);
}

}  // namespace
}  // namespace dustmarrow
