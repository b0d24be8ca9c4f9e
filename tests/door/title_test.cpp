/*
 * Runs the title screen and opening picture against a simulated caller and compares the bytes
 * sent. The graphics mode of the visit picks the picture: COLOR reads OPEN1.ANS, MONO reads
 * OPEN1.ASC. TitleScreen takes one answer at the title and another at the picture, so the tests
 * queue the typing before Play; OpeningScreen is run alone where only the picture matters.
 */
#include "door/title.h"

#include <gtest/gtest.h>

#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

class TitleTest : public ::testing::Test {
 protected:
  // Clears the caller's bytes after the start, so that comparisons begin with the screen under
  // test. Wrap it in ASSERT_TRUE: on false the visit did not start.
  bool Start(const std::string& graphics, const std::string& local = "") {
    DropFile drop;
    drop.graphics = graphics;
    drop.local = local;
    if (!h.Start(h.WriteDoorFiles(drop))) return false;
    h.ClearCaller();
    return true;
  }
  VisitHarness h;
};

TEST_F(TitleTest, TheTitleWaitsForEnterThenShowsTheColourPicture) {
  h.dir.Write("OPEN1.ANS", "\x1b[1;33mHowdy \xdb\r\n\x1b[0mSecond\r\n");
  ASSERT_TRUE(Start("COLOR"));
  // The first Enter answers the title, the second the [ENTER] prompt after the picture.
  h.platform.CallerTypes("\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { TitleScreen(v); }));
  const std::string& caller = h.Caller();
  std::string title = "\x1b[2J\x1b[1;33;40m\x0c\r\n\r\n\r\n\x1b[1;33;40m" + std::string(31, ' ') +
                      "Dustmarrow \r\n";
  for (int i = 0; i < 17; ++i) title += "\r\n";
  title += "\x1b[1;31;40m" + std::string(28, ' ') + "[ Enter To Start ] \r\n\r\n" +
           "\x1b[2J\x1b[1;33;40m\x0c\r\n";
  EXPECT_EQ(caller.substr(0, title.size()), title);
  // The picture's lines go out unchanged, each followed by CR, LF, CR.
  EXPECT_NE(caller.find("\x1b[1;33mHowdy \xdb\r\n\r\x1b[0mSecond\r\n\r"), std::string::npos);
  EXPECT_NE(caller.find("Press \x1b[1;31;40m[ENTER]"), std::string::npos);
  // The sysop's screen shows the picture through the terminal, block character as UTF-8.
  EXPECT_NE(h.platform.terminal.output.find("\x1b[1;33mHowdy \xe2\x96\x88\r\n"), std::string::npos);
}

TEST_F(TitleTest, SeventeenEmptyLinesBetweenTitleAndPrompt) {
  h.dir.Write("OPEN1.ASC", "");
  ASSERT_TRUE(Start("MONO"));
  h.platform.CallerTypes("\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { TitleScreen(v); }));
  std::string expected = "\x0c\r\n\r\n\r\n" + std::string(31, ' ') + "Dustmarrow \r\n";
  // Three line ends put the title on row 4, its own leads to row 5, and 17 more put the prompt on
  // row 22.
  for (int i = 0; i < 17; ++i) expected += "\r\n";
  expected += std::string(28, ' ') + "[ Enter To Start ] \r\n";
  EXPECT_EQ(h.Caller().substr(0, expected.size()), expected);
}

TEST_F(TitleTest, AMonoPictureOfFortyLinesNeverPauses) {
  std::string picture;
  for (int i = 1; i <= 40; ++i) picture += "row " + std::to_string(i) + "\r\n";
  h.dir.Write("OPEN1.ASC", picture);
  ASSERT_TRUE(Start("MONO"));
  // Nothing is typed here, so a pause within the 40 lines would find no answer.
  ASSERT_TRUE(h.Play([](Visit& v) { OpeningScreen(v); }));
  EXPECT_EQ(h.Caller().find("More"), std::string::npos);
  EXPECT_EQ(
      h.Caller(), "\r\n" + [&] {
        std::string lines;
        for (int i = 1; i <= 40; ++i) lines += "row " + std::to_string(i) + "\r\n";
        return lines;
      }() + "\r\n");
}

TEST_F(TitleTest, OtherGraphicsModesShowNoPicture) {
  // The mode is matched by case: "color" is not "COLOR". No picture file exists either, so trying
  // to open one would fail the visit.
  ASSERT_TRUE(Start("color"));
  ASSERT_TRUE(h.Play([](Visit& v) { OpeningScreen(v); }));
  EXPECT_EQ(h.Caller(), "");
}

TEST_F(TitleTest, ALocalColourGameShowsThePictureOnTheLocalScreenOnly) {
  h.dir.Write("open1.ans", "\x1b[32mlocal picture\r\n");  // the name in any case
  ASSERT_TRUE(h.Start("LOCAL"));
  ASSERT_TRUE(h.Play([](Visit& v) { OpeningScreen(v); }));
  EXPECT_EQ(h.Caller(), "");
  EXPECT_NE(h.platform.terminal.output.find("\x1b[32mlocal picture\r\n"), std::string::npos);
}

TEST_F(TitleTest, AMissingPictureEndsTheVisitBeforeLogOn) {
  ASSERT_TRUE(Start("COLOR"));
  h.platform.CallerTypes("\r");
  const int status = RunDoor(h.platform, h.WriteDoorFiles(), h.dir.Path(), [](Visit& v) {
    TitleScreen(v);
    FAIL() << "the title screen returned without its picture";
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(h.CallerText().find("File not found\r\n"), std::string::npos);
  // These 19 characters stop before the line number, date and time of the entry.
  EXPECT_EQ(h.dir.Read("dustm.err").substr(0, 19), "Dustmarrow ERROR 53");
}

TEST_F(TitleTest, StackedAnswersAtTheTitleFeedTheNextQuestions) {
  h.dir.Write("OPEN1.ASC", "pic\r\n");
  ASSERT_TRUE(Start("MONO"));
  // One typed line holds three answers: "go" for the title, the empty one for the picture's
  // prompt, and "y" for the ReadLine below.
  h.platform.CallerTypes("go;;y\r");
  ASSERT_TRUE(h.Play([](Visit& v) {
    TitleScreen(v);
    v.ReadLine();
  }));
  EXPECT_EQ(h.visit->InputText, "y");
}

}  // namespace
}  // namespace dustmarrow
