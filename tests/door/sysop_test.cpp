// The sysop's handlers on both screens: time given and taken, the status row's minutes, the
// chat, the credits, the shell, and sending the caller back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/door/sysop_fixture.h"

namespace dustmarrow {
namespace {

using testing::Count;
using testing::DropFile;
using testing::kBlue;
using testing::kDown;
using testing::kEscape;
using testing::kF2;
using testing::kF7;
using testing::kGreen;
using testing::kRed;
using testing::kUp;
using testing::kYellow;
using testing::SysopTest;
using testing::VisitHarness;

// ---- Up and Down ----

TEST_F(SysopTest, UpThreeTimesAddsFifteenMinutesAndTheFieldShowsItAtOnce) {
  Start();
  ASSERT_TRUE(h.Play([](Visit& v) { v.ClearScreen(); }));
  EXPECT_EQ(MinutesField(), " 59 ");
  h.platform.terminal.Type(std::string(kUp) + kUp + kUp);
  std::string field_meanwhile;
  At(1, [&] { field_meanwhile = MinutesField(); });
  CallerSends(2, "yes\r");
  ASSERT_TRUE(Ask());
  EXPECT_EQ(field_meanwhile, " 74 ");
  EXPECT_EQ(h.visit->VisitEnd - visit_end, 900);
  EXPECT_EQ(h.visit->Local.ForegroundAt(24, 77), 1);
  EXPECT_EQ(h.visit->Local.BackgroundAt(24, 77), 15);
  // The caller's typing went on where it stood.
  EXPECT_EQ(h.visit->InputText, "yes");
  EXPECT_EQ(Row(1).substr(0, 4), "yes ");
  EXPECT_EQ(h.visit->Local.WindowBottom(), 23);
}

TEST_F(SysopTest, DownBelowThePresentEndsTheVisitAtTheNextLineEnd) {
  Start("5");  // four minutes
  ASSERT_TRUE(h.Play([](Visit& v) { v.ClearScreen(); }));
  h.ClearCaller();
  EXPECT_EQ(MinutesField(), " 4  ");
  SysopPresses(1, kDown);
  std::string field_meanwhile;
  At(2, [&] { field_meanwhile = MinutesField(); });
  CallerSends(30, "\r");
  EXPECT_FALSE(Ask());
  EXPECT_EQ(field_meanwhile, "-2  ");
  // The question still waited for the line end.
  EXPECT_EQ(Now(), 30);
  EXPECT_EQ(h.Caller(), "\r\n" + kRed + "TIME LIMIT EXCEEDED!\r");
  EXPECT_TRUE(h.platform.line.dtr_raised);
}

TEST_F(SysopTest, TheMinutesFieldKeepsToItsFiveColumns) {
  struct {
    double minutes_given;
    const char* field;
  } const kCases[] = {
      {0, " 998 "},     // a local game's 999 minutes
      {15, " 1013"},    // Up three times: no room for the blank after it
      {9002, "10000"},  // nor for the blank before it
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start("LOCAL"));
    run.visit->VisitEnd += c.minutes_given * 60;
    ASSERT_TRUE(run.Play([](Visit& v) { v.ClearScreen(); }));
    const LocalScreen& screen = run.visit->Local;
    EXPECT_EQ(screen.RowText(24).substr(75), c.field) << c.field;
    // Nothing wrapped onto the legend or scrolled the status row away.
    EXPECT_EQ(screen.RowText(24).substr(1, 5), "Sysop") << c.field;
    EXPECT_EQ(screen.RowText(25).substr(0, 20), " [ALT-D]=Drop to DOS") << c.field;
    EXPECT_EQ(screen.RowText(23), std::string(80, ' ')) << c.field;
    // The field redrawn after a key keeps to its columns as well.
    ASSERT_TRUE(run.Play([](Visit& v) {
      v.VisitEnd += 60;
      v.TimeLeftDisplay();
    }));
    EXPECT_EQ(screen.RowText(24).substr(1, 5), "Sysop") << c.field;
    EXPECT_EQ(screen.RowText(25).substr(0, 20), " [ALT-D]=Drop to DOS") << c.field;
  }
}

TEST_F(SysopTest, ANameTooLongForTheStatusRowIsCutBeforeTheTitleReachesTheSpeed) {
  struct {
    std::string caller;
    std::string row;  // columns 2 to 79 of row 24
  } const kCases[] = {
      // 41 characters: the title just ends before column 60.
      {std::string(41, 'n'),
       std::string(41, 'n') + " Dustmarrow v1.0a(2400)" + std::string(10, ' ') + " 59 "},
      {std::string(42, 'n'),
       std::string(41, 'n') + " Dustmarrow v1.0a(2400)" + std::string(10, ' ') + " 59 "},
      {std::string(70, 'n'),
       std::string(41, 'n') + " Dustmarrow v1.0a(2400)" + std::string(10, ' ') + " 59 "},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    DropFile drop;
    drop.caller = c.caller;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles(drop)));
    ASSERT_TRUE(run.Play([](Visit& v) { v.ClearScreen(); }));
    const LocalScreen& screen = run.visit->Local;
    EXPECT_EQ(screen.RowText(24).substr(1, 78), c.row) << c.caller.size();
    EXPECT_EQ(screen.RowText(25).substr(0, 20), " [ALT-D]=Drop to DOS") << c.caller.size();
    EXPECT_EQ(screen.RowText(23), std::string(80, ' ')) << c.caller.size();
    EXPECT_EQ(run.visit->CallerName, c.caller);
  }
}

// ---- The chat ----

TEST_F(SysopTest, TheChatOnBothScreens) {
  Start();
  h.platform.CallerTypes("hi\r");
  SysopPresses(1, "yo\r");
  CallerSends(2, "x\x08");
  SysopPresses(3, "z\x7f");
  SysopPresses(4, kEscape);
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.Local.Locate(1, 1);
    v.SysopChat();
  }));
  EXPECT_EQ(h.Caller(), "\r\n\r\n" + kGreen + "Sysop CHAT active...\r\n\r\n" +  //
                            kRed + "h" + kRed + "i" + kRed + "\r\n" +           //
                            kBlue + "y" + kBlue + "o" + kBlue + "\r\n" +        //
                            kRed + "x\x08 \x08" + kBlue + "z\x08 \x08" +        //
                            "\r\n" + kGreen + "Sysop CHAT Deactivated...\r\n\r\n\r\n");
  const int notice = RowWith("Sysop, press ESC to exit.");
  ASSERT_NE(notice, 0) << Screen();
  EXPECT_EQ(Row(notice - 1).substr(0, 21), "Sysop CHAT active... ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(notice, 1), 15);
  // The caller's text in 12 and the sysop's in 9; the erased characters are gone.
  EXPECT_EQ(Row(notice + 2).substr(0, 3), "hi ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(notice + 2, 1), 12);
  EXPECT_EQ(Row(notice + 3).substr(0, 3), "yo ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(notice + 3, 1), 9);
  EXPECT_EQ(Row(notice + 4).substr(0, 2), "  ");
  EXPECT_NE(RowWith("Sysop CHAT Deactivated..."), 0);
}

// The caller's bell, form feed, cursor-left, line feed and a lone ESC show as glyphs on the
// sysop's screen: no bell rings there, nothing is cleared or moved. The caller gets them back as
// he typed them.
TEST_F(SysopTest, TheCallersControlBytesInAChatAreGlyphsOnTheSysopsScreen) {
  Start();
  // Backspace (8 and 127) stays the chat's erase, and Enter its line end.
  const std::string typed =
      "a\x07\x0c\x1d\x1b\n\x01\x1f"
      "b";
  h.platform.CallerTypes(typed + "\r");
  SysopPresses(1, kEscape);
  const int bells = h.visit->Local.Bells();
  std::size_t chat_from = 0;
  ASSERT_TRUE(h.Play([&](Visit& v) {
    v.Local.Locate(1, 1);
    chat_from = h.platform.terminal.output.size();
    v.SysopChat();
  }));
  std::string echoed;
  for (const char c : typed) echoed += kRed + std::string(1, c);
  EXPECT_NE(h.Caller().find(echoed + kRed + "\r\n"), std::string::npos) << h.Caller();

  EXPECT_EQ(h.visit->Local.Bells(), bells);
  const std::string shown = h.platform.terminal.output.substr(chat_from);
  // The line feed shows as a glyph in the row below; the terminal's own line ends are "\r\n".
  for (const char control : {'\x07', '\x0c', '\x1d', '\x01', '\x1f'}) {
    EXPECT_EQ(shown.find(control), std::string::npos) << int{control};
  }
  const int notice = RowWith("Sysop, press ESC to exit.");
  ASSERT_NE(notice, 0) << Screen();
  EXPECT_EQ(Row(notice + 2).substr(0, typed.size() + 1), typed + " ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(notice + 2, 2), 12);
  EXPECT_NE(RowWith("Sysop CHAT Deactivated..."), 0);
}

TEST_F(SysopTest, AChatStopsTheCallersClockAndGivesFourMinutesToFinishTheQuestion) {
  struct {
    double answer_after_chat;  // seconds after the chat ended; 0 for no answer
    bool answered;
    double ends_at;  // seconds after the question began
  } const kCases[] = {
      {239, true, 605 + 239},
      {0, false, 605 + 241},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    const double begin = run.visit->SecondsOfDay();
    const double end = run.visit->VisitEnd;
    run.platform.After(1, [&] { run.platform.CallerTypes("ab"); });
    run.platform.After(5, [&] { run.platform.terminal.Type(kF7); });
    // Ten minutes of chat.
    run.platform.After(605, [&] { run.platform.terminal.Type(kEscape); });
    if (c.answered) {
      run.platform.After(605 + c.answer_after_chat, [&] { run.platform.CallerTypes("c\r"); });
    }
    EXPECT_EQ(run.Play([](Visit& v) { v.ReadLine(); }), c.answered);
    EXPECT_EQ(run.visit->SecondsOfDay() - begin, c.ends_at);
    EXPECT_EQ(run.visit->VisitEnd - end, 600);
    EXPECT_EQ(run.visit->IdleDeadline - begin, 605 + 240);
    if (c.answered) {
      // The half-typed line was dropped.
      EXPECT_EQ(run.visit->InputText, "c");
    } else {
      EXPECT_NE(run.CallerText().find("No input in 5 minutes!  Returning to BBS."),
                std::string::npos);
    }
  }
}

TEST_F(SysopTest, AChatRestoresThePendingPiece) {
  Start();
  h.platform.terminal.Type(kF7);
  SysopPresses(1, kEscape);
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.Send("pending piece", 12);
    v.SendLine();
  }));
  // The piece goes out once, with a line end, after the chat; the interrupted SendText then
  // finds nothing pending and sends only its colour, and the line end after it is a bare one.
  EXPECT_EQ(Count(h.Caller(), "pending piece"), 1);
  const std::string tail = "Sysop CHAT Deactivated...\r\n\r\npending piece\r\n" + kRed + "\r\n";
  EXPECT_EQ(h.Caller().substr(h.Caller().size() - tail.size()), tail);
}

TEST_F(SysopTest, TimeGivenDuringAChatStillCounts) {
  Start();
  SysopPresses(2, kUp);
  SysopPresses(10, kEscape);
  ASSERT_TRUE(h.Play([](Visit& v) { v.SysopChat(); }));
  EXPECT_EQ(h.visit->MinutesLeftText(), " 64");
  EXPECT_EQ(h.visit->VisitEnd - visit_end, 300 + 10);
}

// ---- The credits ----

TEST_F(SysopTest, TheCreditsBoxIsForTheSysopsEyesOnly) {
  Start();
  SysopPresses(1, kF2);
  SysopPresses(3, "ok\x7f");
  std::vector<std::string> rows;
  At(4, [&] {
    for (int row = 1; row <= 13; ++row) rows.push_back(Row(row));
  });
  SysopPresses(5, "\r");
  CallerSends(6, "\r");
  ASSERT_TRUE(Ask());

  const auto inside = [](const std::string& text) {
    return "   \xB3" + text + std::string(62 - text.size(), ' ') + "\xB3" + std::string(13, ' ');
  };
  const auto blanks = [](std::size_t count) { return std::string(count, ' '); };
  const std::vector<std::string> expected = {
      blanks(80),
      "   \xDA" + std::string(62, '\xC4') + "\xBF" + blanks(13),
      inside("This Door Was Written By: The Dustmarrow Team"),
      inside(blanks(26) + "The Boothollow Posse"),
      inside(" v1.0 (Beta)"),
      inside(blanks(20) + "Please Call"),
      inside(blanks(19) + "( Dustmarrow )"),
      inside(blanks(10) + "Boothollow Depot" + blanks(12) + "Marrow Creek Exchange"),
      inside(blanks(10) + "(307) 555-0118" + blanks(14) + "(307) 555-0163"),
      inside(""),
      "   \xC0" + std::string(62, '\xC4') + "\xD9" + blanks(13),
      blanks(80),
      // What the sysop types there shows on his screen, erasing included.
      " Press Return to Continue...o" + blanks(51),
  };
  EXPECT_EQ(rows, expected);
  // The sysop's terminal shows the box characters of code page 437.
  std::string top = "┌";
  for (int i = 0; i < 62; ++i) top += "─";
  EXPECT_NE(h.platform.terminal.output.find(top + "┐"), std::string::npos);

  EXPECT_EQ(h.Caller(), kRed + " Please Wait While The Sysop Views The Credits! \r\n" + kRed +
                            " The Sysop is Now Done! \r\n\r\n");
  // The box has gone from the print window.
  EXPECT_EQ(RowWith("Please Call"), 0) << Screen();
}

TEST_F(SysopTest, WhileTheSysopReadsTheCreditsNothingIsReadFromTheCaller) {
  Start("60", "MONO");
  SysopPresses(1, kF2);
  CallerSends(2, "x;y\r");
  SysopPresses(10, "\r");
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.ReadLine();
    v.ReadLine();
  }));
  EXPECT_EQ(h.Caller(),
            " Please Wait While The Sysop Views The Credits! \r\n"
            " The Sysop is Now Done! \r\n"
            "x;y\r\ny\r\n");
  // The door slept while it waited for the sysop, however much the caller typed.
  EXPECT_EQ(h.platform.waited_ms, 10 * 1000);
}

// F2 pressed while the door was still busy with a question is taken at the next step, which may
// be the middle of sending its prompt: the credits' own lines still end, and the prompt goes out
// whole and without a line end after them, or stays as it stood before them.
TEST_F(SysopTest, CreditsTakenInTheMiddleOfAPromptLeaveThePromptAsItWas) {
  struct {
    const char* name;
    bool pressed_before_the_piece;  // else after it, as the question begins
    const char* caller_gets;
  } const kCases[] = {
      {"while the piece is sent", true,
       " Please Wait While The Sysop Views The Credits! \r\n"
       " The Sysop is Now Done! \r\n"
       "Name? joe\r\n"},
      {"while the prompt's line is left open", false,
       "Name? "
       " Please Wait While The Sysop Views The Credits! \r\n"
       " The Sysop is Now Done! \r\n"
       "joe\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VisitHarness run;
    DropFile drop;
    drop.graphics = "MONO";
    ASSERT_TRUE(run.Start(run.WriteDoorFiles(drop)));
    run.ClearCaller();
    run.platform.After(1, [&] { run.platform.terminal.Type("\r"); });
    run.platform.After(2, [&] { run.platform.CallerTypes("joe\r"); });
    ASSERT_TRUE(run.Play([&](Visit& v) {
      if (c.pressed_before_the_piece) run.platform.terminal.Type(kF2);
      v.Send("Name? ", 12);
      if (!c.pressed_before_the_piece) run.platform.terminal.Type(kF2);
      v.ReadLine();
    }));
    EXPECT_EQ(run.Caller(), c.caller_gets);
    EXPECT_EQ(run.visit->InputText, "joe");
  }
}

TEST_F(SysopTest, ACarrierLostDuringTheCreditsEndsTheVisitWhenTheSysopIsDone) {
  Start();
  SysopPresses(1, kF2);
  At(2, [&] { h.platform.line.carrier = false; });
  SysopPresses(20, "\r");
  EXPECT_FALSE(Ask());
  EXPECT_EQ(Now(), 20);
  EXPECT_EQ(h.CallerText().find("The Sysop is Now Done!"), std::string::npos);
  EXPECT_NE(RowWith("Carrier Dropped - Returning to Boothollow"), 0) << Screen();
}

// The box waits for the sysop alone, but a request to stop or a hang-up still ends the visit in
// order, and a signal it has no use for is taken instead of waking every wait at once.
TEST_F(SysopTest, SignalsDuringTheCreditsAreTakenAndEndTheVisitInOrder) {
  struct {
    const char* name;
    bool FakePlatform::*flag;
    bool ends;
    const char* sysop_sees;  // on the local screen at the end
  } const kCases[] = {
      {"terminate", &FakePlatform::terminate, true, "Please Call"},
      {"hang-up", &FakePlatform::hang_up, true, "Carrier Dropped - Returning to Boothollow"},
      {"resize", &FakePlatform::resize, false, "The Sysop is Now Done!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    run.LogOnWithUnsavedGold();
    const double begin = run.visit->SecondsOfDay();
    run.platform.After(1, [&] { run.platform.terminal.Type(kF2); });
    run.platform.After(3, [&] { run.platform.*c.flag = true; });
    run.platform.After(10, [&] { run.platform.terminal.Type("\r"); });
    run.platform.After(11, [&] { run.platform.CallerTypes("\r"); });
    EXPECT_EQ(run.Play([](Visit& v) { v.ReadLine(); }), !c.ends);
    EXPECT_EQ(run.visit->SecondsOfDay() - begin, c.ends ? 3 : 11);
    // One wait a second, and none that returned at once for a flag left lying.
    EXPECT_LE(run.platform.waits, c.ends ? 4 : 12);
    if (c.ends) {
      EXPECT_EQ(DecodePlayer(run.dir.Read("player.dat")).Gold, 250);
      EXPECT_TRUE(run.platform.line.dtr_raised);
    }
    EXPECT_TRUE(run.LocalShows(c.sysop_sees));
  }
}

// The carrier lost while the sysop chats, or while he is in the shell: the chat ends the visit at
// once, the shell as soon as the sysop is back; the cowboy is saved and nothing more is sent.
TEST_F(SysopTest, ACarrierLostDuringAChatOrTheShellEndsTheVisit) {
  struct {
    const char* name;
    const char* key;
    double ends_at;
    const char* never_sent;
  } const kCases[] = {
      {"chat", kF7, 3, "Sysop CHAT Deactivated..."},
      {"shell", "\033d", 1 + 600, "Sysop has returned from DOS"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    run.LogOnWithUnsavedGold();
    const double begin = run.visit->SecondsOfDay();
    run.platform.After(1, [&] { run.platform.terminal.Type(c.key); });
    run.platform.After(3, [&] { run.platform.line.carrier = false; });
    run.platform.shell_action = [&] {
      run.platform.clock.Advance(600);
      run.platform.line.carrier = false;
    };
    run.platform.After(60, [&] { run.platform.terminal.Type(kEscape); });
    EXPECT_FALSE(run.Play([](Visit& v) { v.ReadLine(); }));
    EXPECT_EQ(run.visit->SecondsOfDay() - begin, c.ends_at);
    EXPECT_EQ(run.CallerText().find(c.never_sent), std::string::npos);
    EXPECT_EQ(DecodePlayer(run.dir.Read("player.dat")).Gold, 250);
    EXPECT_TRUE(run.platform.line.dtr_raised);
    EXPECT_TRUE(run.LocalShows("Carrier Dropped - Returning to Boothollow"));
  }
}

TEST_F(SysopTest, AChatOrTheCreditsEndWhenTheSysopsTerminalGoesAway) {
  struct {
    const char* key;
    const char* ending;
  } const kCases[] = {
      {kF7, "Sysop CHAT Deactivated..."},
      {kF2, " The Sysop is Now Done! "},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    run.platform.After(1, [&] { run.platform.terminal.Type(c.key); });
    run.platform.After(2, [&] { run.platform.terminal.present = false; });
    run.platform.After(3, [&] { run.platform.CallerTypes("\r"); });
    ASSERT_TRUE(run.Play([](Visit& v) { v.ReadLine(); })) << c.key + 1;
    EXPECT_NE(run.CallerText().find(c.ending), std::string::npos) << c.key + 1;
    EXPECT_EQ(run.visit->SecondsOfDay() - run.visit->VisitStart, 3) << c.key + 1;
  }
}

// ---- The shell ----

TEST_F(SysopTest, DroppingToTheShell) {
  Start();
  ASSERT_TRUE(h.Play([](Visit& v) { v.ClearScreen(); }));
  h.ClearCaller();
  std::string banner;
  std::string terminal_at_shell;
  int window_bottom = 0;
  bool raw = true;
  h.platform.shell_action = [&] {
    const LocalScreen& screen = h.visit->Local;
    banner = Row(1).substr(21, 35);
    EXPECT_EQ(screen.ForegroundAt(1, 22), 14);
    EXPECT_EQ(screen.BackgroundAt(1, 22), 1);
    EXPECT_EQ(screen.ForegroundAt(1, 28), 15);
    EXPECT_EQ(screen.ForegroundAt(1, 33), 14);
    window_bottom = screen.WindowBottom();
    raw = h.platform.terminal.suspended == h.platform.terminal.resumed;
    terminal_at_shell = h.platform.terminal.output;
    h.platform.clock.Advance(600);  // ten minutes in the shell
  };
  ASSERT_TRUE(h.Play([](Visit& v) { v.DropToDOS(); }));

  EXPECT_EQ(h.platform.shells, 1);
  EXPECT_EQ(banner, " Type EXIT to return to Dustmarrow ");
  EXPECT_FALSE(raw);
  // The shell finds the whole screen scrolling, plain colours, and its cursor under the banner.
  const std::string handed_over = "\x1b[r\x1b[0m\x1b[?25h\x1b[2;1H";
  EXPECT_EQ(terminal_at_shell.substr(terminal_at_shell.size() - handed_over.size()), handed_over);
  EXPECT_EQ(h.platform.terminal.suspended, 1);
  EXPECT_EQ(h.platform.terminal.resumed, 1);

  EXPECT_EQ(h.Caller(), "\r\n\r\n" + kYellow + "Sysop has dropped to DOS.  Please wait...\r\n" +
                            kYellow + "\x0c\r\n\r\n" + kYellow +
                            "Sysop has returned from DOS, You may now resume...\r\n \r\n");
  // The status rows are back, and the ten minutes were the caller's.
  EXPECT_EQ(MinutesField(), " 49 ");
  EXPECT_EQ(Row(25).substr(1, 19), "[ALT-D]=Drop to DOS");
  EXPECT_EQ(h.visit->VisitEnd, visit_end);
  EXPECT_EQ(h.visit->Local.WindowBottom(), 23);
  EXPECT_EQ(RowWith("Type EXIT"), 0);
  EXPECT_EQ(Row(2).substr(0, 50), "Sysop has returned from DOS, You may now resume...");
}

TEST_F(SysopTest, AShellThatCannotStartEndsInTheErrorTrap) {
  Start();
  h.platform.shell_fails = true;
  EXPECT_FALSE(h.Play([](Visit& v) { v.DropToDOS(); }));
  EXPECT_EQ(h.status, 1);
  EXPECT_EQ(h.dir.Read("dustm.err"),
            "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n"
            "  start /bin/sh: No such file or directory\r\n");
  EXPECT_NE(h.CallerText().find("Closing the Dustmarrow Door"), std::string::npos);
  // The terminal is back in the door's own mode for the report.
  EXPECT_EQ(h.platform.terminal.resumed, h.platform.terminal.suspended);
  EXPECT_TRUE(h.platform.line.dtr_raised);
}

TEST_F(SysopTest, WithoutALocalTerminalThereIsNoShell) {
  Start();
  h.platform.terminal.present = false;
  ASSERT_TRUE(h.Play([](Visit& v) { v.DropToDOS(); }));
  EXPECT_EQ(h.platform.shells, 0);
  EXPECT_EQ(h.Caller(), "");
}

TEST_F(SysopTest, TheCallerWaitingOnTheSysopIsNotIdle) {
  struct {
    const char* name;
    const char* key;
    const char* done;  // what the sysop types ten minutes later
    double answer_at;  // 0 for no answer
    double ends_at;
  } const kCases[] = {
      // The question began at second 0 and had 299 seconds left when the sysop took over at
      // second 1; he is away for ten minutes.
      {"shell, answered", "\033d", "", 1 + 600 + 298, 1 + 600 + 298},
      {"shell, not answered", "\033d", "", 0, 901},
      {"credits, answered", kF2, "\r", 1 + 600 + 298, 1 + 600 + 298},
      {"credits, not answered", kF2, "\r", 0, 901},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    const double begin = run.visit->SecondsOfDay();
    run.platform.After(1, [&] { run.platform.terminal.Type(c.key); });
    run.platform.shell_action = [&] { run.platform.clock.Advance(600); };
    run.platform.After(601, [&] { run.platform.terminal.Type(c.done); });
    if (c.answer_at > 0) run.platform.After(c.answer_at, [&] { run.platform.CallerTypes("ok\r"); });
    EXPECT_EQ(run.Play([](Visit& v) { v.ReadLine(); }), c.answer_at > 0) << c.name;
    EXPECT_EQ(run.visit->SecondsOfDay() - begin, c.ends_at) << c.name;
    if (c.answer_at > 0) {
      EXPECT_EQ(run.visit->InputText, "ok") << c.name;
    }
  }
}

// ---- Sending the caller back ----

TEST_F(SysopTest, SendingTheCallerBackToTheBoard) {
  Start();
  EXPECT_FALSE(h.Play([](Visit& v) { v.SysopReturn(); }));
  EXPECT_EQ(h.status, 0);
  const std::string notice = "\r\n\r\n" + kRed + "Sysop has requested that you return to " +
                             kYellow + "Boothollow\r\n\r\n\r\n\r\n \r\n" + kRed + " Closing ";
  EXPECT_EQ(h.Caller().substr(0, notice.size()), notice);
  EXPECT_NE(h.CallerText().find("Returning to Boothollow . Please wait while Wildcat loads!"),
            std::string::npos);
  EXPECT_NE(RowWith("Sysop has requested that you return to Boothollow"), 0) << Screen();
  EXPECT_TRUE(h.platform.line.dtr_raised);
  EXPECT_TRUE(h.platform.line.closed);
}

}  // namespace
}  // namespace dustmarrow
