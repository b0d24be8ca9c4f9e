// Which keys reach the sysop's handlers: his keyboard's, as his terminal sends them, whatever
// the door is doing; never the bytes of the caller's line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/door/sysop_fixture.h"

namespace dustmarrow {
namespace {

using testing::Count;
using testing::kEscape;
using testing::kEverySysopKey;
using testing::kF2;
using testing::kF7;
using testing::VisitHarness;

// Adds nothing to the shared fixture; the class gives these tests a suite name of their own.
class SysopKeysTest : public testing::SysopTest {};

TEST_F(SysopKeysTest, EveryKeyFromTheKeyboardRunsItsHandlerDuringAQuestion) {
  // Some keys have several sequences because terminals differ, and each has to reach the same
  // handler. The `then` keys end a handler that waits, the credits with Enter and the chat with
  // ESC, and are empty where nothing waits. Up and Down move the visit's end by five minutes, 300
  // seconds.
  struct {
    const char* name;
    const char* keys;
    const char* then;  // a second later
    const char* caller_sees;
    double visit_end_moved;
    int shells;
    bool visit_goes_on;
  } const kCases[] = {
      {"Up", "\x1b[A", "", "", 300, 0, true},
      {"Up, application cursor", "\x1bOA", "", "", 300, 0, true},
      {"Down", "\x1b[B", "", "", -300, 0, true},
      {"Down, application cursor", "\x1bOB", "", "", -300, 0, true},
      {"Alt+d", "\033d", "", "Sysop has dropped to DOS.  Please wait...", 0, 1, true},
      {"Alt+Shift+d, Alt+d with Caps Lock", "\033D", "", "Sysop has dropped to DOS.", 0, 1, true},
      {"F2, xterm and tmux", "\x1bOQ", "\r", "Please Wait While The Sysop Views The Credits!", 0, 0,
       true},
      {"F2, the Linux console", "\x1b[[B", "\r", "Views The Credits!", 0, 0, true},
      {"F2, rxvt", "\x1b[12~", "\r", "Views The Credits!", 0, 0, true},
      // The chat from second 1 to second 2 is not charged.
      {"F7", "\x1b[18~", "\x1b", "Sysop CHAT active...", 1, 0, true},
      {"F10", "\x1b[21~", "", "Sysop has requested that you return to Boothollow", 0, 0, false},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    const double end = run.visit->VisitEnd;
    // The key arrives at second 1 while ReadLine waits, the key that ends its handler at second 2,
    // and the caller's Enter, which answers the question, at second 3. The lambdas hold references
    // to this pass's `run` and `c`, so they have to run before it ends.
    run.platform.After(1, [&] { run.platform.terminal.Type(c.keys); });
    run.platform.After(2, [&] { run.platform.terminal.Type(c.then); });
    run.platform.After(3, [&] { run.platform.CallerTypes("\r"); });
    EXPECT_EQ(run.Play([](Visit& v) { v.ReadLine(); }), c.visit_goes_on) << c.name;
    // The search for an empty string succeeds at once, so the rows for Up and Down check nothing
    // here.
    EXPECT_NE(run.CallerText().find(c.caller_sees), std::string::npos) << c.name;
    EXPECT_EQ(run.platform.shells, c.shells) << c.name;
    // F10 has ended the visit, so the checks on its remaining time and its answer do not apply.
    if (!c.visit_goes_on) continue;
    EXPECT_EQ(run.visit->VisitEnd - end, c.visit_end_moved) << c.name;
    // Nothing of the key's sequence reached the answer.
    EXPECT_EQ(run.visit->InputText, "") << c.name;
  }
}

TEST_F(SysopKeysTest, TheSysopTypesForTheCallerAroundTrappedKeysAndOtherCodesAreIgnored) {
  Start();
  // Between the letters stand Up, F5, Ctrl+Up, F1 and the Linux console's F1. Only the plain Up is
  // a sysop key, which gives the 300 seconds below; the others have to vanish whole, or their
  // tails would show up in the answer.
  h.platform.terminal.Type("a\x1b[Ab\x1b[15~c\x1b[1;5Ad\x1bOPe\x1b[[Af\r");
  ASSERT_TRUE(Ask());
  EXPECT_EQ(h.visit->InputText, "abcdef");
  EXPECT_EQ(h.visit->VisitEnd - visit_end, 300);
}

TEST_F(SysopKeysTest, AKeySplitOverTwoReadsStillDecodes) {
  struct {
    const char* first;
    double pause;
    const char* rest;
    const char* answer;
    double visit_end_moved;
  } const kCases[] = {
      {"\x1b", 0.005, "[A\r", "", 300},
      {"\x1b[", 0.010, "B\r", "", -300},
      {"\x1bO", 0.020, "A\r", "", 300},
      // Longer than the ESC key's timeout: the ESC key, ignored, then two typed characters.
      {"\x1b", 0.200, "[A\r", "[A", 0},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    const double end = run.visit->VisitEnd;
    run.platform.terminal.Type(c.first);
    run.platform.After(c.pause, [&] { run.platform.terminal.Type(c.rest); });
    ASSERT_TRUE(run.Play([](Visit& v) { v.ReadLine(); }));
    // Adding 1 skips the ESC, so that a failure message does not send it raw to the terminal
    // running the tests.
    EXPECT_EQ(run.visit->InputText, c.answer) << c.first + 1 << " " << c.pause;
    EXPECT_EQ(run.visit->VisitEnd - end, c.visit_end_moved) << c.first + 1 << " " << c.pause;
  }
}

TEST_F(SysopKeysTest, F7InALocalGameDoesNothing) {
  ASSERT_TRUE(h.Start("LOCAL"));
  // Had F7 opened a chat, the x would have gone into it instead of the answer.
  h.platform.terminal.Type(std::string(kF7) + "x");
  SysopPresses(1, "\r");
  ASSERT_TRUE(Ask());
  EXPECT_EQ(h.visit->InputText, "x");
  EXPECT_EQ(RowWith("CHAT"), 0) << Screen();
}

TEST_F(SysopKeysTest, AKeyPressedAgainWhileItsHandlerRunsIsDropped) {
  struct {
    const char* key;
    const char* done;
    const char* shown_once;
  } const kCases[] = {
      {kF7, kEscape, "Sysop CHAT active..."},
      {kF2, "\r", "Views The Credits!"},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    // The key comes at second 1 and again at second 2, while its handler is still busy. Were the
    // second press kept, the handler would start again after second 3 and show its message twice.
    // The second `done` would then close it, so the test would fail on the count and not hang.
    run.platform.After(1, [&] { run.platform.terminal.Type(c.key); });
    run.platform.After(2, [&] { run.platform.terminal.Type(c.key); });
    run.platform.After(3, [&] { run.platform.terminal.Type(c.done); });
    run.platform.After(4, [&] { run.platform.terminal.Type(c.done); });
    run.platform.After(5, [&] { run.platform.CallerTypes("\r"); });
    ASSERT_TRUE(run.Play([](Visit& v) { v.ReadLine(); }));
    EXPECT_EQ(Count(run.CallerText(), c.shown_once), 1) << c.shown_once;
  }
}

TEST_F(SysopKeysTest, BytesFromTheCallersLineAreNeverSysopKeys) {
  const std::string all = kEverySysopKey;
  struct {
    const char* name;
    std::function<void(VisitHarness&)> arrange;
    std::function<void(Visit&)> steps;
    double visit_end_moved;
    int chats;
    int credits;
  } const kCases[] = {
      {"a question", [&](VisitHarness& run) { run.platform.CallerTypes(all + "\r"); },
       [](Visit& v) { v.ReadLine(); }, 0, 0, 0},
      {"stacked answers",
       [&](VisitHarness& run) { run.platform.CallerTypes(all + ";" + all + ";x\r"); },
       [](Visit& v) {
         for (int i = 0; i < 3; ++i) v.ReadLine();
       },
       0, 0, 0},
      {"the More prompt", [&](VisitHarness& run) { run.platform.CallerTypes(all + "y\r"); },
       [](Visit& v) {
         // The 23rd line fills the page and brings up the prompt, which meets the sequences before
         // the y that lets it end.
         for (int i = 0; i < 23; ++i) v.Line("line");
       },
       0, 0, 0},
      // The caller's ESC does not end the chat either: it runs from second 1 to second 5.
      {"a chat",
       [&](VisitHarness& run) {
         // Only the sysop's own ESC closes the chat, so the visit's end moves by 5 - 1 = 4
         // seconds. Had the caller's bytes at second 2 closed it, the move would be 1.
         run.platform.After(1, [&run] { run.platform.terminal.Type(kF7); });
         run.platform.After(2, [&run, &all] { run.platform.CallerTypes(all); });
         run.platform.After(5, [&run] { run.platform.terminal.Type(kEscape); });
         run.platform.After(6, [&run] { run.platform.CallerTypes("\r"); });
       },
       [](Visit& v) { v.ReadLine(); }, 4, 1, 0},
      {"the credits",
       [&](VisitHarness& run) {
         run.platform.After(1, [&run] { run.platform.terminal.Type(kF2); });
         // No other Enter is sent after this one and the sysop's at second 5, so between them they
         // have to end both the credits and the question. Time spent in the credits is charged,
         // hence a move of 0.
         run.platform.After(2, [&run, &all] { run.platform.CallerTypes(all + "\r"); });
         run.platform.After(5, [&run] { run.platform.terminal.Type("\r"); });
       },
       [](Visit& v) { v.ReadLine(); }, 0, 0, 1},
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    const double end = run.visit->VisitEnd;
    c.arrange(run);
    // Going through to the end also shows that no F10 among the bytes ended the visit.
    EXPECT_TRUE(run.Play(c.steps)) << c.name;
    EXPECT_EQ(run.platform.shells, 0) << c.name;
    EXPECT_EQ(run.visit->VisitEnd - end, c.visit_end_moved) << c.name;
    EXPECT_EQ(Count(run.CallerText(), "Sysop CHAT active"), c.chats) << c.name;
    EXPECT_EQ(Count(run.CallerText(), "Views The Credits"), c.credits) << c.name;
    EXPECT_EQ(Count(run.CallerText(), "dropped to DOS"), 0) << c.name;
  }
}

TEST_F(SysopKeysTest, TheCallersEscapeSequencesNeverReachTheSysopsTerminal) {
  // Sequences that make a terminal answer into its own keyboard, or retitle it.
  const std::string hostile = "\x1b[6n\x1b]0;x\x07\x1b[21t\x1bP+q544e\x1b\\\x1bZ";
  struct {
    const char* name;
    bool chat;
  } const kCases[] = {{"a question", false}, {"a chat", true}};
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    if (c.chat) {
      // Typed before play begins, so the chat is already open when the caller's bytes come at
      // second 1. The ESC at second 2 closes it, and the Enter at second 3 answers the question.
      run.platform.terminal.Type(kF7);
      run.platform.After(2, [&run] { run.platform.terminal.Type(kEscape); });
    }
    run.platform.After(1, [&] { run.platform.CallerTypes(hostile); });
    run.platform.After(3, [&] { run.platform.CallerTypes("\r"); });
    ASSERT_TRUE(run.Play([](Visit& v) { v.ReadLine(); })) << c.name;
    const std::string& terminal = run.platform.terminal.output;
    // The terminal rightly receives escape sequences from the screen itself, so the test looks for
    // these particular ones and not for any ESC.
    for (const char* sequence : {"\x1b[6n", "\x1b]", "\x1b[21t", "\x1bP", "\x1bZ"}) {
      EXPECT_EQ(terminal.find(sequence), std::string::npos) << c.name << " " << sequence + 1;
    }
  }
}

}  // namespace
}  // namespace dustmarrow
