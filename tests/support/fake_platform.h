// A whole machine for tests: a terminal that records what the sysop would see and plays scripted
// keys, a caller's line that records every byte and plays scripted input, a clock that moves only
// when told or while the door waits, and a random source the test may replace. A visit played on
// it never sleeps: waiting with nothing to read moves the clock instead.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/fake_clock.h"

namespace dustmarrow {

class FakeTerminal : public LocalTerminal {
 public:
  bool Present() const override { return present; }
  void Write(std::string_view bytes) override {
    if (present) output += bytes;
  }
  std::string ReadAvailable() override;
  int Rows() override { return rows; }
  void Suspend() override { ++suspended; }
  void Resume() override { ++resumed; }

  // Keys the sysop types; they arrive at the door's next look at the keyboard.
  void Type(std::string_view keys) { keys_ += keys; }
  bool HasKeys() const { return present && !keys_.empty(); }

  bool present = true;
  int rows = 25;
  std::string output;  // every byte written, escape sequences included
  int suspended = 0;
  int resumed = 0;

 private:
  std::string keys_;
};

// What the door's line did, kept after the door has closed it.
struct FakeLineRecord {
  std::string sent;      // every byte sent to the caller
  std::string lost;      // bytes sent without carrier, which never reached him
  std::string incoming;  // bytes the caller typed, not yet received
  bool carrier = true;
  bool dtr_raised = false;
  bool closed = false;
  bool fail_sends = false;  // sending fails as a broken port would
};

// A caller line that records into `record` and plays its incoming bytes, for a test of a filter
// that wraps a line; the fake platform opens the same.
std::unique_ptr<CallerLine> MakeFakeLine(FakeLineRecord& record);

class FakePlatform : public Platform {
 public:
  FakePlatform();

  LocalTerminal& Terminal() override { return terminal; }
  Clock& SystemTime() override { return clock; }
  RandomSource& Random() override { return *random; }
  void SeedRandom() override { ++seeded; }
  std::int64_t MonotonicMillis() override { return clock.EpochSeconds() * 1000 + millis_; }
  // The serial port of a kSerialPort request, for tests that want the fake line alone.
  std::unique_ptr<CallerLine> OpenLine(const PortRequest& request);
  std::unique_ptr<CallerLine> OpenCallerLine(const LineRequest& request) override;
  void Wait(int timeout_ms) override;
  bool TakeHangUp() override { return std::exchange(hang_up, false); }
  bool TakeTerminate() override { return std::exchange(terminate, false); }
  bool TakeResize() override { return std::exchange(resize, false); }
  void RunShell() override;
  void ReportToSysop(std::string_view report) override { reports.emplace_back(report); }

  // The caller types; the bytes wait on the line.
  void CallerTypes(std::string_view bytes) { line.incoming += bytes; }
  // Runs `action` once the clock has moved `seconds` on from now (while the door waits).
  void After(double seconds, std::function<void()> action);

  FakeClock clock;
  FakeTerminal terminal;
  BasicRandom basic_random;
  RandomSource* random = &basic_random;
  FakeLineRecord line;
  std::vector<PortRequest> opened;        // every OpenLine asked for
  std::vector<LineRequest> opened_lines;  // every OpenCallerLine asked for
  std::optional<int> open_error;          // errno OpenLine fails with
  bool open_port_error = false;           // OpenLine throws PortError
  int seeded = 0;
  int shells = 0;
  std::function<void()> shell_action;  // what happens while the sysop is in the shell
  bool shell_fails = false;
  bool hang_up = false;
  bool terminate = false;
  bool resize = false;
  std::int64_t waited_ms = 0;  // all the time the door spent waiting
  int waits = 0;               // every call of Wait
  // Calls of Wait in a row that returned at once because input or a signal was waiting; a door
  // that makes many of them is spinning on something it never takes.
  int waits_at_once = 0;
  // Every line for the sysop's standard error.
  std::vector<std::string> reports;
  // Called at the start of every Wait, for a test that looks at the machine while the door waits.
  std::function<void()> on_wait;

 private:
  struct Scheduled {
    std::int64_t at_ms;
    std::function<void()> action;
  };
  bool InputWaiting() const;
  std::int64_t NowMillis() { return MonotonicMillis(); }
  void MoveTo(std::int64_t ms);

  std::int64_t millis_ = 0;
  int empty_waits_ = 0;  // waits of no time in a row, with nothing to read
  std::deque<Scheduled> scheduled_;
};

}  // namespace dustmarrow
