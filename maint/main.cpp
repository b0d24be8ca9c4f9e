// dustmaint: the nightly maintenance run, in the game's directory (the current one). Reports a
// failure as one line on the standard error and ends with status 1; what it had not finished is
// left as it was.
//
// The run never overlaps a visit: it holds the game-open lock exclusive for its whole length,
// waiting up to --wait SECONDS for the visits in progress to end. When they do not, it ends with
// status 75 (try again later) before it has touched any file.
#include <unistd.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/game_lock.h"
#include "common/options.h"
#include "common/random.h"
#include "dustmarrow_version.h"
#include "maint/console.h"
#include "maint/run.h"

namespace {

constexpr int kTryAgainStatus = 75;  // EX_TEMPFAIL

// The seconds of --wait, or a negative number when the text is none.
double WaitSeconds(const std::string& text) {
  std::size_t used = 0;
  double seconds = -1;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    return -1;
  }
  if (used != text.size() || !std::isfinite(seconds) || seconds < 0) return -1;
  return seconds;
}

// Takes the game for the run, looking again every tenth of a second until `seconds` have passed.
// Meanwhile the run holds the waiting byte, so that doors starting now wait for it instead of
// keeping the game open for ever on a busy board.
bool TakeTheGame(dustmarrow::GameLock& lock, dustmarrow::Clock& clock, double seconds) {
  if (lock.TryOpenExclusive()) return true;
  if (seconds > 0) lock.TryQueueExclusive();
  return dustmarrow::TakeBeforeDeadline(clock, dustmarrow::DeadlineAfter(clock, seconds), 100, 100,
                                        [&] { return lock.TryOpenExclusive(); });
}

}  // namespace

int main(int argc, char** argv) {
  double wait_seconds = 0;
  std::string wait_text;  // as given, for the refusal
  dustmarrow::OptionTable table("dustmaint");
  table.UsageLabel("Usage:")
      .Synopsis("[--wait SECONDS]")
      .Description(
          "The nightly run of the Dustmarrow door game, in the game's directory (the current "
          "one).\n")
      .Epilogue(
          "Exit status: 0 done, 1 a failure, 64 a wrong command line, 75 callers still in the "
          "door.\n")
      .HelpText("show this help and end")
      .Version(std::string("dustmaint (Dustmarrow) ") + dustmarrow::kProductVersion,
               "show the version and end");
  // Not a whole number: the wait may be a fraction of a second.
  table.Value({"wait", 0, "SECONDS",
               "wait up to SECONDS for the visits in progress to end (default 0: do not wait); "
               "when they have not, end with status 75 and change nothing",
               "a number of seconds"},
              [&](std::string_view option, const std::string& value) -> std::optional<std::string> {
                wait_text = value;
                wait_seconds = WaitSeconds(value);
                if (wait_seconds >= 0) return std::nullopt;
                return dustmarrow::ShownArgument(option) + " needs a number of seconds";
              });
  std::vector<std::string> stray;
  table.Positionals(stray, "");
  const dustmarrow::ParsedCommandLine parsed =
      table.Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.ask == dustmarrow::ParsedCommandLine::Ask::kRun && !stray.empty()) {
    std::cerr << table.RefusalReport("unknown argument '" + dustmarrow::ShownArgument(stray[0]) +
                                     "'");
    return dustmarrow::kUsageStatus;
  }
  if (parsed.ask != dustmarrow::ParsedCommandLine::Ask::kRun) {
    return dustmarrow::Respond(parsed, std::cout, std::cerr);
  }

  dustmarrow::maint::Console console(std::cout, ::isatty(STDOUT_FILENO) == 1);
  try {
    const std::filesystem::path directory = std::filesystem::current_path();
    dustmarrow::SystemClock clock;
    // The first line of every run, so that one night in a log can be told from another.
    const dustmarrow::CivilTime started = clock.Now();
    console.Line("Dustmarrow nightly run on " + dustmarrow::DateText(started) + " at " +
                 dustmarrow::TimeText(started));
    std::cout.flush();
    if (!dustmarrow::IsGameDirectory(directory)) {
      std::cerr << "dustmaint: " << directory.string()
                << " is not a game directory (no player.dat, mess.dat or guns.dat); nothing "
                   "was changed\n";
      return 1;
    }
    dustmarrow::GameLock lock(directory);
    if (!TakeTheGame(lock, clock, wait_seconds)) {
      if (wait_text.empty()) {
        std::cerr << "dustmaint: callers are in the door; nothing was changed (try again later, "
                     "or give --wait SECONDS)\n";
      } else {
        std::cerr << "dustmaint: callers were still in the door after --wait " << wait_text
                  << "; nothing was changed (try again later)\n";
      }
      return kTryAgainStatus;
    }
    dustmarrow::BasicRandom random;  // never seeded: every night draws the same sequence
    dustmarrow::maint::RunMaintenance(directory, clock, random, console);
    return 0;
  } catch (const std::exception& error) {
    console.Finish();
    std::cout.flush();
    std::cerr << "dustmaint: " << error.what() << '\n';
    return 1;
  }
}
