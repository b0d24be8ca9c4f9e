// Packets that must apply nothing: each goes to bad/ with its reason beside it, and the town's
// standings, mail, paper and sequence numbers stay as they were.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "tests/league/league_fixture.h"

namespace dustmarrow::testing {
namespace {

using ::testing::HasSubstr;

class HostileTest : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60)});
  }

  // A sound packet from Deadwood to the hub, with a letter for Wyatt Earp.
  league::Packet Sound() {
    league::Packet p;
    p.league = "Frontier";
    p.from = "1:100/2";
    p.to = "1:100/1";
    p.sequence = 1;
    p.night = "2027-01-02";
    p.town = "Deadwood";
    p.board = "Deadwood BBS";
    p.standings = {{"Wild Bill", "Hickok", 12, 55, 100, 50, ""}};
    p.news = {"Wild Bill Hickok Wasted Jack McCall in gunfight! "};
    league::Letter letter;
    letter.to_first = "Wyatt";
    letter.to_last = "Earp";
    letter.from_first = "Wild Bill";
    letter.from_last = "Hickok";
    letter.from_town = "Deadwood";
    letter.sent = "01-02-2027";
    letter.lines[0] = "Howdy.";
    p.letters = {letter};
    return p;
  }

  std::string Signed(const league::Packet& p) { return league::SignPacket(p, SecretKey(1)); }

  struct Snapshot {
    std::string standings, mail, paper;
    bool knows_deadwood = false;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() {
    const auto& dir = towns_[0].dir;
    return {ReadFile(dir / "league.dat"), ReadFile(dir / "mess.dat"), ReadFile(dir / "news.txt"),
            league::ReadState(dir).received.count("1:100/2") != 0};
  }
};

TEST_F(HostileTest, EachBrokenOrHostilePacketGoesToBadWithItsReasonAndAppliesNothing) {
  const league::KeyPair stranger = league::MakeKeyPair();
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"forged", league::SignPacket(Sound(), stranger.secret), "signature"});
  {
    league::Packet p = Sound();
    p.from = "1:100/9";
    cases.push_back({"stranger", league::SignPacket(p, stranger.secret), "not in the node list"});
  }
  {
    const std::string whole = Signed(Sound());
    cases.push_back({"truncated", whole.substr(0, whole.size() / 2), "signature"});
    cases.push_back({"truncated-head", whole.substr(0, 40), "signature"});
    cases.push_back({"megabyte", whole + std::string(1 << 20, ' '), "larger than a packet"});
    std::string future = whole;
    future.replace(0, 14, "DUSTLEAGUE 2.0");
    cases.push_back({"future", future, "newer major version"});
    // A version is digits: a sign makes no version of it.
    const struct {
      const char* name;
      const char* head;
    } kSigned[] = {{"minus-minor", "DUSTLEAGUE 1.-0"},
                   {"plus-major", "DUSTLEAGUE +1.0"},
                   {"minus-major", "DUSTLEAGUE -0.0"}};
    for (const auto& version : kSigned) {
      std::string signed_version = whole;
      signed_version.replace(0, 14, version.head);
      cases.push_back({version.name, signed_version, "not a league packet"});
    }
    cases.push_back({"not-a-packet", "PK\x03\x04 some zip file", "not a league packet"});
  }
  {
    league::Packet p = Sound();
    p.standings[0].first = "\x1b[2J\x1b[31mBill";
    cases.push_back({"escape-name", Signed(p), "first breaks the game's limits"});
  }
  {
    league::Packet p = Sound();
    p.news[0] = "Bill\x1b]0;owned\x07 Wasted";
    cases.push_back({"escape-news", Signed(p), "news line breaks"});
  }
  {
    league::Packet p = Sound();
    p.town = "../../../etc";
    cases.push_back({"path-town", Signed(p), "town breaks the game's limits"});
    p = Sound();
    p.letters[0].to_last = "/etc/passwd";
    cases.push_back({"path-letter", Signed(p), "to_last breaks"});
  }
  {
    league::Packet p = Sound();
    p.standings[0].first = std::string(26, 'W');
    cases.push_back({"long-name", Signed(p), "first breaks"});
  }
  {
    league::Packet p = Sound();
    p.league = "Outlaws";
    cases.push_back({"other-league", Signed(p), "another league"});
    p = Sound();
    p.to = "1:100/7";
    cases.push_back({"nobody", Signed(p), "not this town"});
  }
  const Snapshot before = Take();
  for (const Case& c : cases) {
    const std::string file = std::string(c.name) + ".dlp";
    WriteFile(towns_[0].inbound / file, c.bytes);
    EXPECT_EQ(Import(0), 1) << c.name << ": " << out_ << err_;
    EXPECT_TRUE(std::filesystem::exists(towns_[0].inbound / "bad" / file)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(towns_[0].inbound / file)) << c.name;
    EXPECT_THAT(ReadFile(towns_[0].inbound / "bad" / (file + ".reason")), HasSubstr(c.reason))
        << c.name;
    EXPECT_EQ(Take(), before) << c.name;
  }
  // After all of them, the sound packet still applies: nothing above spent its sequence number.
  WriteFile(towns_[0].inbound / "sound.dlp", Signed(Sound()));
  EXPECT_EQ(Import(0), 0) << out_ << err_;
  EXPECT_EQ(Mail(0).size(), 1u);
}

TEST_F(HostileTest, AReplayIsDoneSilentlyAndAppliesNothing) {
  const std::string packet = Signed(Sound());
  WriteFile(towns_[0].inbound / "first.dlp", packet);
  ASSERT_EQ(Import(0), 0) << err_;
  const Snapshot once = Take();
  WriteFile(towns_[0].inbound / "again.dlp", packet);
  WriteFile(towns_[0].inbound / "and-again.dlp", packet);
  EXPECT_EQ(Import(0), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("already seen 2"));
  EXPECT_TRUE(std::filesystem::exists(towns_[0].inbound / "done" / "again.dlp"));
  EXPECT_EQ(Take(), once);
  EXPECT_EQ(Mail(0).size(), 1u);
}

TEST_F(HostileTest, AFifoOrALinkInTheInboundIsRefusedWithoutWaiting) {
  const std::string fifo = (towns_[0].inbound / "fifo.dlp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(root_ / "elsewhere", Signed(Sound()));
  std::filesystem::create_symlink(root_ / "elsewhere", towns_[0].inbound / "link.dlp");
  EXPECT_EQ(Import(0), 1);
  EXPECT_THAT(ReadFile(towns_[0].inbound / "bad" / "fifo.dlp.reason"), HasSubstr("not a plain"));
  EXPECT_THAT(ReadFile(towns_[0].inbound / "bad" / "link.dlp.reason"), HasSubstr("not a plain"));
  EXPECT_TRUE(Mail(0).empty());
}

TEST_F(HostileTest, ATownPassesOnNothingAndTakesNoNodeListButTheCoordinators) {
  // Yuma signs a packet for Deadwood that carries a node list naming a stranger.
  league::Packet p = Sound();
  p.from = "1:100/3";
  p.to = "1:100/2";
  const league::KeyPair stranger = league::MakeKeyPair();
  p.nodes = {{"1:100/9", "Nowhere", "Nowhere BBS", league::HexText(stranger.public_key),
              "2027-01-01", ""}};
  WriteFile(towns_[1].inbound / "yuma.dlp", league::SignPacket(p, SecretKey(2)));
  ASSERT_EQ(Import(1), 0) << err_;
  for (const league::Node& n : league::ReadNodes(towns_[1].dir)) EXPECT_NE(n.address, "1:100/9");
  // And a packet for Yuma that reaches Deadwood is not Deadwood's to pass on.
  league::Packet q = Sound();
  q.to = "1:100/3";
  q.sequence = 9;
  WriteFile(towns_[1].inbound / "for-yuma.dlp", Signed(q));
  EXPECT_EQ(Import(1), 1);
  EXPECT_THAT(ReadFile(towns_[1].inbound / "bad" / "for-yuma.dlp.reason"),
              HasSubstr("not this town"));
}

class NodeListFileTest : public LeagueTest {
 protected:
  std::filesystem::path File(const char* name) { return root_ / name; }
  int Write(const std::filesystem::path& file) {
    return Run(0, {"nodes", "--write", file.string()});
  }
  int Take(const std::filesystem::path& file) { return Run(1, {"nodes", "--take", file.string()}); }
  std::vector<league::Node> Held() { return league::ReadNodes(towns_[1].dir); }
};

TEST_F(NodeListFileTest, ATownTakesTheCoordinatorsNewerListAndOnlyThat) {
  ASSERT_EQ(Write(File("first.nodes")), 0) << err_;
  ASSERT_EQ(Run(0, {"nodes", "remove", "1:100/3"}), 0) << err_;
  ASSERT_EQ(Write(File("second.nodes")), 0) << err_;

  ASSERT_EQ(Take(File("second.nodes")), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("Took the node list number"));
  const std::vector<league::Node> taken = Held();
  EXPECT_EQ(taken, league::ReadNodes(towns_[0].dir));
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_FALSE(taken[2].left.empty());               // Yuma has left
  ASSERT_EQ(Take(File("second.nodes")), 0) << err_;  // the same again changes nothing
  EXPECT_THAT(out_, HasSubstr("held already"));

  // Every list refused leaves the one held as it was.
  const auto hub_list = [&](std::int64_t serial, std::vector<league::Node> nodes) {
    return league::SignNodeList({"Frontier", "1:100/1", serial, std::move(nodes)}, SecretKey(0));
  };
  std::vector<league::Node> without_deadwood = taken;
  without_deadwood.erase(without_deadwood.begin() + 1);
  struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } const kCases[] = {
      {"an older list", ReadFile(File("first.nodes")), "older than the node list held"},
      {"signed by another town",
       league::SignNodeList({"Frontier", "1:100/1", 99, taken}, SecretKey(2)),
       "not signed by the league's coordinator"},
      {"dropping this town", hub_list(99, without_deadwood), "leaves this town out"},
      {"of another league", league::SignNodeList({"Badlands", "1:100/1", 99, taken}, SecretKey(0)),
       "another league"},
      {"a packet, not a list", ReadFile(File("second.nodes")).replace(0, 16, "DUSTLEAGUE"),
       "not a league's node list"},
      {"cut short", ReadFile(File("second.nodes")).substr(0, 200), "refused"},
  };
  for (const auto& c : kCases) {
    WriteFile(File("hostile.nodes"), c.bytes);
    EXPECT_EQ(Take(File("hostile.nodes")), 1) << c.what;
    EXPECT_THAT(err_, HasSubstr(c.reason)) << c.what;
    EXPECT_THAT(err_, HasSubstr("nothing taken")) << c.what;
    EXPECT_EQ(Held(), taken) << c.what;
  }
}

TEST_F(NodeListFileTest, OnlyTheCoordinatorWritesAndOnlyATownTakes) {
  EXPECT_EQ(Run(1, {"nodes", "--write", File("x.nodes").string()}), 1);
  EXPECT_THAT(err_, HasSubstr("only the coordinator"));
  EXPECT_FALSE(std::filesystem::exists(File("x.nodes")));
  ASSERT_EQ(Write(File("hub.nodes")), 0) << err_;
  EXPECT_EQ(Run(0, {"nodes", "--take", File("hub.nodes").string()}), 1);
  EXPECT_EQ(Run(1, {"nodes", "--take", File("none.nodes").string()}), 1);
  EXPECT_EQ(Run(1, {"nodes", "--take", File("hub.nodes").string(), "--write", "y"}), 64);
}

}  // namespace
}  // namespace dustmarrow::testing
