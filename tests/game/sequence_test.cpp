#include "game/sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "common/news.h"
#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::DropFile;
using testing::GameHarness;

// Whole visits of remote plain-text callers, from the title screen to the closing banner.
class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() {
    h.platform.clock.Set({1989, 12, 21, 14, 5, 9});
    h.dir.Write("OPEN1.ASC", "  the opening picture\r\n");
  }
  // Plays one visit of `caller` typing `keys`; the visit must end inside the game.
  void Visit(const std::string& caller, const std::string& keys) {
    DropFile drop;
    drop.caller = caller;
    drop.graphics = "MONO";
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    h.ClearCaller();
    h.visit->ExpertMode = "Y";  // the sequence must start every visit out of expert mode
    h.Type(keys);
    EXPECT_FALSE(h.Play([](dustmarrow::Visit& v) { GameSequence(v); }));
    EXPECT_EQ(h.status, 0);
  }
  // What the caller read before the first menu: the title and the opening picture.
  static std::string Opening() {
    std::string text = "\x0c\r\n\r\n\r\n" + std::string(31, ' ') + "Dustmarrow \r\n";
    for (int i = 0; i < 17; ++i) text += "\r\n";
    return text + std::string(28, ' ') +
           "[ Enter To Start ] \r\n\r\n"
           "\x0c\r\n\r\n  the opening picture\r\n\r\n"
           "Press [ENTER] to continue...\r\n";
  }
  GameHarness h;
};

// The menu screen begins with its clear screen and the title in 29 blanks.
constexpr const char* kMenuTitle = "\x0c\r\n                             Dustmarrow \r\n";

TEST_F(SequenceTest, TheFirstCowboyEnrolsReadsThePaperAndQuits) {
  Visit("John Smith", "\r\rn\rn\r\rq\ry\r");
  const std::string caller = h.Caller();
  const std::string enrolment =
      "\x0c\r\n\r\n"
      "\r\n\r\n Hello There New Cowboy!!! Welcome to the Ol' West! \r\n\r\n"
      "                 Use an Alias [y/n]? n\r\n\r\n\r\n";
  EXPECT_EQ(caller.substr(0, Opening().size() + enrolment.size()), Opening() + enrolment);
  // The menu comes straight after the enrolment: no mail was waiting.
  EXPECT_EQ(caller.find(kMenuTitle), Opening().size() + enrolment.size());

  const std::string news_line = "12-21-1989 14:05:09 John Smith Logged On.... ";
  EXPECT_EQ(h.dir.Read("news.txt"), news_line + "\r\n");
  // The first paper of the day holds the caller's own log-on line only.
  EXPECT_NE(caller.find("\r\n\r\n" + news_line + "\r\n\r\nPress [ENTER]"), std::string::npos);
  EXPECT_EQ(h.Players().size(), 1u);
  EXPECT_EQ(h.Players()[0].LastOn, "12-21-1989");
  EXPECT_EQ(h.visit->RobAllowance, 1);
  EXPECT_EQ(h.visit->ExpertMode, "N");
}

TEST_F(SequenceTest, TheLogOnLineTrimsTheCowboyNames) {
  h.AddPlayers({Cowboy("John", "Smith", "  Wild", "Bill")});
  AppendNews(h.dir.Path(), "earlier news");
  Visit("John Smith", "\r\rq\ry\r");
  EXPECT_EQ(h.dir.Read("news.txt"),
            "earlier news\r\n12-21-1989 14:05:09 Wild Bill Logged On.... \r\n");
}

TEST_F(SequenceTest, ALetterWrittenInOneVisitIsDeliveredInTheNext) {
  h.AddPlayers({Cowboy("Mary", "Ann Smith", "Calamity", "Jane")});
  // John enrols as cowboy 2 and writes to cowboy 1.
  Visit("John Smith", "\r\ry\rWild\rBill\rp\rs\r1\rSee you at noon\r\r\r\r-- W.B.\r\rq\ry\r");
  ASSERT_EQ(h.Letters().size(), 1u);
  EXPECT_EQ(h.Letters()[0].ToUserFirst, "Mary           ");

  // Mary reads it before her menu; Enter leaves the letter, and the record is free.
  Visit("Mary Ann Smith", "\r\r\rq\ry\r");
  const std::string caller = h.Caller();
  const std::size_t letter = caller.find("           From The Dustmarrow Mail # 1\r\n");
  ASSERT_NE(letter, std::string::npos);
  // Two clear screens, each with its blank line: the log-on's and the letter's own.
  EXPECT_EQ(letter, Opening().size() + 10);
  EXPECT_NE(caller.find(" From : Wild Bill\r\n To    : Calamity Jane\r\n\r\nSee you at noon"),
            std::string::npos);
  EXPECT_GT(caller.find(kMenuTitle), letter);
  EXPECT_TRUE(IsFreeMail(h.Letters()[0]));
  EXPECT_EQ(h.dir.Read("news.txt"),
            "12-21-1989 14:05:09 Wild Bill Logged On.... \r\n"
            "12-21-1989 14:05:09 Calamity Jane Logged On.... \r\n");
}

}  // namespace
}  // namespace dustmarrow
