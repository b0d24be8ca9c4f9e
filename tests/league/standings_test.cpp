// The files a town keeps for the door and the sysop's tools, read as hostile input; the tool's
// command line; and an import failed at every change it makes to a file, then run again.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/game_lock.h"
#include "tests/league/league_fixture.h"

namespace dustmarrow::testing {
namespace {

using ::testing::HasSubstr;

TEST(LeagueStandingsFile, ReadsWhatTheImportWritesAndRefusesDamageWhole) {
  const std::vector<LeagueTown> towns = {{"1:100/2",
                                          "Deadwood",
                                          "Gold BBS",
                                          "2027-01-02",
                                          3,
                                          {{"Wild Bill", "Hickok", 12, 55, -5, 2147483647, ""},
                                           {"Jack", "McCall", 1, 0, 0, 0, "left"}}}};
  const std::string good = EncodeLeagueStandings(towns);
  EXPECT_EQ(good,
            "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t3\n"
            "C\tWild Bill\tHickok\t12\t55\t-5\t2147483647\t\n"
            "C\tJack\tMcCall\t1\t0\t0\t0\tleft\n");
  EXPECT_EQ(DecodeLeagueStandings(good), towns);
  const std::string_view kDamaged[] = {
      "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t3",        // cut before its line end
      "C\tWild Bill\tHickok\t12\t55\t-5\t0\t\n",              // a cowboy of no town
      "T\t1:100/2\tDead\x1bwood\tGold BBS\t2027-01-02\t3\n",  // an escape
      "T\t1:100/2\tDeadwood\tGold BBS\t2027-1-2\t3\n",        // no date
      "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t-1\n",     // silent nights < 0
      "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t3\nC\tA\tB\t1\t2\t3\t99999999999\t\n",
      "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t3\nC\tA\tB\t1\t2\t3\t4\tdead\n",
      "T\t1:100/2\tDeadwood\tGold "
      "BBS\t2027-01-02\t3\nC\tAAAAAAAAAAAAAAAAAAAAAAAAAA\tB\t1\t2\t3\t4\t\n",
      "X\tsomething\n",
  };
  for (const std::string_view bytes : kDamaged) {
    EXPECT_EQ(DecodeLeagueStandings(bytes), std::nullopt) << bytes;
  }
  std::string many;
  for (int i = 0; i <= static_cast<int>(kLeagueMaxCowboysPerTown); ++i) {
    many += "C\tA\tB\t1\t2\t3\t4\t\n";
  }
  EXPECT_EQ(DecodeLeagueStandings("T\t1:100/2\tD\tB\t2027-01-02\t0\n" + many), std::nullopt);
}

TEST(LeagueStandingsFile, OutsideALeagueNothingIsThereAndALinkIsNotFollowed) {
  TempDir dir;
  EXPECT_FALSE(InLeague(dir.Path()));
  EXPECT_EQ(ReadLeagueStandings(dir.Path()), std::vector<LeagueTown>{});
  dir.Write("elsewhere", "T\t1:100/2\tDeadwood\tGold BBS\t2027-01-02\t3\n");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "league.dat");
  EXPECT_EQ(ReadLeagueStandings(dir.Path()), std::nullopt);
}

TEST(LeagueLetterFile, KeepsTheAddressAndTheWholeLetter) {
  TempDir dir;
  LeagueLetter letter{"1:100/3", {}};
  letter.letter.FromFirst = "Kid";
  letter.letter.ToCowboyFirst = "Pearl";
  letter.letter.Line5 = "Yours.";
  AppendLeagueLetter(dir.Path(), letter);
  AppendLeagueLetter(dir.Path(), letter);
  const std::string bytes = dir.Read(kLeagueLettersFile);
  ASSERT_EQ(bytes.size(), 2 * kLeagueLetterLength);
  EXPECT_EQ(bytes.substr(0, 24), "1:100/3" + std::string(17, ' '));
  const LeagueLetter back = DecodeLeagueLetter(bytes.substr(kLeagueLetterLength));
  EXPECT_EQ(back.address, "1:100/3");
  EXPECT_EQ(TrimRight(back.letter.Line5), "Yours.");
}

// The letters a caller sends to another town are written as every game file is: a named pipe
// planted under the name is refused at once (the door waits in open(2) for no reader), a link is
// not written through, and a new file is the game's, whatever the umask.
TEST(LeagueLetterFile, APipeOrALinkIsRefusedAndANewFileIsTheGamesOwn) {
  LeagueLetter letter{"1:100/3", {}};
  letter.letter.FromFirst = "Kid";
  {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / kLeagueLettersFile).c_str(), 0666), 0);
    EXPECT_THROW(AppendLeagueLetter(dir.Path(), letter), FileError);
  }
  {
    TempDir dir;
    dir.Write("elsewhere", "");
    std::filesystem::create_symlink(dir / "elsewhere", dir / kLeagueLettersFile);
    EXPECT_THROW(AppendLeagueLetter(dir.Path(), letter), FileError);
    EXPECT_EQ(dir.Read("elsewhere"), "");
  }
  TempDir dir;
  const mode_t mask = ::umask(0);
  AppendLeagueLetter(dir.Path(), letter);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::lstat((dir / kLeagueLettersFile).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

class LeagueCommandTest : public LeagueTest {};

TEST_F(LeagueCommandTest, InitKeepsTheSecretKeyToItsOwnerAndNeverOverwrites) {
  struct stat status {};
  ASSERT_EQ(::stat((towns_[1].dir / "league.key").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string key = ReadFile(towns_[1].dir / "league.key");
  EXPECT_EQ(
      Run(1, {"init", "--league", "Other", "--address", "1:100/2", "--town", "X", "--board", "Y"}),
      1);
  EXPECT_THAT(err_, HasSubstr("there already"));
  EXPECT_EQ(ReadFile(towns_[1].dir / "league.key"), key);
}

TEST_F(LeagueCommandTest, ExitStatusesAreThoseOfTheOtherTools) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  const Case kCases[] = {
      {{"frobnicate"}, 64, "not a command"},
      {{"export"}, 64, "needs --outbound"},
      {{"import", "--inbound"}, 64, "needs a folder"},
      {{"status", "--loud"}, 64, "unknown option"},
      {{"--wait", "soon", "status"}, 64, "--wait is given twice"},
      {{"key", "now"}, 64, "takes no arguments"},
      {{"init", "--town"}, 64, "--town needs a name"},
      {{"nodes", "--json", "--json"}, 64, "--json is given twice"},
      {{"nodes", "add", "1:100/4", "--town", "Dodge\x1b", "--board", "B", "--key",
        std::string(64, 'a')},
       1,
       "code page 437"},
      {{"nodes", "add", "1:100/4", "--town", "Dodge", "--board", "B", "--key", "abc"}, 1, "key"},
      {{"nodes", "add", "1:100/2", "--town", "Dodge", "--board", "B", "--key",
        std::string(64, 'a')},
       1,
       "already"},
      {{"nodes", "remove", "1:999/9"}, 1, "no town"},
      {{"export", "--outbound", "/nonexistent/folder"}, 1, "not a folder"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Run(0, c.arguments), c.status) << c.arguments[0] << " " << err_;
    EXPECT_THAT(err_, HasSubstr(c.says)) << c.arguments[0];
  }
  for (const char* wait : {"soon", "-1", "inf"}) {
    std::ostringstream out, err;
    EXPECT_EQ(league::RunLeague({"--wait", wait, "status"}, out, err, clock_), 64) << wait;
    EXPECT_THAT(err.str(), HasSubstr("--wait needs a number of seconds")) << wait;
  }
  EXPECT_EQ(Run(1, {"nodes", "remove", "1:100/3"}), 1);
  EXPECT_THAT(err_, HasSubstr("only the coordinator"));
  // A visit in progress keeps the night's exchange out: it waits, then refuses, changing nothing.
  const std::string state = ReadFile(towns_[1].dir / "league-state.json");
  GameLock visit(towns_[1].dir);
  ASSERT_TRUE(visit.TryOpenShared());
  EXPECT_EQ(Export(1), 75);
  EXPECT_EQ(Import(1), 75);
  EXPECT_EQ(ReadFile(towns_[1].dir / "league-state.json"), state);
}

// Every change an import makes to a file, failed in turn (as a full disk fails it), and the
// import run again: the result is the uninterrupted import's, nothing lost, nothing twice.
TEST_F(LeagueCommandTest, AnImportFailedAtAnyWriteAndRunAgainEndsAsAnUninterruptedOne) {
  Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60)});
  Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 12, 55)});
  WriteFile(towns_[1].dir / kLeagueNewsFile,
            "Wild Bill Hickok Wasted Jack McCall in gunfight! \r\n");
  LeagueLetter letter{"1:100/1", {}};
  letter.letter.FromFirst = "Wild Bill";
  letter.letter.ToCowboyFirst = "Wyatt";
  letter.letter.ToCowboyLast = "Earp";
  letter.letter.Line1 = "Howdy.";
  AppendLeagueLetter(towns_[1].dir, letter);
  letter.letter.ToCowboyFirst = "Nobody";
  AppendLeagueLetter(towns_[1].dir, letter);
  ASSERT_EQ(Export(1), 0);
  ASSERT_EQ(Export(2), 0);
  Carry();
  const std::filesystem::path pristine = root_ / "pristine";
  std::filesystem::copy(towns_[0].dir, pristine, std::filesystem::copy_options::recursive);

  const auto outcome = [&] {
    const auto& d = towns_[0].dir;
    league::State s = league::ReadState(d);
    s.log.clear();
    std::vector<std::string> done;
    for (const auto& e : std::filesystem::directory_iterator(towns_[0].inbound / "done")) {
      done.push_back(e.path().filename().string());
    }
    std::sort(done.begin(), done.end());
    std::vector<std::string> passed;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d / "league-out")) {
      if (e.is_directory()) continue;
      passed.push_back(e.path().filename().string() + ReadFile(e.path()));
    }
    std::sort(passed.begin(), passed.end());
    return std::tuple(ReadFile(d / "mess.dat"), ReadFile(d / "league.dat"),
                      ReadFile(d / "news.txt"), league::EncodeState(s), done, passed,
                      std::filesystem::exists(d / "league-journal.json"));
  };
  ASSERT_EQ(Import(0), 0) << err_;
  const auto reference = outcome();
  ASSERT_EQ(Mail(0).size(), 1u);

  for (int k = 1;; ++k) {
    std::filesystem::remove_all(towns_[0].dir);
    std::filesystem::copy(pristine, towns_[0].dir, std::filesystem::copy_options::recursive);
    int calls = 0;
    bool failed = false;
    SetFileCallHook([&](FileCall call, const std::filesystem::path&) {
      const bool changes = call == FileCall::kWrite || call == FileCall::kRename ||
                           call == FileCall::kRemove || call == FileCall::kSync;
      if (changes && ++calls == k) {
        failed = true;
        return CallOutcome{EIO};
      }
      return CallOutcome{};
    });
    const int status = Import(0);
    SetFileCallHook({});
    if (!failed) {
      EXPECT_EQ(status, 0);
      break;
    }
    // Some calls may fail without failing the import (a directory's flush after a rename).
    EXPECT_TRUE(status == 2 || status == 0) << "at " << k << ": " << status;
    ASSERT_EQ(Import(0), 0) << "after " << k << ": " << err_;
    EXPECT_EQ(outcome(), reference) << "after a failure at " << k;
    ASSERT_LT(k, 500);
  }
}

}  // namespace
}  // namespace dustmarrow::testing
