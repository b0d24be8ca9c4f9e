// dustleague: the tool that joins a town to a league (see `dustleague --help`): its commands in a
// library the tests call, and the exit statuses of the sysop's other tools.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "common/clock.h"

namespace dustmarrow::league {

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;     // nothing written
inline constexpr int kCannotRead = 2;  // a file could not be read or written, or is damaged
inline constexpr int kUsage = 64;
inline constexpr int kBusy = 75;

// The whole tool: `arguments` without the program's name. Nothing throws out of it.
int RunLeague(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              Clock& clock);

}  // namespace dustmarrow::league
