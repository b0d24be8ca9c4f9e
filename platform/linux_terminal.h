// The sysop's terminal on standard input and output, in raw mode while the door runs. Whatever
// way the program ends (this object destroyed, exit, a crash signal) the terminal gets its own
// mode back, with the scroll region, colours and cursor reset. There is one at a time.
//
// Writing never blocks: a terminal that takes nothing for the stall limit (the sysop's Scroll
// Lock, a stopped terminal, a window nobody reads) loses the output that does not fit, at once
// and without waiting again while it stays full, and the visit goes on; once it takes a whole
// write again a resize is noted, so that the door repaints the screen from its own picture. A
// request to stop or a hang-up ends a wait for room at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/serial_line.h"

namespace dustmarrow {

class LinuxTerminal : public LocalTerminal {
 public:
  static constexpr int kStallLimitMs = 5000;

  explicit LinuxTerminal(int stall_limit_ms = kStallLimitMs);
  ~LinuxTerminal() override;
  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  // False also once the terminal has gone away.
  bool Present() const override;
  void Write(std::string_view bytes) override;
  std::string ReadAvailable() override;
  int Rows() override;
  void Suspend() override;
  void Resume() override;

  // The descriptor that keys arrive on, for Wait; -1 when there is nothing to wait for.
  int InputDescriptor() const;
  // The terminal hung up: drop output, read nothing, and report the hang-up once.
  void NoteGone();
  // The caller's line: a wait for room on the terminal ends when he hangs up, so that his
  // going is seen at once and not after the stall limit.
  void WatchCallerLine(std::weak_ptr<LineWatch> line) { caller_line_ = std::move(line); }

 private:
  bool present_ = false;
  int stall_limit_ms_;
  bool dropping_ = false;  // the terminal took nothing for the limit and has not caught up
  std::weak_ptr<LineWatch> caller_line_;
};

}  // namespace dustmarrow
