// The tool's command line: help on every command, and the statuses of a wrong one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// Run puts "-d" and the directory in front of the arguments, and this directory holds no game, so
// status 0 also shows that help is answered before the check that refuses such a directory with
// status 2.
TEST(AdminCommandLine, EveryCommandHasItsOwnHelp) {
  for (const char* command :
       {"list", "show", "set", "remove", "mail", "new-season", "check", "scores"}) {
    SCOPED_TRACE(command);
    GameDir game;
    const AdminResult help = game.Run({command, "--help"});
    EXPECT_EQ(help.status, 0);
    // With a start of 0, rfind can match at the first character only, so the output must begin
    // with the usage line of this very command.
    EXPECT_EQ(help.out.rfind(std::string("usage: dustadmin ") + command, 0), 0u) << help.out;
    EXPECT_TRUE(Snapshot(game.Path()).empty());
    // and the tool's own help names it
    EXPECT_NE(game.Run({"--help"}).out.find(std::string("\n  ") + command + " "),
              std::string::npos);
  }
}

// The cases share one game because none of them may change it, and they call RunAdmin themselves
// because Run would give even the empty command line a directory.
TEST(AdminCommandLine, AWrongCommandLineIsStatus64AndAMissingDirectory2) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  const auto before = Snapshot(game.Path());
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } kCases[] = {
      {{}, 64, "usage: dustadmin"},
      {{"frobnicate"}, 64, "'frobnicate' is not a command"},
      {{"--verbose", "list"}, 64, "unknown option '--verbose'"},
      {{"list", "--all"}, 64, "unknown option '--all'"},
      {{"list", "extra"}, 64, "takes no arguments"},
      {{"show", "1", "2"}, 64, "takes one number"},
      {{"-d", (game.Path() / "nowhere").string(), "list"}, 2, "is not a game directory"},
      {{"-d"}, 64, "-d needs a directory"},
      {{"scores", "-o"}, 64, "-o needs a directory"},
      {{"show", "--json=no", "1"}, 64, "--json takes no value"},
      {{"check", "--repair", "--repair"}, 64, "--repair is given twice"},
      {{"new-season", "now"}, 64, "takes no arguments"},
      {{"--directory", "elsewhere", "list"}, 64, "--directory is given twice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? "(nothing)" : c.arguments.front());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    FakeClock clock;
    std::vector<std::string> arguments = c.arguments;
    // The game's directory goes in front unless the case is about the directory itself or about an
    // empty command line. For the last case this makes "-d <game> --directory elsewhere list", and
    // the first "-d" is what makes --directory the second of its kind.
    if (c.status != 2 && !arguments.empty() && arguments.front() != "-d") {
      arguments.insert(arguments.begin(), {"-d", game.Path().string()});
    }
    EXPECT_EQ(admin::RunAdmin(arguments, out, err, in, clock), c.status);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  EXPECT_EQ(Snapshot(game.Path()), before);
}

// Run where no game is (a typo, /tmp), a command refuses with one line naming the directory and
// creates nothing: no lock file, no bulletins, no backup/.
TEST(AdminCommandLine, ADirectoryWithoutAGameIsRefusedAndLeftAsItWas) {
  GameDir elsewhere;
  elsewhere.Write("notes.txt", "not a game");
  const auto before = Snapshot(elsewhere.Path());
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"list"}, {"scores"}, {"new-season", "--yes"}, {"check"}}) {
    SCOPED_TRACE(arguments.front());
    const AdminResult result = elsewhere.Run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "dustadmin: " + elsewhere.Path().string() +
                              " is not a game directory (no player.dat, mess.dat or guns.dat)\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(Snapshot(elsewhere.Path()), before);
  // Snapshot leaves the lock file out, so the comparison above cannot see one; it needs this check
  // of its own.
  EXPECT_FALSE(elsewhere.Exists(std::string(kLockFile)));
}

TEST(AdminCommandLine, AFileThatCannotBeReadIsStatusTwoWithTheReason) {
  GameDir game;
  // A directory under the name player.dat lets the place pass as a game and then fails the read.
  // It does so for root too, whom a file mode of 0 would not stop.
  std::filesystem::create_directory(game.Path() / "player.dat");
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"list"}, {"set", "1", "Gold=1"}, {"scores"}}) {
    SCOPED_TRACE(arguments.front());
    const AdminResult result = game.Run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("player.dat: Is a directory"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(game.Exists("scores.ans"));

  // A named pipe in the place of the mail file is refused at once, not waited on.
  GameDir piped;
  // A blocking open of a pipe for reading waits until a writer comes, and none comes here: a tool
  // that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((piped.Path() / "mess.dat").c_str(), 0600), 0);
  const AdminResult mail = piped.Run({"mail"});
  EXPECT_EQ(mail.status, 2);
  EXPECT_NE(mail.err.find("mess.dat: not a file"), std::string::npos) << mail.err;
}

}  // namespace
}  // namespace dustmarrow::testing
