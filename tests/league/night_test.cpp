// A night of a league of three towns through the hub: standings, news and letters arrive in
// every town, letters to a cowboy who left come back, silent towns are marked and dropped.
#include "league/night.h"

#include <gmock/gmock.h>

#include "tests/league/league_fixture.h"

namespace dustmarrow::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class NightTest : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60), Cowboy("Bo", "Doc", "Holliday", 7, 40)});
    Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 12, 55)});
    Players(2, {Cowboy("Di", "Pearl", "Hart", 3, 30), Cowboy("Ed", "Black", "Bart", 4, 20)});
    // Yesterday's papers, as the nightly run keeps them in a league.
    WriteFile(towns_[0].dir / kLeagueNewsFile,
              "01-01-2027 20:01:02 Wyatt Earp Logged On.... \r\n"
              "Wyatt Earp Wasted Doc Holliday in gunfight! \r\n");
    WriteFile(towns_[2].dir / kLeagueNewsFile, "Got Caught Robbing The Bank!!\r\n");
  }

  void Letter(int from, const std::string& to_address, const std::string& first,
              const std::string& last, const std::string& line) {
    LeagueLetter letter;
    letter.address = to_address;
    letter.letter.SentOn = "01-01-2027";
    letter.letter.FromFirst = "Wild Bill";
    letter.letter.FromLast = "Hickok";
    letter.letter.ToCowboyFirst = first;
    letter.letter.ToCowboyLast = last;
    letter.letter.Line1 = line;
    AppendLeagueLetter(towns_[from].dir, letter);
  }

  std::vector<std::string> Cowboys(int town) {
    std::vector<std::string> names;
    const auto standings = ReadLeagueStandings(towns_[town].dir);
    for (const LeagueTown& t : standings.value()) {
      for (const LeagueCowboy& c : t.cowboys)
        names.push_back(t.town + ":" + c.first + " " + c.last);
    }
    return names;
  }
};

TEST_F(NightTest, EveryTownHearsOfEveryOtherThroughTheHub) {
  Night();
  using ::testing::UnorderedElementsAre;
  EXPECT_THAT(Cowboys(0), UnorderedElementsAre("Deadwood:Wild Bill Hickok", "Yuma:Pearl Hart",
                                               "Yuma:Black Bart"));
  EXPECT_THAT(Cowboys(1), UnorderedElementsAre("Tombstone:Wyatt Earp", "Tombstone:Doc Holliday",
                                               "Yuma:Pearl Hart", "Yuma:Black Bart"));
  EXPECT_THAT(Cowboys(2), UnorderedElementsAre("Tombstone:Wyatt Earp", "Tombstone:Doc Holliday",
                                               "Deadwood:Wild Bill Hickok"));
  const auto deadwood = *ReadLeagueStandings(towns_[1].dir);
  const LeagueTown& tombstone = deadwood[0];
  EXPECT_EQ(tombstone.board, "Dry Gulch BBS");
  EXPECT_EQ(tombstone.cowboys[0], (LeagueCowboy{"Wyatt", "Earp", 9, 60, 100, 50, ""}));

  // The paper of the morning: the other towns' notable news on top, no log-on lines.
  const std::string paper = ReadFile(towns_[1].dir / "news.txt");
  EXPECT_EQ(paper,
            "From other towns\r\n"
            "Tombstone: Wyatt Earp Wasted Doc Holliday in gunfight! \r\n"
            "Yuma: Got Caught Robbing The Bank!!\r\n"
            "\r\n");
  EXPECT_THAT(ReadFile(towns_[0].dir / "news.txt"), Not(HasSubstr("Tombstone:")));
}

TEST_F(NightTest, ALetterReachesItsCowboyAndOneToACowboyWhoLeftComesBack) {
  Letter(1, "1:100/3", "Pearl", "Hart", "Meet me at noon.");
  Letter(1, "1:100/3", "Jesse", "James", "Are you there?");
  Night();
  const std::vector<MailRecord> yuma = Mail(2);
  ASSERT_EQ(yuma.size(), 1u);
  EXPECT_EQ(TrimRight(yuma[0].ToUserFirst), "Di");
  EXPECT_EQ(TrimRight(yuma[0].ToCowboyFirst), "Pearl");
  EXPECT_EQ(JoinNames(yuma[0].FromFirst, yuma[0].FromLast), "Wild Bill Hickok of Deadwood");
  EXPECT_EQ(TrimRight(yuma[0].Line1), "Meet me at noon.");
  EXPECT_TRUE(Mail(1).empty());
  EXPECT_FALSE(std::filesystem::exists(towns_[1].dir / kLeagueLettersFile));

  Night();  // the letter that found nobody goes back with the next night's packets
  const std::vector<MailRecord> deadwood = Mail(1);
  ASSERT_EQ(deadwood.size(), 1u);
  EXPECT_EQ(TrimRight(deadwood[0].ToUserFirst), "Cy");
  EXPECT_EQ(JoinNames(deadwood[0].FromFirst, deadwood[0].FromLast), "The Post Office of Yuma");
  EXPECT_EQ(TrimRight(deadwood[0].Line1), "Your letter to Jesse James came back from Yuma:");
  EXPECT_EQ(TrimRight(deadwood[0].Line3), "Are you there?");
  EXPECT_EQ(Mail(2).size(), 1u);  // nothing delivered twice

  Night();
  EXPECT_EQ(Mail(1).size(), 1u);
}

TEST_F(NightTest, ACowboyGoneSinceTheLastNightIsReportedAsLeftOnce) {
  Night();
  Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60)});
  clock_.Advance(86400);
  Night();
  const auto standings = *ReadLeagueStandings(towns_[1].dir);
  ASSERT_EQ(standings[0].cowboys.size(), 2u);
  EXPECT_EQ(standings[0].cowboys[1].first, "Doc");
  EXPECT_EQ(standings[0].cowboys[1].state, "left");
  clock_.Advance(86400);
  Night();
  EXPECT_EQ((*ReadLeagueStandings(towns_[1].dir))[0].cowboys.size(), 1u);
}

TEST_F(NightTest, ACowboyWhoLeftIsStillSentWhenTheNightIsExportedTwice) {
  Night();
  Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60)});
  clock_.Advance(86400);
  ASSERT_EQ(Export(0), 0) << err_;
  clock_.Advance(600);  // the sysop runs the export again that night
  Night();
  const auto standings = *ReadLeagueStandings(towns_[1].dir);
  ASSERT_EQ(standings[0].cowboys.size(), 2u);
  EXPECT_EQ(standings[0].cowboys[1].first, "Doc");
  EXPECT_EQ(standings[0].cowboys[1].state, "left");
  clock_.Advance(86400);  // and the next night he is no more news
  Night();
  EXPECT_EQ((*ReadLeagueStandings(towns_[1].dir))[0].cowboys.size(), 1u);
}

TEST_F(NightTest, ALetterForATownThatLeftGoesBackToItsWriter) {
  // Yuma leaves the league, and Deadwood hears of it before its cowboy writes there.
  ASSERT_EQ(Run(0, {"nodes", "remove", "1:100/3"}), 0) << err_;
  ASSERT_EQ(Export(0), 0) << err_;
  Carry();
  ASSERT_EQ(Import(1), 0) << err_;
  Letter(1, "1:100/3", "Pearl", "Hart", "Still in Yuma?");
  // Deadwood's export sends it back to its writer, its next import delivers it.
  ASSERT_EQ(Export(1), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("with 0 letters"));
  Carry();
  ASSERT_EQ(Import(1), 0) << err_;
  const std::vector<MailRecord> deadwood = Mail(1);
  ASSERT_EQ(deadwood.size(), 1u);
  EXPECT_EQ(TrimRight(deadwood[0].ToCowboyFirst), "Wild Bill");
  EXPECT_EQ(JoinNames(deadwood[0].FromFirst, deadwood[0].FromLast), "The Post Office of Yuma");
  EXPECT_EQ(TrimRight(deadwood[0].Line1), "Your letter to Pearl Hart came back from Yuma:");
  EXPECT_EQ(TrimRight(deadwood[0].Line3), "Still in Yuma?");
  EXPECT_TRUE(Mail(2).empty());
  EXPECT_TRUE(league::ReadState(towns_[1].dir).returns.empty());
  ASSERT_EQ(Export(1), 0) << err_;
  Carry();
  ASSERT_EQ(Import(1), 0) << err_;
  EXPECT_EQ(Mail(1).size(), 1u);  // once
}

TEST_F(NightTest, TheAttachListIsLeftAloneWhileTheMailerHoldsItsBusyFlag) {
  const auto hub = *league::ParseAddress("1:100/1");
  const auto list = league::AttachListPath(towns_[1].outbound, 1, hub);
  auto flag = list;
  flag.replace_extension(".bsy");
  WriteFile(flag, "binkd\n");
  ASSERT_EQ(Export(1), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("The mailer is busy with 1:100/1"));
  EXPECT_FALSE(std::filesystem::exists(list));
  EXPECT_EQ(ReadFile(flag), "binkd\n");  // the mailer's flag, not ours to take
  std::filesystem::remove(flag);
  ASSERT_EQ(Export(1), 0) << err_;  // the next export attaches both nights' packets
  std::istringstream lines(ReadFile(list));
  std::string line;
  int attached = 0;
  while (std::getline(lines, line)) ++attached;
  EXPECT_EQ(attached, 4);  // both nights' packets for Tombstone and for Yuma
  EXPECT_FALSE(std::filesystem::exists(flag));
}

TEST_F(NightTest, ATownThatSendsNothingIsMarkedSilentAndThenDropped) {
  Night();
  struct {
    int days;
    std::size_t towns;
    int silent;
  } const kCases[] = {{1, 2, 1}, {7, 2, 7}, {29, 2, 29}, {30, 1, 0}};
  const std::int64_t start = clock_.EpochSeconds();
  for (const auto& c : kCases) {
    clock_.Advance(start + c.days * 86400 - clock_.EpochSeconds());
    // Yuma goes quiet; Tombstone and Deadwood go on.
    ASSERT_EQ(Export(1), 0);
    Carry();
    std::filesystem::remove_all(towns_[2].inbound);
    std::filesystem::create_directories(towns_[2].inbound);
    ASSERT_EQ(Import(0), 0) << err_;
    const auto standings = *ReadLeagueStandings(towns_[0].dir);
    ASSERT_EQ(standings.size(), c.towns) << c.days;
    EXPECT_EQ(standings.back().silent_nights, c.silent) << c.days;
  }
}

TEST_F(NightTest, PacketsOutOfOrderApplyInSequenceAndALateOneOnlyBringsItsLetters) {
  // Deadwood exports three nights without a mailer; the packets reach the hub in reverse.
  Letter(1, "1:100/1", "Wyatt", "Earp", "First night.");
  ASSERT_EQ(Export(1), 0);
  Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 13, 55)});
  ASSERT_EQ(Export(1), 0);
  Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 14, 55)});
  Letter(1, "1:100/1", "Wyatt", "Earp", "Third night.");
  ASSERT_EQ(Export(1), 0);
  const auto folder = towns_[1].dir / "league-out" / "1-100-1-0";
  std::vector<std::filesystem::path> packets;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().starts_with("1-100-2-0_1-100-1-0_"))
      packets.push_back(e.path());
  }
  ASSERT_EQ(packets.size(), 3u);
  std::sort(packets.begin(), packets.end());
  // Sequences 2 and 3 first: the newest standings win.
  for (int i : {2, 1}) {
    std::filesystem::copy_file(packets[i], towns_[0].inbound / packets[i].filename());
  }
  ASSERT_EQ(Import(0), 0) << err_;
  EXPECT_EQ((*ReadLeagueStandings(towns_[0].dir))[0].cowboys[0].quickness, 14);
  // Sequence 1 late: its letter is delivered, its old standings are not taken.
  std::filesystem::copy_file(packets[0], towns_[0].inbound / packets[0].filename());
  ASSERT_EQ(Import(0), 0) << err_;
  EXPECT_EQ((*ReadLeagueStandings(towns_[0].dir))[0].cowboys[0].quickness, 14);
  std::vector<std::string> lines;
  for (const MailRecord& m : Mail(0)) lines.push_back(std::string(TrimRight(m.Line1)));
  EXPECT_THAT(lines, ::testing::UnorderedElementsAre("First night.", "Third night."));
}

class AllToAllTest : public LeagueTest {
 protected:
  AllToAllTest() { all_to_all_ = true; }
};

TEST_F(AllToAllTest, EachTownSendsOnItsOwnLinkAndNothingIsPassedOn) {
  Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 12, 55)});
  ASSERT_EQ(Export(1), 0) << err_;
  EXPECT_TRUE(std::filesystem::exists(towns_[1].dir / "league-out" / "1-100-3-0"));
  Carry();
  ASSERT_EQ(Import(2), 0) << err_;  // straight from Deadwood, the hub never saw it
  const auto standings = ReadLeagueStandings(towns_[2].dir).value();
  ASSERT_EQ(standings.size(), 2u);
  EXPECT_EQ(standings[0].town, "Tombstone");
  EXPECT_EQ(standings[1].cowboys.at(0).first, "Wild Bill");
  ASSERT_EQ(Import(0), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("passed on 0"));
}

TEST(OtherTownsPart, IsReplacedWholeAndNeverSentOn) {
  const std::string own =
      "01-02-2027 08:00:00 Kid Logged On.... \r\nKid Wasted Joe in gunfight! \r\n";
  const std::string with = league::WithOtherTowns(own, {"Yuma: Got Caught Robbing The Bank!!"});
  EXPECT_EQ(with, "From other towns\r\nYuma: Got Caught Robbing The Bank!!\r\n\r\n" + own);
  EXPECT_EQ(league::WithOtherTowns(with, {"Yuma: X Committed Suicide"}),
            "From other towns\r\nYuma: X Committed Suicide\r\n\r\n" + own);
  EXPECT_EQ(league::WithOtherTowns(with, {}), own);
  EXPECT_EQ(league::NotableNews(with), std::vector<std::string>{"Kid Wasted Joe in gunfight! "});
}

}  // namespace
}  // namespace dustmarrow::testing
