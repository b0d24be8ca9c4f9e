// The gun shop's price list as a sysop writes it: one gun a line, its name, its cost in gold and
// its strength, the two numbers last and separated from the name and each other by blanks or tabs:
//
//     # name                      cost  strength
//     Pocket Derringer              60         2
//
// A line whose first character that is not a blank is "#" is a comment; blank lines are skipped.
// The name keeps its inner blanks and bytes as written (8-bit, code page 437); it must be 1 to 25
// characters long, since the shop's list shows 25. Both numbers are whole, not negative and fit a
// signed 32-bit field of guns.dat; the strength is at least 1, since a gun of strength 0 cannot
// be fired in a fight.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/guns.h"

namespace dustmarrow {

inline constexpr std::size_t kLongestGunName = 25;
// The shop sells only the first 50 guns of its list.
inline constexpr std::size_t kGunsForSale = 50;

struct GunListProblem {
  int line = 0;  // 1 for the first line of the text; 0 for the list as a whole
  std::string reason;
};

struct GunList {
  std::vector<GunRecord> guns;
  std::vector<GunListProblem> errors;    // any error: the list must not be built
  std::vector<GunListProblem> warnings;  // legal, but probably not what the sysop meant
};

// Reads the lines of a price list (without their line ends).
GunList ParseGunList(const std::vector<std::string>& lines);

// One gun as a line of the list (without a line end): the name padded to 25 characters, then the
// cost and the strength right-aligned in columns of their own. ParseGunList reads it back as it
// was, for every gun that it accepts.
std::string FormatGunLine(const GunRecord& gun);

// The heading comment that FormatGunLine's columns line up under.
std::string GunListHeading();

// The name of a guns.dat record as the shop shows it: without the blanks that pad its field (and
// without zero bytes, which a record written by some other tool may be padded with).
std::string ShownGunName(const GunRecord& gun);

}  // namespace dustmarrow
