#include "game/sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "tests/support/door_process.h"
#include "tests/support/game_harness.h"
#include "tests/support/padded.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::Cowboy;
using testing::DateToday;
using testing::DoorProcess;
using testing::DropFile;
using testing::GameHarness;
using testing::Padded;
using testing::VisitHarness;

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
    h.visit->ExpertMode = true;  // the sequence must start every visit out of expert mode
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
  EXPECT_FALSE(h.visit->ExpertMode);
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

// ---- The built program, with its caller on a pseudo-terminal ----

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() {
    files.dir.Write("OPEN1.ASC", "  the opening picture\r\n");
    files.dir.Write(kPlayerFile, EncodePlayer(Cowboy("Mary", "Ann Smith", "Calamity", "Jane")));
  }
  // Starts the door for a remote plain-text caller.
  std::unique_ptr<DoorProcess> Call(const std::string& caller) {
    DropFile drop;
    drop.caller = caller;
    drop.graphics = "MONO";
    DoorProcess::Options options;
    options.directory = files.dir.Path();
    options.arguments = {files.WriteDoorFiles(drop)};
    options.caller_line = true;
    return std::make_unique<DoorProcess>(options);
  }
  // The date the door wrote: today, or tomorrow when the visit ran past midnight.
  static void ExpectWrittenToday(const std::string& date, const std::string& before,
                                 const std::string& after) {
    EXPECT_TRUE(date == before || date == after) << date;
  }
  VisitHarness files;  // the game directory and the board's door files
};

TEST_F(EndToEndTest, ANewcomerWritesToACowboyWhoReadsItAtHisNextVisit) {
  const std::string mary_record = files.dir.Read(kPlayerFile);
  const std::string first_day = DateToday();
  {
    std::unique_ptr<DoorProcess> door = Call("John Smith");
    ASSERT_TRUE(Answer(*door, "[ Enter To Start ] ", ""));
    ASSERT_TRUE(Answer(*door, "Press [ENTER] to continue...", ""));
    ASSERT_TRUE(Answer(*door,
                       " Hello There a New Cowboy!!! Welcome to the Ol' West\r\n\r\n\r\n"
                       "                  Use an Alias [y/n]? ",
                       "n"));
    ASSERT_TRUE(Answer(*door, " Command? ", "d"));
    ASSERT_TRUE(Answer(*door,
                       "                  Cowboy Name.......: John Smith\r\n"
                       "                  Gold..............: 100\r\n"
                       "                  Gold in Bank......: 50\r\n"
                       "                  Quickness.........: 1\r\n",
                       ""));
    ASSERT_TRUE(Answer(*door, " Command? ", "p"));
    ASSERT_TRUE(Answer(*door, "[S]end Mail [L]ist Cowboys? ", "s"));
    ASSERT_TRUE(Answer(*door, "     Cowboy Number to Send Mail To? ", "1"));
    ASSERT_TRUE(door->WaitForCaller(" From: John Smith\r\n To:   Calamity Jane\r\n"));
    ASSERT_TRUE(Answer(*door, "1: ", "Meet me at the saloon at noon."));
    for (const char* prompt : {"2: ", "3: ", "4: "}) ASSERT_TRUE(Answer(*door, prompt, ""));
    ASSERT_TRUE(Answer(*door, "5: ", "  -- J.S."));
    ASSERT_TRUE(Answer(*door, " Send this message [y/n]? ", "y"));
    ASSERT_TRUE(door->WaitForCaller(" Message Sent....\r\n"));
    ASSERT_TRUE(Answer(*door, " Command? ", "q"));
    ASSERT_TRUE(Answer(*door, " Are you Sure [y/n] ", "y"));
    ASSERT_TRUE(door->WaitForCaller(" Closing Dustmarrow  C r e e k!!\r\n"));
    EXPECT_EQ(door->WaitForExit(), 0);
  }
  const std::string second_day = DateToday();

  const std::string players = files.dir.Read(kPlayerFile);
  ASSERT_EQ(players.size(), 2 * kPlayerRecordLength);
  EXPECT_EQ(players.substr(0, kPlayerRecordLength), mary_record);
  const std::string john = players.substr(kPlayerRecordLength);
  ExpectWrittenToday(john.substr(0, 10), first_day, second_day);
  EXPECT_EQ(john.substr(10),
            Padded("John", 15) + Padded("Smith", 15) + Padded("John", 25) + Padded("Smith", 25) +
                std::string("\x00\x00\x64\x00\x00\x00\x01\x00\x00\x00", 10) + Padded("none", 30) +
                std::string("\x2d\x00\x00\x00\x00\x00\x00\x00\x32\x00\x00\x00", 12));

  const std::string mail = files.dir.Read(kMailFile);
  ASSERT_EQ(mail.size(), kMailRecordLength);
  ExpectWrittenToday(mail.substr(0, 10), first_day, second_day);
  EXPECT_EQ(mail.substr(10), Padded("John", 25) + Padded("Smith", 25) + Padded("Mary", 15) +
                                 Padded("Ann Smith", 15) + Padded("Calamity", 25) +
                                 Padded("Jane", 25) + Padded("Meet me at the saloon at noon.", 80) +
                                 std::string(3 * 80, ' ') + Padded("  -- J.S.", 80));

  {
    std::unique_ptr<DoorProcess> door = Call("Mary Ann Smith");
    ASSERT_TRUE(Answer(*door, "[ Enter To Start ] ", ""));
    ASSERT_TRUE(Answer(*door, "Press [ENTER] to continue...", ""));
    ASSERT_TRUE(door->WaitForCaller(
        "           From The Dustmarrow Mail # 1\r\n\r\n Date : " + mail.substr(0, 10) +
        "\r\n From : John Smith\r\n To    : Calamity Jane\r\n\r\n" +
        Padded("Meet me at the saloon at noon.", 80) + "\r\n"));
    ASSERT_TRUE(Answer(*door, "Press [ENTER] to continue...", ""));
    ASSERT_TRUE(Answer(*door, " Command? ", "q"));
    ASSERT_TRUE(Answer(*door, " Are you Sure [y/n] ", "y"));
    EXPECT_EQ(door->WaitForExit(), 0);
  }
  std::string freed;
  for (const std::size_t width : {10, 25, 25, 15, 15, 25, 25, 80, 80, 80, 80, 80}) {
    freed += Padded("@", width);
  }
  EXPECT_EQ(files.dir.Read(kMailFile), freed);
  // Mary's save renews only her date; John's record is as his visit left it.
  const std::string after = files.dir.Read(kPlayerFile);
  ExpectWrittenToday(after.substr(0, 10), second_day, DateToday());
  EXPECT_EQ(after.substr(10, kPlayerRecordLength - 10), mary_record.substr(10));
  EXPECT_EQ(after.substr(kPlayerRecordLength), john);
}

}  // namespace
}  // namespace dustmarrow
