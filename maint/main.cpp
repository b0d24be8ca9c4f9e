// dustmaint: the nightly maintenance run, in the game's directory (the current one). Reports a
// failure as one line on the standard error and ends with status 1; what it had not finished is
// left as it was.
//
// The run never overlaps a visit: it holds the game-open lock exclusive for its whole length,
// waiting up to --wait SECONDS for the visits in progress to end. When they do not, it ends with
// status 75 (try again later) before it has touched any file.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "common/clock.h"
#include "common/game_lock.h"
#include "common/random.h"
#include "dustmarrow_version.h"
#include "maint/console.h"
#include "maint/run.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kTryAgainStatus = 75;  // EX_TEMPFAIL

constexpr std::string_view kHelp =
    "Usage: dustmaint [--wait SECONDS]\n"
    "The nightly run of the Dustmarrow door game, in the game's directory (the current one).\n"
    "\n"
    "  --wait SECONDS  wait up to SECONDS for the visits in progress to end (default 0: do not\n"
    "                  wait); when they have not, end with status 75 and change nothing\n"
    "  --help          show this help and end\n"
    "  --version       show the version and end\n";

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
bool TakeTheGame(dustmarrow::GameLock& lock, double seconds) {
  if (lock.TryOpenExclusive()) return true;
  if (seconds > 0) lock.TryQueueExclusive();
  // Compared in seconds as given: a deadline in the clock's own ticks would overflow for a long
  // wait (1e10 seconds is past its range) and come out in the past.
  const auto start = std::chrono::steady_clock::now();
  while (!lock.TryOpenExclusive()) {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    if (waited.count() >= seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double wait_seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::cout << kHelp;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "dustmaint (Dustmarrow) " << dustmarrow::kProductVersion << '\n';
      return 0;
    }
    if (argument == "--wait") {
      wait_seconds = i + 1 < argc ? WaitSeconds(argv[++i]) : -1;
    } else if (argument.rfind("--wait=", 0) == 0) {
      wait_seconds = WaitSeconds(argument.substr(7));
    } else {
      std::cerr << "dustmaint: unknown argument '" << argument << "'\n" << kHelp;
      return kUsageStatus;
    }
    if (wait_seconds < 0) {
      std::cerr << "dustmaint: --wait needs a number of seconds\n";
      return kUsageStatus;
    }
  }

  dustmarrow::maint::Console console(std::cout, ::isatty(STDOUT_FILENO) == 1);
  try {
    const std::filesystem::path directory = std::filesystem::current_path();
    dustmarrow::GameLock lock(directory);
    if (!TakeTheGame(lock, wait_seconds)) {
      std::cerr << "dustmaint: callers are in the door; nothing was changed (try again later, or "
                   "give --wait SECONDS)\n";
      return kTryAgainStatus;
    }
    dustmarrow::SystemClock clock;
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
