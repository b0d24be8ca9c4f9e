// ReadLine, the door's only way to read what the caller (or the sysop) types: one line with echo
// on both screens, erasing, answers stacked with ";", and the five-minute inactivity limit.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "door/visit.h"

namespace dustmarrow {
namespace {

constexpr int kIdleMinutes = 5;

// The most bytes taken off the caller's line between two passes of the loop: a flood is read
// and echoed in pieces of this size, with the guards and the sysop's keys in between.
constexpr int kBurst = 1024;

constexpr unsigned char kEnter = 13;

// 8 and 7 are the game's erase keys; 127 is what today's terminals send for backspace.
bool IsErase(unsigned char key) {
  return key == 8 || key == 7 || key == 127;
}

// What has arrived from the caller at one look: the characters he typed in a row, and the Enter
// or erase key that ended them, if one did.
struct CallersTyping {
  std::string run;
  std::optional<unsigned char> key;
  int received = 0;
};

// The caller's bytes are taken in bursts, not a pass of the loop each: with one look at the
// carrier, the clock and the keyboard for every byte, a flood (or a stream of bytes the line
// ignores) cost a core. His cursor and function keys are dropped whole on the way in, and the
// control characters ReadLine ignores are passed over here, as a pass would.
CallersTyping TakeCallersTyping(CallerLine& line, CallerKeys& keys) {
  CallersTyping typing;
  while (typing.received < kBurst) {
    const std::optional<unsigned char> received = line.Receive();
    if (!received) break;
    ++typing.received;
    const std::optional<unsigned char> key = keys.Add(*received);
    if (!key) continue;
    if (*key == kEnter || IsErase(*key)) {
      typing.key = key;
      break;
    }
    if (*key >= 32) typing.run += static_cast<char>(*key);
  }
  return typing;
}

}  // namespace

void Visit::TypeRun(std::string_view run) {
  // One piece on both screens, the same bytes as a key at a time; a full line echoes but stores
  // nothing more.
  Echo(run);
  const std::size_t room = InputText.size() > 254 ? 0 : 255 - InputText.size();
  InputText += run.substr(0, room);
  CarrierCheck();
}

void Visit::ReadLine() {
  NoNewline = true;
  SendLine();
  InputText.clear();
  LineCount = 0;
  IdleMinutes = std::to_string(kIdleMinutes);
  IdleDeadline = SecondsOfDay() + kIdleMinutes * 60;

  for (;;) {
    if (SecondsOfDay() > IdleDeadline) InactivityExit();
    unsigned char key = 0;
    if (!TypeAhead.empty()) {
      key = static_cast<unsigned char>(TypeAhead.front());
      TypeAhead.erase(0, 1);
    } else {
      CarrierCheck();
      PollKeyboard();
      std::optional<unsigned char> typed = NextLocalKey();
      int received = 0;
      if (!typed && !setup_.LocalMode && port_) {
        const CallersTyping typing = TakeCallersTyping(*port_, caller_keys_);
        if (!typing.run.empty()) TypeRun(typing.run);
        typed = typing.key;
        received = typing.received;
      }
      if (!typed) {
        // Bytes came, and more may be waiting: the next pass looks before it waits.
        if (received == 0) WaitForInput();
        continue;
      }
      key = *typed;
    }

    if (key == kEnter) {
      NoNewline = false;
      OutText.clear();
      SendLine();
      break;
    }
    if (IsErase(key)) {
      if (!InputText.empty()) {
        InputText.pop_back();
        Local.Print(setup_.LocalErase);
        if (!setup_.LocalMode) SendToCaller(setup_.RemoteErase);
      }
      continue;
    }
    if (key < 32) continue;
    const std::string echo(1, static_cast<char>(key));
    Echo(echo);
    if (InputText.size() > 254) continue;  // a full line echoes but stores nothing more
    InputText += echo;
    CarrierCheck();
  }

  const std::size_t stacked = InputText.find(';');
  if (stacked != std::string::npos) {
    TypeAhead += InputText.substr(stacked + 1);
    InputText.resize(stacked);
    std::replace(TypeAhead.begin(), TypeAhead.end(), ';', '\r');
    TypeAhead += '\r';
  }
  NoNewline = false;
  OutText.clear();
  AnsiPrefix.clear();
}

}  // namespace dustmarrow
