// The sysop's terminal on standard input and output, in raw mode while the door runs. Whatever
// way the program ends (this object destroyed, exit, a crash signal) the terminal gets its own
// mode back, with the scroll region, colours and cursor reset. There is one at a time.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dustmarrow {

class LinuxTerminal : public LocalTerminal {
 public:
  LinuxTerminal();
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

 private:
  bool present_ = false;
};

}  // namespace dustmarrow
