// The built dustmaint, run as the sysop runs it: in the game's directory, with the machine's
// clock, its output going to a file. Finds the program through DUSTMARROW_BIN.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/game_lock.h"
#include "common/news.h"
#include "maint/indian_attacks.h"
#include "tests/maint/fixtures.h"
#include "tests/support/program_command.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::Letter;
using testing::NightOutput;
using testing::Records;
using testing::TempDir;

std::filesystem::path ProgramPath() {
  const char* bin = std::getenv("DUSTMARROW_BIN");
  return std::filesystem::path(bin ? bin : "") / "dustmaint";
}

// Starts dustmaint in `directory` with `arguments` and its output and errors going to files in
// `logs`; no file it writes may grow past `file_size_limit` bytes, which is how a filling disk
// looks to a program.
pid_t Start(const TempDir& directory, const TempDir& logs,
            const std::vector<std::string>& arguments = {},
            rlim_t file_size_limit = RLIM_INFINITY) {
  const std::string program = ProgramPath().string();
  const std::string out = (logs / "out").string();
  const std::string err = (logs / "err").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || ::chdir(directory.Path().c_str()) != 0) ::_exit(126);
    if (file_size_limit != RLIM_INFINITY) {
      // Past the limit a write fails with EFBIG once the signal it raises is ignored.
      const struct rlimit limit { file_size_limit, file_size_limit };
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      ::signal(SIGXFSZ, SIG_IGN);
    }
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    std::vector<std::string> words = testing::ProgramCommand(program, arguments);
    std::vector<char*> argv = testing::ArgumentPointers(words);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

struct Result {
  int status;
  std::string out, err;
  std::string dated;  // the run's first line, with its date and time, taken off `out`
};

// Takes the dated first line of a run off its output: what follows is the night's own screen.
Result Dated(int status, std::string out, std::string err) {
  static const std::regex kFirst(
      "^Dustmarrow nightly run on [0-9]{2}-[0-9]{2}-[0-9]{4} at [0-9]{2}:[0-9]{2}:[0-9]{2}\r?\n");
  std::smatch first;
  std::string dated;
  if (std::regex_search(out, first, kFirst)) {
    dated = first.str();
    out.erase(0, dated.size());
  }
  return {status, out, err, dated};
}

Result RunProgram(const TempDir& directory, const std::vector<std::string>& arguments = {},
                  rlim_t file_size_limit = RLIM_INFINITY) {
  TempDir logs;
  const int status = Finish(Start(directory, logs, arguments, file_size_limit));
  return Dated(status, logs.Read("out"), logs.Read("err"));
}

// Runs dustmaint in `directory` at a terminal, as a sysop starts it by hand: its output (and its
// errors) are what the terminal received.
Result RunAtTerminal(const TempDir& directory) {
  const std::string program = ProgramPath().string();
  int terminal = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    if (::chdir(directory.Path().c_str()) != 0) ::_exit(126);
    std::vector<std::string> words = testing::ProgramCommand(program);
    std::vector<char*> argv = testing::ArgumentPointers(words);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  std::string out;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pid > 0 && std::chrono::steady_clock::now() < give_up) {
    struct pollfd input {
      terminal, POLLIN, 0
    };
    if (::poll(&input, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t count = ::read(terminal, chunk, sizeof chunk);
    if (count <= 0) break;  // the program has ended and the terminal hung up
    out.append(chunk, static_cast<std::size_t>(count));
  }
  const int status = Finish(pid);
  ::close(terminal);
  return Dated(status, out, "");
}

CivilTime LocalToday() {
  return SystemClock().Now();
}

// The date `days` before `today`, as the game writes it.
std::string DaysBefore(const CivilTime& today, int days) {
  FakeClock clock(today);
  clock.Advance(-std::int64_t{86400} * days);
  return DateText(clock.Now());
}

PlayerRecord Paid(PlayerRecord r) {
  r.Bank = r.Bank + r.Bank / 20;
  r.Strength = r.Strength + r.Strength / 10 + 1;
  return r;
}

class Dustmaint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(ProgramPath())) {
      FAIL() << "no dustmaint at " << ProgramPath() << " (DUSTMARROW_BIN)";
    }
  }
};

TEST_F(Dustmaint, DoesTheNightsWorkOnItsDirectory) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const CivilTime today = LocalToday();
    const std::string fresh = DaysBefore(today, 3);
    const std::string old = DaysBefore(today, 30);
    PlayerRecord victim = Cowboy("Billy", "Kid", fresh);
    victim.IndiansHired = 1;
    PlayerRecord gone = Cowboy("Gone", "Fishing", old);
    PlayerRecord tex = Cowboy("Tex", "Ritter", fresh);
    tex.Bank = 100;
    const MailRecord letter = Letter("Anna", "Tex", "Ritter", fresh);
    const MailRecord stale = Letter("Anna", "Gone", "Fishing", old);

    TempDir dir;
    dir.Write(kPlayerFile, Records({victim, gone, FreeSlot(fresh), tex}));
    dir.Write(kMailFile, Records({stale, FreedMail(), letter}));
    dir.Write(kNewsFile, "Billy Kid was shot dead by Tex Ritter.\r\n");
    const Result result = RunProgram(dir);
    if (DateText(LocalToday()) != DateText(today)) continue;  // midnight passed during the run

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The first draw of the unseeded source is 0.7055...: r = 7, 10 + 35 + 5 = 50.
    EXPECT_EQ(result.out, NightOutput("Indians Attacking Billy Kid and hit for 50 Strength!!\n",
                                      "            Deleting Gone Fishing\n"));
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "escape sequences in a log file";

    const std::string today_text = DateText(today);
    PlayerRecord victim_after = victim;
    victim_after.IndiansHired = 0;
    victim_after.LastOn = today_text;
    victim_after.Strength = 1;  // 45 less 50 is below 0
    EXPECT_EQ(dir.Read(kPlayerFile), Records({Paid(victim_after), Paid(tex)}));
    EXPECT_EQ(dir.Read(kMailFile), Records({maint::IndianNotice(victim, 50, today_text), letter}));
    EXPECT_FALSE(dir.Exists("temp.dat"));
    EXPECT_FALSE(dir.Exists("temper.dat"));
    EXPECT_FALSE(dir.Exists(kNewsFile));
    return;
  }
  FAIL() << "the date changed during both attempts";
}

// At a terminal the run clears the screen, shows each line in its colour, and leaves the
// terminal's own colours at the end.
TEST_F(Dustmaint, InAnEmptyDirectory) {
  TempDir dir;
  dir.Write(kPlayerFile, "");  // a game with no cowboy yet
  const Result result = RunAtTerminal(dir);
  EXPECT_NE(result.dated, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\x1b[2J\x1b[H\r\n"
            "\r\n"
            "\x1b[1;33;40m                   Dustmarrow Maint Program\r\n"
            "\x1b[1;37;40m\r\n"
            "\x1b[1;36;40m                     Packing Message Database\r\n"
            "\r\n"
            "\x1b[1;33;40m                     Checking for old Messages\r\n"
            "\r\n"
            "\x1b[1;32;40m                       Packing Player Database\r\n"
            "\r\n"
            "\x1b[1;36;40m          Checking for players who haven't logged on in 14 days\r\n"
            "\r\n"
            "\x1b[1;34;40m                Dustmarrow maintenance now complete......\r\n"
            "\r\n"
            "\x1b[0m");
  for (const char* name : {"player.dat", "mess.dat", "temp.dat", "temper.dat", "news.txt"}) {
    EXPECT_EQ(dir.Read(name), "") << name;
    EXPECT_TRUE(dir.Exists(name)) << name;
  }
}

TEST_F(Dustmaint, AFailureIsOneLineOnTheErrorOutputAndAStatusOfOne) {
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", DaysBefore(LocalToday(), 1))});
  {
    TempDir dir;
    dir.Write(kMailFile, mail);
    std::filesystem::create_directory(dir / "player.dat");
    const Result result = RunProgram(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "dustmaint: open " + (dir / "player.dat").string() + ": Is a directory\n");
    EXPECT_EQ(dir.Read(kMailFile), mail);
  }
  {
    // Three letters to pack, and room for one and a half of them.
    TempDir dir;
    const std::string players = Records({Cowboy("Tex", "Ritter", "01-01-2000")});
    const std::string letters = mail + mail + mail;
    dir.Write(kPlayerFile, players);
    dir.Write(kMailFile, letters);
    const Result result = RunProgram(dir, {}, kMailRecordLength * 3 / 2);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "dustmaint: write " + (dir / "temper.dat").string() + ": File too large\n");
    EXPECT_EQ(dir.Read(kMailFile), letters);
    EXPECT_EQ(dir.Read(kPlayerFile), players);
    EXPECT_FALSE(dir.Exists("temper.dat"));
  }
}

// A night big enough to be caught half way: letters and cowboys, half of each past expiry.
struct BigNight {
  explicit BigNight(const CivilTime& today) {
    const std::string fresh = DaysBefore(today, 2);
    const std::string old = DaysBefore(today, 40);
    for (int i = 0; i < 8000; ++i) {
      mail += EncodeMail(Letter("Anna", "Tex", std::to_string(i), i % 2 ? fresh : old));
    }
    for (int i = 0; i < 15; ++i) {
      players += EncodePlayer(Cowboy("Cowboy", std::to_string(i), i % 3 ? fresh : old));
    }
  }
  void WriteTo(const TempDir& dir) const {
    dir.Write(kMailFile, mail);
    dir.Write(kPlayerFile, players);
  }

  std::string mail, players;
};

// The whole file at once (TempDir::Read goes byte by byte, slow for megabytes).
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST_F(Dustmaint, KilledAtAnyPointItLosesNothing) {
  const CivilTime today = LocalToday();
  const BigNight before(today);
  TempDir once, twice;
  before.WriteTo(once);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(once).status, 0);
  const auto took = std::chrono::steady_clock::now() - started;
  const std::string mail_packed = ReadWhole(once / kMailFile);
  const std::string players_packed = ReadWhole(once / kPlayerFile);
  before.WriteTo(twice);
  ASSERT_EQ(RunProgram(twice).status, 0);
  ASSERT_EQ(RunProgram(twice).status, 0);
  const std::string players_packed_twice = ReadWhole(twice / kPlayerFile);
  ASSERT_NE(mail_packed, before.mail);
  ASSERT_NE(players_packed, before.players);

  constexpr int kKills = 12;
  for (int k = 0; k < kKills; ++k) {
    TempDir dir, logs;
    before.WriteTo(dir);
    const pid_t pid = Start(dir, logs);
    std::this_thread::sleep_for(took * k / kKills);
    ::kill(pid, SIGKILL);
    Finish(pid);
    if (DateText(LocalToday()) != DateText(today)) GTEST_SKIP() << "midnight passed";

    // Each file is whole: as it was, or packed, never missing or cut short.
    const std::string mail = ReadWhole(dir / kMailFile);
    const std::string players = ReadWhole(dir / kPlayerFile);
    EXPECT_TRUE(mail == before.mail || mail == mail_packed) << "killed at " << k;
    EXPECT_TRUE(players == before.players || players == players_packed) << "killed at " << k;

    // And the next run finishes the night's work.
    ASSERT_EQ(RunProgram(dir).status, 0) << "killed at " << k;
    EXPECT_EQ(ReadWhole(dir / kMailFile), mail_packed) << "killed at " << k;
    EXPECT_EQ(ReadWhole(dir / kPlayerFile),
              players == players_packed ? players_packed_twice : players_packed)
        << "killed at " << k;
  }
}

// A visit in progress holds the game open; the run must not start on the files under it.
TEST_F(Dustmaint, AVisitInProgressKeepsTheRunOffEveryFile) {
  TempDir dir;
  dir.Write(kPlayerFile, Records({Cowboy("John", "Smith", DaysBefore(LocalToday(), 30))}));
  dir.Write(kNewsFile, "12-21-1989 16:34:05 John Smith Logged On.... \r\n");
  GameLock visit(dir.Path());
  ASSERT_TRUE(visit.TryOpenShared());
  const Result result = RunProgram(dir);
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "dustmaint: callers are in the door; nothing was changed (try again later, or give "
            "--wait SECONDS)\n");
  EXPECT_EQ(dir.Read(kPlayerFile),
            Records({Cowboy("John", "Smith", DaysBefore(LocalToday(), 30))}));
  EXPECT_TRUE(dir.Exists(kNewsFile));
  EXPECT_FALSE(dir.Exists(kMailFile));
  EXPECT_FALSE(dir.Exists("temp.dat"));
}

TEST_F(Dustmaint, GivenTimeItWaitsForTheVisitsToEnd) {
  // A wait too long for the clock's ticks (1e12 seconds) is a long wait all the same.
  for (const char* seconds : {"30", "1e12"}) {
    SCOPED_TRACE(seconds);
    TempDir dir;
    dir.Write(kPlayerFile, "");
    dir.Write(kNewsFile, "a line\r\n");
    auto visit = std::make_unique<GameLock>(dir.Path());
    ASSERT_TRUE(visit->TryOpenShared());
    TempDir logs;
    const pid_t pid = Start(dir, logs, {"--wait", seconds});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(dir.Exists(kNewsFile));  // still waiting
    visit.reset();
    EXPECT_EQ(Finish(pid), 0);
    EXPECT_FALSE(dir.Exists(kNewsFile));
  }
  TempDir dir;
  dir.Write(kPlayerFile, "");
  // And a wait that runs out ends as a run that did not wait, saying that it did wait.
  GameLock other(dir.Path());
  ASSERT_TRUE(other.TryOpenShared());
  const Result waited = RunProgram(dir, {"--wait=0.3"});
  EXPECT_EQ(waited.status, 75);
  EXPECT_EQ(waited.err,
            "dustmaint: callers were still in the door after --wait 0.3; nothing was changed (try "
            "again later)\n");
}

TEST_F(Dustmaint, ItsCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err_begins;
    const char* out_begins;
  } const kCases[] = {
      {{"--help"}, 0, "", "Usage: dustmaint [--wait SECONDS]\n"},
      {{"--wait"}, 64, "dustmaint: --wait needs a number of seconds\n", ""},
      {{"--wait", "soon"}, 64, "dustmaint: --wait needs a number of seconds\n", ""},
      {{"--wait", "-1"}, 64, "dustmaint: --wait needs a number of seconds\n", ""},
      {{"tonight"}, 64, "dustmaint: unknown argument 'tonight'\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir fresh;
    const Result result = RunProgram(fresh, c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err.rfind(c.err_begins, 0), 0u) << result.err;
    EXPECT_EQ(result.out.rfind(c.out_begins, 0), 0u) << result.out;
    if (c.status != 0) {
      EXPECT_FALSE(fresh.Exists(kPlayerFile));
    }
  }
  TempDir dir;
  EXPECT_NE(RunProgram(dir, {"--help"}).out.find("--wait SECONDS"), std::string::npos);
}

// A named pipe planted as the newspaper (or any data file) would hold the run in open(2) for
// ever: it is refused, and nothing is changed.
TEST_F(Dustmaint, APipeOrALinkAsADataFileIsRefusedNotWaitedOn) {
  for (const char* name : {"news.txt", "mess.dat"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string players = Records({Cowboy("Tex", "Ritter", DaysBefore(LocalToday(), 1))});
    dir.Write(kPlayerFile, players);
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    const Result result = RunProgram(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is a named pipe"), std::string::npos) << result.err;
    EXPECT_EQ(dir.Read(kPlayerFile), players);
  }
}

// Every run, a failed one too, starts its output with the date and time, so that one night in
// dustmaint.log can be told from another; a directory that holds no game is refused, untouched.
TEST_F(Dustmaint, DatesItsRunAndRefusesADirectoryWithoutAGame) {
  TempDir dir;
  dir.Write("notes.txt", "not a game");
  const Result refused = RunProgram(dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.dated, "");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "dustmaint: " + std::filesystem::canonical(dir.Path()).string() +
                             " is not a game directory (no player.dat, mess.dat or guns.dat); "
                             "nothing was changed\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});

  // The date is the run's own: the clock's local time as it starts.
  dir.Write("GUNS.DAT", "");
  const CivilTime before = LocalToday();
  const Result run = RunProgram(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.dated.substr(0, 40), "Dustmarrow nightly run on " + DateText(before) + " at ")
      << run.dated;
}

}  // namespace
}  // namespace dustmarrow
