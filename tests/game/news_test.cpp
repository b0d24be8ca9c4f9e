/*
 * Checks the newspaper screen by writing the paper into the harness directory, logging a caller on
 * and reading what he was sent. The paper comes either from AppendNews, line by line, or from a
 * file written whole. ShowNews prints a heading and the paper, pausing at full pages and once at
 * the end, so each test must type an answer for every pause it expects.
 */
#include "common/news.h"

#include <gtest/gtest.h>

#include <string>

#include "game/news_screen.h"
#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::GameHarness;
using testing::StartRemote;

class NewsTest : public ::testing::Test {
 protected:
  void Start(const std::string& graphics) {
    h.AddPlayers({Cowboy("John", "Smith")});
    ASSERT_TRUE(StartRemote(h, 1, graphics));
  }
  // True means that the screen returned to its caller, false that it ended the visit.
  bool ShowTyping(const std::string& keys) {
    h.Type(keys);
    return h.Play([](Visit& v) { ShowNews(v); });
  }
  GameHarness h;
};

TEST_F(NewsTest, ThePaperUnderItsHeadingInColour) {
  // Two 25-character names make a log-on line of 86 characters, kept whole.
  const std::string longest = "12-21-1989 16:34:05 " + std::string(25, 'F') + " " +
                              std::string(25, 'L') + " Logged On.... ";
  // 20 characters of date and time, 51 of names and 15 of closing text make 86, wider than an
  // 80-column screen, so wrapping or cutting would show.
  ASSERT_EQ(longest.size(), 86u);
  AppendNews(h.dir.Path(), longest);
  AppendNews(h.dir.Path(), "Wild Bill Wasted Black Bart in gunfight! ");
  Start("COLOR");
  ASSERT_TRUE(ShowTyping("\r"));
  EXPECT_EQ(h.Caller(),
            "\x1b[2J\x1b[1;33;40m\x0c\r\n"
            "\r\n"
            "\x1b[1;37;40m                        12-21-1989\r\n"
            "\x1b[1;31;40m                       Today's Newspaper\r\n"
            "\x1b[1;33;40m                       -----------------\r\n"
            "\x1b[1;34;40m   Dustmarrow             Dustmarrow             Dustmarrow\r\n"
            "\r\n\r\n"
            "\x1b[1;32;40m" +
                longest +
                "\r\n"
                "Wild Bill Wasted Black Bart in gunfight! \r\n"
                "\r\n"
                "\x1b[1;37;40mPress \x1b[1;31;40m[ENTER]\x1b[1;37;40m to continue...\r\n");
}

TEST_F(NewsTest, ALongPaperPausesEveryPage) {
  std::string paper;
  for (int i = 1; i <= 30; ++i) paper += "event " + std::to_string(i) + "\r\n";
  h.dir.Write("NEWS.TXT", paper);  // the name the paper has always been read by
  Start("MONO");
  // The first Enter answers the More question, the second the closing pause.
  ASSERT_TRUE(ShowTyping("\r\r"));
  const std::string caller = h.Caller();
  const std::size_t more = caller.find("More [y/n/c]");
  ASSERT_NE(more, std::string::npos);
  // The heading takes eight of the first page's 23 lines.
  EXPECT_EQ(caller.rfind("event", more), caller.find("event 15\r\n"));
  // The other 15 events and the closing lines fit on the second page, so no further question may
  // come.
  EXPECT_EQ(caller.find("More", more + 1), std::string::npos);
  EXPECT_NE(caller.find("event 30\r\n\r\nPress [ENTER] to continue...\r\n"), std::string::npos);
}

TEST_F(NewsTest, AMissingPaperEndsTheVisitInTheErrorTrap) {
  Start("MONO");
  EXPECT_FALSE(ShowTyping("\r"));
  EXPECT_EQ(h.status, 1);
  EXPECT_NE(h.Caller().find("File not found\r\n"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
