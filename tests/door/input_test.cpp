#include <gtest/gtest.h>

#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::VisitHarness;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::DropFile drop;
    // Without colour the echo holds just the typed text, so it can be compared byte for byte.
    drop.graphics = "MONO";
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    h.ClearCaller();
  }
  // The lines the next `count` ReadLine calls return.
  std::vector<std::string> Read(int count) {
    std::vector<std::string> lines;
    EXPECT_TRUE(h.Play([&](Visit& v) {
      for (int i = 0; i < count; ++i) {
        v.ReadLine();
        lines.push_back(v.InputText);
      }
    }));
    return lines;
  }
  VisitHarness h;
};

TEST_F(InputTest, StackedAnswersAreReplayedWithoutWaiting) {
  h.platform.CallerTypes("b;f;1\r");
  const std::int64_t before = h.platform.clock.EpochSeconds();
  EXPECT_EQ(Read(3), (std::vector<std::string>{"b", "f", "1"}));
  EXPECT_EQ(h.platform.clock.EpochSeconds(), before);
  // The stacked answers echo as if typed.
  EXPECT_EQ(h.Caller(), "b;f;1\r\nf\r\n1\r\n");
  // Nothing is left stacked: the next answer is the next one typed.
  h.platform.CallerTypes("x\r");
  EXPECT_EQ(Read(1), (std::vector<std::string>{"x"}));
}

// The empty remainder counts as an answer. If it were lost, the second ReadLine would wait until
// the time limit ended the visit, and Read would fail.
TEST_F(InputTest, ATrailingSemicolonStacksAnEmptyAnswer) {
  h.platform.CallerTypes("abc;\r");
  EXPECT_EQ(Read(2), (std::vector<std::string>{"abc", ""}));
}

// An erase is echoed as backspace, space, backspace: step back, blank the character, step back
// again.
TEST_F(InputTest, ErasingOnBothScreens) {
  struct {
    const char* typed;
    const char* line;
    const char* caller;
  } const kCases[] = {
      {"\x08x\r", "x", "x\r\n"},             // nothing to erase: nothing shown
      {"ab\x08\r", "a", "ab\x08 \x08\r\n"},  // backspace
      {"ab\x07\r", "a", "ab\x08 \x08\r\n"},  // character 7 erases too
      {"ab\x7f\r", "a", "ab\x08 \x08\r\n"},  // the DEL today's terminals send
      {"a\x01\x1b\n\tb\r", "ab", "ab\r\n"},  // other control characters are ignored
  };
  for (const auto& c : kCases) {
    h.ClearCaller();
    h.platform.CallerTypes(c.typed);
    EXPECT_EQ(Read(1), std::vector<std::string>{c.line}) << c.typed;
    EXPECT_EQ(h.Caller(), c.caller);
  }
}

TEST_F(InputTest, ErasingMovesTheLocalCursorBack) {
  h.platform.CallerTypes("ab\x08");
  // Enter comes a second later, so ReadLine has handled the erase and is waiting again before the
  // line ends.
  h.platform.After(1, [&] { h.platform.CallerTypes("\r"); });
  ASSERT_TRUE(h.Play([&](Visit& v) {
    v.Local.Locate(5, 1);
    v.ReadLine();
  }));
  EXPECT_EQ(h.visit->Local.RowText(5).substr(0, 3), "a  ");
}

TEST_F(InputTest, ErasingAtTheEndOfARowErasesTheCharacterTypedLast) {
  // With 79 letters typed, the next one lands in column 80 and the one after it in column 1 of the
  // row below. In the second case d and then b are erased, so c must land in column 80 again; a
  // third erase also takes the last a, and c lands in column 79.
  const std::string a79(79, 'a');
  struct {
    const char* name;
    std::string typed;
    std::string row;   // the row the line began on
    std::string next;  // the first two columns of the row under it
  } const kCases[] = {
      {"the character in column 80", a79 + "b\x08" + "c", a79 + "c", "  "},
      {"back over the row's end", a79 + "bd\x08\x08" + "c", a79 + "c", "  "},
      {"then one more", a79 + "bd\x08\x08\x08" + "c", std::string(78, 'a') + "c ", "  "},
  };
  for (const auto& c : kCases) {
    h.platform.CallerTypes(c.typed + "\r");
    ASSERT_TRUE(h.Play([](Visit& v) {
      // Clears what the case before left on the rows under test.
      v.Local.ClearWindow();
      v.Local.Locate(5, 1);
      v.ReadLine();
    }));
    EXPECT_EQ(h.visit->Local.RowText(5), c.row) << c.name;
    EXPECT_EQ(h.visit->Local.RowText(6).substr(0, 2), c.next) << c.name;
  }
}

// A line holds 255 characters: the 254 x and the y fit, while "z!" is shown but not kept.
TEST_F(InputTest, AFullLineEchoesButStoresNoMore) {
  h.platform.CallerTypes(std::string(254, 'x') + "yz!" + "\r");
  EXPECT_EQ(Read(1), std::vector<std::string>{std::string(254, 'x') + "y"});
  EXPECT_EQ(h.Caller(), std::string(254, 'x') + "yz!\r\n");
}

// Choice takes the last character of the line in upper case, so "xb" answers B, and an empty line
// gives an empty choice.
TEST_F(InputTest, TheLastCharacterIsTheAnswer) {
  h.platform.CallerTypes("xb\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.ReadLine();
    EXPECT_EQ(v.Choice(), "B");
    v.ReadLine();
    EXPECT_EQ(v.Choice(), "");
  }));
}

TEST_F(InputTest, FiveMinutesWithoutALineEndTheVisit) {
  const std::int64_t start = h.platform.clock.EpochSeconds();
  // A caller who types slowly without Enter is still cut off 300 seconds after the prompt.
  for (int second : {60, 120, 180, 240, 299}) {
    h.platform.After(second, [&] { h.platform.CallerTypes("z"); });
  }
  EXPECT_FALSE(h.Play([](Visit& v) { v.ReadLine(); }));
  // Second 300 is still inside the limit, as the next test shows, so the visit ends at 301. Typing
  // does not restart the count.
  EXPECT_EQ(h.platform.clock.EpochSeconds() - start, 301);
  EXPECT_EQ(h.CallerText(), "zzzzzNo input in 5 minutes!  Returning to BBS.\r\n");
  EXPECT_TRUE(h.platform.line.dtr_raised);
  EXPECT_TRUE(h.platform.line.closed);
  EXPECT_FALSE(h.visit->Players.has_value());
}

TEST_F(InputTest, ALineJustInsideTheLimitIsTaken) {
  h.platform.After(300, [&] { h.platform.CallerTypes("ok\r"); });
  EXPECT_EQ(Read(1), std::vector<std::string>{"ok"});
}

TEST_F(InputTest, WaitingBlocksInsteadOfSpinning) {
  h.platform.After(120, [&] { h.platform.CallerTypes("\r"); });
  Read(1);
  // One wait a second: a spinning loop would show up as far more waits than seconds.
  EXPECT_EQ(h.platform.waits, 120);
  EXPECT_EQ(h.platform.waited_ms, 120 * 1000);
}

// Both keyboards feed one line; with both waiting, the sysop's keys are taken first.
TEST_F(InputTest, TheSysopCanTypeForTheCaller) {
  h.platform.terminal.Type("hi");
  h.platform.CallerTypes("!\r");
  EXPECT_EQ(Read(1), std::vector<std::string>{"hi!"});
}

TEST_F(InputTest, TheSysopsKeyboardTypesTheGamesCodePage) {
  // The sysop's terminal sends UTF-8; the door's text is code page 437 on both screens.
  struct {
    const char* name;
    const char* keys;
    const char* line;
    const char* shown;  // on the sysop's terminal
  } const kCases[] = {
      {"e acute", "Jos\xc3\xa9", "Jos\x82", "José"},
      {"n tilde",
       "Pe\xc3\xb1"
       "a",
       "Pe\xa4"
       "a",
       "Peña"},
      {"a block", "\xe2\x96\x88", "\xdb", "█"},
      {"no such character",
       "a\xe2\x82\xac"
       "b",
       "ab", "ab"},
  };
  for (const auto& c : kCases) {
    h.ClearCaller();
    // Without this, text shown for an earlier case could satisfy the search below.
    h.platform.terminal.output.clear();
    h.platform.terminal.Type(c.keys);
    h.platform.terminal.Type("\r");
    EXPECT_EQ(Read(1), std::vector<std::string>{c.line}) << c.name;
    EXPECT_EQ(h.Caller(), std::string(c.line) + "\r\n") << c.name;
    EXPECT_NE(h.platform.terminal.output.find(c.shown), std::string::npos) << c.name;
  }
}

// The last two bytes would be one e acute from the sysop's keyboard; from the caller they stay two
// characters.
TEST_F(InputTest, TheCallersEightBitTextIsTakenAsItComes) {
  h.platform.CallerTypes("Jos\x82\xc3\xa9\r");
  EXPECT_EQ(Read(1), std::vector<std::string>{"Jos\x82\xc3\xa9"});
}

// The caller's cursor keys are dropped whole and never reach the sysop's key handlers; ESC before
// any other character is ignored and the character typed, as ever.
TEST_F(InputTest, TheCallersKeySequencesAreDroppedFromTheTyping) {
  struct {
    const char* name;
    const char* typed;
    const char* line;
    const char* echo;
  } const kCases[] = {
      {"cursor keys",
       "\x1b[A\x1b[B\x1b"
       "d\r",
       "d", "d\r\n"},
      {"between letters", "a\x1b[Db\x1b[1;5Cc\r", "abc", "abc\r\n"},
      {"function keys", "\x1bOPx\x1b[15~\x1b[3~y\x1b[[Bz\r", "xyz", "xyz\r\n"},
      {"a lone ESC", "\x1b\r", "", "\r\n"},
      {"ESC before a letter", "\x1bq\r", "q", "q\r\n"},
      {"Enter inside a sequence", "ab\x1b[1\r", "ab", "ab\r\n"},
      {"an erase after a sequence", "ab\x1b[A\x7f\r", "a", "ab\x08 \x08\r\n"},
      {"a bracket typed alone", "[A\r", "[A", "[A\r\n"},
  };
  // The end of the visit and the shell count would give away a sysop key handler that ran on the
  // caller's keys.
  const double end = h.visit->VisitEnd;
  for (const auto& c : kCases) {
    h.ClearCaller();
    h.platform.CallerTypes(c.typed);
    EXPECT_EQ(Read(1), std::vector<std::string>{c.line}) << c.name;
    EXPECT_EQ(h.Caller(), c.echo) << c.name;
  }
  EXPECT_EQ(h.visit->VisitEnd, end);
  EXPECT_EQ(h.platform.shells, 0);
}

// The position inside a sequence has to survive the waits between arrivals. If it were forgotten
// after a second, "1;2R" would end up in the answer.
TEST_F(InputTest, ASequenceSplitAcrossArrivalsIsDroppedWhole) {
  h.platform.CallerTypes("a\x1b[");
  h.platform.After(1, [&] { h.platform.CallerTypes("1;2"); });
  h.platform.After(2, [&] { h.platform.CallerTypes("Rb\r"); });
  EXPECT_EQ(Read(1), std::vector<std::string>{"ab"});
  EXPECT_EQ(h.Caller(), "ab\r\n");
}

// However long its parameters, a sequence goes as a whole: nothing of its tail reaches the line,
// and what follows its final byte is typed as ever.
TEST_F(InputTest, AnOverLongSequenceIsDroppedWhole) {
  struct {
    std::size_t digits;
    const char* final;
  } const kCases[] = {{33, "A"}, {300, "A"}, {100000, "~"}, {300, ";1R"}};
  for (const auto& c : kCases) {
    h.ClearCaller();
    h.platform.CallerTypes("x\x1b[" + std::string(c.digits, '7') + c.final + "d\r");
    EXPECT_EQ(Read(1), std::vector<std::string>{"xd"}) << c.digits;
    EXPECT_EQ(h.Caller(), "xd\r\n") << c.digits;
  }
  // An Enter inside a long one still ends the line.
  h.ClearCaller();
  h.platform.CallerTypes("\x1b[" + std::string(500, '1') + "\rok\r");
  EXPECT_EQ(Read(2), (std::vector<std::string>{"", "ok"}));
}

// Bytes ReadLine ignores and runs of typing are taken off the line in bursts; the line the
// caller sees and the line stored are what a key at a time would give.
TEST_F(InputTest, FloodsAreTakenWholeAndEchoedAsTyped) {
  const std::string nuls(20000, '\0');
  const std::string letters(5000, 'w');
  struct {
    const char* name;
    std::string typed;
    std::vector<std::string> lines;
    std::string echo;
  } const kCases[] = {
      {"NULs around the typing", nuls + "o" + nuls + "k\r", {"ok"}, "ok\r\n"},
      {"controls among the typing",
       "a\x01\x02"
       "b\x1b[Ac\x08"
       "d\x7f\x7f\re\r",
       {"a", "e"},
       "abc\x08 \x08"
       "d\x08 \x08\x08 \x08\r\ne\r\n"},
      {"a flood of letters", letters + "\r", {std::string(255, 'w')}, letters + "\r\n"},
      // Only what the line stored is stacked.
      {"a stacked answer in a flood",
       "x;y" + letters + "\r",
       {"x", "y" + std::string(252, 'w')},
       "x;y" + letters + "\r\ny" + std::string(252, 'w') + "\r\n"},
  };
  for (const auto& c : kCases) {
    h.ClearCaller();
    h.platform.CallerTypes(c.typed);
    EXPECT_EQ(Read(static_cast<int>(c.lines.size())), c.lines) << c.name;
    EXPECT_EQ(h.Caller(), c.echo) << c.name;
  }
}

// A flood that never ends still leaves the door its guards and the sysop his keys: the line is
// read a burst at a time between them, not to its end first.
TEST_F(InputTest, AFloodLeavesTheSysopsKeysTheirTurn) {
  h.platform.CallerTypes(std::string(1 << 20, '\0'));
  h.platform.terminal.Type("\x1b[21~");  // F10: back to the board
  EXPECT_FALSE(h.Play([](Visit& v) { v.ReadLine(); }));
  EXPECT_NE(h.CallerText().find("Sysop has requested that you return to"), std::string::npos);
  EXPECT_GT(h.platform.line.incoming.size(), (1u << 20) - 64 * 1024);
}

TEST(LocalInput, ALocalGameReadsOnlyTheKeyboard) {
  VisitHarness h;
  ASSERT_TRUE(h.Start("LOCAL"));
  h.platform.line.incoming = "ignored\r";
  h.platform.terminal.Type("q\r");
  ASSERT_TRUE(h.Play([](Visit& v) { v.ReadLine(); }));
  EXPECT_EQ(h.visit->InputText, "q");
  EXPECT_EQ(h.platform.line.incoming, "ignored\r");
}

}  // namespace
}  // namespace dustmarrow
