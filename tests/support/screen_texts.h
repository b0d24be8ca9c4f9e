// Texts of the caller's screen that many scripted visits expect, written once so that each keeps
// one meaning: a plain-text caller's bytes, without escape sequences.
#pragma once

#include <string>

namespace dustmarrow::testing {

// What ClearScreen sends a plain-text caller: the form feed of the status line and its line end.
inline const std::string kClear = "\x0c\r\n";
// The prompt of PressEnter as it stands while the door waits.
inline const std::string kPressEnter = "Press [ENTER] to continue...";
// The same once the caller has pressed Enter.
inline const std::string kPressEnterAnswered = kPressEnter + "\r\n";

}  // namespace dustmarrow::testing
