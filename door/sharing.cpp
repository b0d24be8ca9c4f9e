// How a visit shares the game with the others: it joins the game (waiting while the nightly run
// has the files), marks its cowboy on line, and makes every shared write in a short section of
// the write lock. The locks themselves are common/game_lock.h.
#include "common/news.h"
#include "door/holding_line.h"
#include "door/visit.h"

namespace dustmarrow {
namespace {

// The nightly run takes well under a second on a normal game; a caller who meets it waits this
// long at the most.
constexpr std::int64_t kNightRunWaitMs = 30'000;
constexpr int kLookAgainMs = 250;

}  // namespace

void Visit::EnterTown() {
  Lock.emplace(directory_);
  // A nightly run waiting for the visits in progress counts as running: a new visit lets it go
  // first.
  const auto open = [&] { return !Lock->ExclusiveQueued() && Lock->TryOpenShared(); };
  if (!open()) {
    WaitingScreen();
    Send(" The town's closed for the night's tally... hold your horses! ", 14);
    SendLine();
    const std::int64_t deadline = platform_.MonotonicMillis() + kNightRunWaitMs;
    while (!open()) {
      if (platform_.MonotonicMillis() >= deadline) {
        Send(" Still closed, partner. Ride back in a spell! ", 12);
        SendLine();
        ExitToBBS();  // no cowboy is loaded yet: nothing is saved
      }
      HoldOn(kLookAgainMs);
    }
  }
  // The files opened at start-up may be the ones a nightly run has since replaced: from here on
  // the run cannot start, so the files opened now stay the game's until the visit ends.
  Players.emplace(GameFile(kPlayerFile));
  Mail.emplace(GameFile(kMailFile), kMailRecordLength);
}

bool Visit::ClaimCowboy(std::int64_t n) {
  return !Lock || Lock->TryClaimCowboy(n);
}

void Visit::ReleaseCowboy(std::int64_t n) {
  if (Lock) Lock->ReleaseCowboy(n);
}

bool Visit::CowboyInTown(std::int64_t n) const {
  return Lock && Lock->CowboyInTown(n);
}

void Visit::HoldOn(int milliseconds) {
  const std::int64_t until = platform_.MonotonicMillis() + milliseconds;
  for (;;) {
    CarrierCheck();
    PollKeyboard();
    // Taken off the line so that the wait below does not return at once for it, and held there
    // for the caller's next answer, which reads it as it reads the line (his cursor keys dropped,
    // a flood cut at a receive buffer's size).
    if (HoldingLine* holding = LocalMode ? nullptr : Holding(Port)) holding->Hold();
    const std::int64_t left = until - platform_.MonotonicMillis();
    if (left <= 0) return;
    SignalCheck();
    platform_.Wait(static_cast<int>(left));
  }
}

void Visit::AppendNewsLine(std::string_view line) {
  const WriteSection section(*this);
  AppendNews(directory_, line);
}

}  // namespace dustmarrow
