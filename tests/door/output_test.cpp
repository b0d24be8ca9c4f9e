/*
 * Checks what Visit's output calls send to a remote caller, byte for byte, and when the More
 * prompt interrupts them. Each test starts a visit from door files, throws away what start-up
 * sent, plays a few calls and compares the rest. Caller gives the raw bytes with their colour
 * sequences, CallerText the text without them, so prompts can be counted whatever their colours.
 * Answers are typed ahead of Play, since the calls that need them run inside it.
 */
#include <gtest/gtest.h>

#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

// Bold, a foreground colour and a black background. In Send these are colours 9, 10 and 12 for
// blue, green and red, which is not the order of the ANSI codes.
constexpr const char* kBlue = "\x1b[1;34;40m";
constexpr const char* kGreen = "\x1b[1;32;40m";
constexpr const char* kRed = "\x1b[1;31;40m";
constexpr const char* kYellow = "\x1b[1;33;40m";

class OutputTest : public ::testing::Test {
 protected:
  void StartRemote(const std::string& graphics = "COLOR") {
    DropFile drop;
    drop.graphics = graphics;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    // Start-up has already written to the caller; dropping that lets the tests compare whole
    // strings.
    h.ClearCaller();
  }
  int MorePrompts() const {
    const std::string text = h.CallerText();
    int count = 0;
    // The search resumes one character past the last match, so each prompt is counted once.
    for (std::size_t at = text.find("More [y/n/c] "); at != std::string::npos;
         at = text.find("More [y/n/c] ", at + 1)) {
      ++count;
    }
    return count;
  }
  VisitHarness h;
};

TEST_F(OutputTest, ClearScreenReachesAColourAndAPlainCaller) {
  StartRemote("COLOR");
  ASSERT_TRUE(h.Play([](Visit& v) { v.ClearScreen(); }));
  EXPECT_EQ(h.Caller(), std::string("\x1b[2J") + kYellow + "\x0c\r\n");

  // A second harness is needed because the fixture's visit has already begun with colour.
  VisitHarness mono;
  DropFile drop;
  drop.graphics = "MONO";
  ASSERT_TRUE(mono.Start(mono.WriteDoorFiles(drop)));
  mono.ClearCaller();
  ASSERT_TRUE(mono.Play([](Visit& v) { v.ClearScreen(); }));
  EXPECT_EQ(mono.Caller(), "\x0c\r\n");
}

TEST_F(OutputTest, PiecesCarryTheirColourAndEmptyPiecesStillSendIt) {
  StartRemote();
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.Send("Gold", 12);
    // An empty piece has no text but still sends its colour, so blue stands right before green in
    // the expected bytes.
    v.Send("", 9);
    v.Send(" 100", 10);
    v.SendLine();
    v.Line("whole line");
  }));
  EXPECT_EQ(h.Caller(), std::string(kRed) + "Gold" + kBlue + kGreen + " 100\r\nwhole line\r\n");
  // SendLine and Line each end one line; the three pieces add nothing to the count.
  EXPECT_EQ(h.visit->LinesOnPage(), 2);
}

TEST_F(OutputTest, APlainCallerGetsTheSameTextWithoutEscapes) {
  StartRemote("MONO");
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.Send("Gold", 12);
    v.Send("", 9);
    v.SendLine();
  }));
  EXPECT_EQ(h.Caller(), "Gold\r\n");
}

TEST_F(OutputTest, LocalGameWritesNothingToAPortAndTheSameToTheScreen) {
  ASSERT_TRUE(h.Start("LOCAL"));
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.ClearScreen();
    v.Send("Howdy", 12);
    v.SendLine();
  }));
  EXPECT_TRUE(h.platform.opened.empty());
  EXPECT_EQ(h.Caller(), "");
  // The clear leaves the local cursor at the top, where the caller has the form feed's line.
  EXPECT_EQ(h.visit->Local.RowText(1).substr(0, 6), "Howdy ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(1, 1), 12);
}

TEST_F(OutputTest, TheTwentyThirdLineBringsTheMorePrompt) {
  StartRemote();
  // The answer has to be waiting before the 23rd line asks for it.
  h.platform.CallerTypes("y\r");
  ASSERT_TRUE(h.Play([](Visit& v) {
    for (int i = 1; i <= 23; ++i) v.Line("L" + std::to_string(i));
  }));
  EXPECT_EQ(MorePrompts(), 1);
  const std::string prompt = std::string("L23\r\n\r\n") + kBlue + "More " + kRed + "[" + kBlue +
                             "y" + kRed + "/" + kBlue + "n" + kRed + "/" + kBlue + "c" + kRed +
                             "] \r\n" + kGreen + "y\r\n";
  EXPECT_NE(h.Caller().find(prompt), std::string::npos) << h.Caller();
  EXPECT_EQ(h.visit->LinesOnPage(), 0);
}

TEST_F(OutputTest, MorePromptAnswers) {
  struct {
    const char* typed;
    int lines;    // sent after the first page
    int prompts;  // More prompts seen in all
    bool non_stop;
  } const kCases[] = {
      {"y\r", 22, 1, false},          // a fresh page of 23 lines
      {"\r", 23, 2, false},           // Enter is yes
      {"n\r", 22, 2, false},          // one line shorter
      {"c\r", 100, 1, true},          // never again
      {"x\ryes\ry\r", 22, 3, false},  // anything else asks again; yes ends in s
  };
  for (const auto& c : kCases) {
    VisitHarness run;
    ASSERT_TRUE(run.Start(run.WriteDoorFiles()));
    run.platform.CallerTypes(c.typed);
    // Spare answers for the later prompts, such as the second one after Enter or n.
    run.platform.CallerTypes("y\ry\ry\ry\ry\r");
    ASSERT_TRUE(run.Play([&](Visit& v) {
      for (int i = 0; i < 23 + c.lines; ++i) v.Line("line");
    }));
    const std::string text = run.CallerText();
    int prompts = 0;
    for (std::size_t at = text.find("More ["); at != std::string::npos;
         at = text.find("More [", at + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, c.prompts) << c.typed;
    EXPECT_EQ(run.visit->PagingOff(), c.non_stop) << c.typed;
  }
}

TEST_F(OutputTest, ReadLineResetsTheLineCountSoQuestionsNeverPage) {
  StartRemote();
  // Thirty questions of two lines make 60 lines, enough for two prompts if ReadLine did not start
  // the count again.
  for (int i = 0; i < 30; ++i) h.platform.CallerTypes("a\r");
  ASSERT_TRUE(h.Play([](Visit& v) {
    for (int i = 0; i < 30; ++i) {
      v.Line("question");
      v.Line("more of it");
      v.ReadLine();
    }
  }));
  EXPECT_EQ(MorePrompts(), 0);
}

TEST_F(OutputTest, PressEnterIsAPromptOnTheSameLine) {
  StartRemote("MONO");
  h.platform.CallerTypes("\r");
  ASSERT_TRUE(h.Play([](Visit& v) { v.PressEnter(); }));
  // A plain caller gets no colour bytes, so the whole output can be compared: no line end before
  // the prompt and one after it.
  EXPECT_EQ(h.Caller(), "Press [ENTER] to continue...\r\n");
}

}  // namespace
}  // namespace dustmarrow
