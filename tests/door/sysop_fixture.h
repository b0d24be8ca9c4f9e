// What the tests of the sysop's console share: the colour sequences a colour caller receives,
// the sysop's keys as xterm sends them, and a remote caller's visit on the fake machine with
// keys and the caller's bytes scheduled to arrive while the door waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/visit_harness.h"

namespace dustmarrow::testing {

inline const std::string kBlue = "\x1b[1;34;40m";
inline const std::string kGreen = "\x1b[1;32;40m";
inline const std::string kRed = "\x1b[1;31;40m";
inline const std::string kYellow = "\x1b[1;33;40m";

// The keys as xterm sends them.
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kF2 = "\x1bOQ";
inline constexpr const char* kF7 = "\x1b[18~";
inline constexpr const char* kEscape = "\x1b";
// Every sequence of every sysop key, as a caller might send them down the line (ESC d in octal:
// after \x1b the d would be read as one more hex digit).
inline constexpr const char* kEverySysopKey =
    "\033d"
    "\033D"
    "\x1bOQ"
    "\x1b[[B"
    "\x1b[12~"
    "\x1b[18~"
    "\x1b[21~"
    "\x1b[A"
    "\x1bOA"
    "\x1b[B"
    "\x1bOB";

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A remote caller's visit; keys and the caller's bytes are scheduled to arrive while the door
// waits, `seconds` after the moment they are scheduled.
class SysopTest : public ::testing::Test {
 protected:
  void Start(const std::string& minutes = "60", const std::string& graphics = "COLOR") {
    DropFile drop;
    drop.minutes = minutes;
    drop.graphics = graphics;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    start = h.visit->SecondsOfDay();
    visit_end = h.visit->VisitEnd;
    h.ClearCaller();
  }
  void SysopPresses(double seconds, std::string keys) {
    h.platform.After(seconds, [this, keys] { h.platform.terminal.Type(keys); });
  }
  void CallerSends(double seconds, std::string bytes) {
    h.platform.After(seconds, [this, bytes] { h.platform.CallerTypes(bytes); });
  }
  void At(double seconds, std::function<void()> action) {
    h.platform.After(seconds, std::move(action));
  }
  // One question; false when the visit ended in it.
  bool Ask() {
    return h.Play([](Visit& v) { v.ReadLine(); });
  }
  double Now() { return h.visit->SecondsOfDay() - start; }
  std::string Row(int row) const { return h.visit->Local.RowText(row); }
  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= LocalScreen::kRows; ++row) text += Row(row) + "\n";
    return text;
  }
  // The first row of the local screen that holds `text`, 0 when none does.
  int RowWith(const std::string& text) const {
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      if (Row(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }
  std::string MinutesField() const { return Row(24).substr(75, 4); }

  VisitHarness h;
  double start = 0;
  double visit_end = 0;
};

}  // namespace dustmarrow::testing
