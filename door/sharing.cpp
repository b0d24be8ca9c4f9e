// How a visit shares the game with the others: it joins the game (waiting while the nightly run
// has the files), marks its cowboy on line, and makes every shared write in a short section of
// the write lock. The locks themselves are common/game_lock.h.
#include <algorithm>
#include <utility>

#include "common/news.h"
#include "door/colours.h"
#include "door/visit.h"
#include "filters/holding_line.h"

namespace dustmarrow {
namespace {

// The nightly run takes well under a second on a normal game; a caller who meets it waits this
// long at the most.
constexpr std::int64_t kNightRunWaitMs = 30'000;
constexpr int kLookAgainMs = 250;

}  // namespace

// The clock the visit's lock waits run on: the platform's time, and a sleep that is one of the
// visit's own guarded pauses, so that a wait for a lock ends as every other wait of the door does.
class Visit::LockWaitClock : public Clock {
 public:
  LockWaitClock(Visit& visit, void (Visit::*pause)(std::int64_t)) : visit_(visit), pause_(pause) {}
  std::int64_t EpochSeconds() override { return visit_.platform_.SystemTime().EpochSeconds(); }
  CivilTime LocalTime(std::int64_t epoch_seconds) override {
    return visit_.platform_.SystemTime().LocalTime(epoch_seconds);
  }
  std::int64_t MonotonicMillis() override { return visit_.platform_.MonotonicMillis(); }
  void SleepUntil(std::int64_t deadline_ms) override { (visit_.*pause_)(deadline_ms); }

 private:
  Visit& visit_;
  void (Visit::*pause_)(std::int64_t);
};

void Visit::HoldOnUntil(std::int64_t until) {
  const std::int64_t left = until - platform_.MonotonicMillis();
  HoldOn(static_cast<int>(std::clamp<std::int64_t>(left, 0, kNightRunWaitMs)));
}

void Visit::PauseForWrites(std::int64_t until) {
  for (;;) {
    // The visit may be half way through a settlement that this section was to write: whatever
    // ends it now ends it without saving, as nothing the visit holds in memory can be written.
    if (platform_.TakeTerminate()) {
      saving_off_ = true;
      SilentExit();
    }
    if (platform_.TakeResize()) Local.Repaint();
    const bool hung_up = platform_.TakeHangUp();
    if (hung_up && setup_.LocalMode) {
      saving_off_ = true;
      SilentExit();
    }
    if (!setup_.LocalMode && port_ && (hung_up || !port_->CarrierDetect())) {
      saving_off_ = true;
      CarrierLost();
    }
    // The keys are read so that the wait below sleeps, but a sysop's key is not run here: its
    // handler may write (an exit saves) while this section has yet to take the lock.
    const bool armed = std::exchange(sysop_keys_armed_, false);
    PollKeyboard();
    sysop_keys_armed_ = armed;
    if (HoldingLine* holding = setup_.LocalMode ? nullptr : Holding(port_)) holding->Hold();
    const std::int64_t left = until - platform_.MonotonicMillis();
    if (left <= 0) return;
    platform_.Wait(static_cast<int>(left));
  }
}

void Visit::EnterTown() {
  lock_.emplace(directory_);
  entering_clock_ = std::make_unique<LockWaitClock>(*this, &Visit::HoldOnUntil);
  write_clock_ = std::make_unique<LockWaitClock>(*this, &Visit::PauseForWrites);
  lock_->WaitForWritesOn(*write_clock_, GameLock::kWriteWaitMs);
  // A nightly run waiting for the visits in progress counts as running: a new visit lets it go
  // first.
  const auto open = [&] { return !lock_->ExclusiveQueued() && lock_->TryOpenShared(); };
  if (!open()) {
    WaitingScreen();
    Send(" The town's closed for the night's tally... hold your horses! ", kYellow);
    SendLine();
    const std::int64_t deadline = platform_.MonotonicMillis() + kNightRunWaitMs;
    if (!TakeBeforeDeadline(*entering_clock_, deadline, kLookAgainMs, kLookAgainMs, open)) {
      Send(" Still closed, partner. Ride back in a spell! ", kBrightRed);
      SendLine();
      ExitToBBS();  // no cowboy is loaded yet: nothing is saved
    }
  }
  // The files opened at start-up may be the ones a nightly run has since replaced: from here on
  // the run cannot start, so the files opened now stay the game's until the visit ends.
  Players.emplace(GameFile(kPlayerFile));
  Mail.emplace(GameFile(kMailFile), kMailRecordLength);
}

bool Visit::ClaimCowboy(std::int64_t n) {
  return !lock_ || lock_->TryClaimCowboy(n);
}

void Visit::ReleaseCowboy(std::int64_t n) {
  if (lock_) lock_->ReleaseCowboy(n);
}

bool Visit::CowboyInTown(std::int64_t n) const {
  return lock_ && lock_->CowboyInTown(n);
}

void Visit::HoldOn(int milliseconds) {
  const std::int64_t until = platform_.MonotonicMillis() + milliseconds;
  for (;;) {
    CarrierCheck();
    PollKeyboard();
    // Taken off the line so that the wait below does not return at once for it, and held there
    // for the caller's next answer, which reads it as it reads the line (his cursor keys dropped,
    // a flood cut at a receive buffer's size).
    if (HoldingLine* holding = setup_.LocalMode ? nullptr : Holding(port_)) holding->Hold();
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
