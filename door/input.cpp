// ReadLine, the door's only way to read what the caller (or the sysop) types: one line with echo
// on both screens, erasing, answers stacked with ";", and the five-minute inactivity limit.
#include <algorithm>
#include <string>

#include "door/visit.h"

namespace dustmarrow {
namespace {

constexpr int kIdleMinutes = 5;

}  // namespace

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
      if (!typed && !LocalMode && Port) {
        // The caller's cursor and function keys are dropped whole on the way in.
        while (const std::optional<unsigned char> received = Port->Receive()) {
          typed = caller_keys_.Add(*received);
          if (typed) break;
        }
      }
      if (!typed) {
        WaitForInput();
        continue;
      }
      key = *typed;
    }

    if (key == 13) {
      NoNewline = false;
      OutText.clear();
      SendLine();
      break;
    }
    // 8 and 7 are the game's erase keys; 127 is what today's terminals send for backspace.
    if (key == 8 || key == 7 || key == 127) {
      if (!InputText.empty()) {
        InputText.pop_back();
        Local.Print(LocalErase);
        if (!LocalMode) SendToCaller(RemoteErase);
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
