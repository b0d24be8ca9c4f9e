// BBSDEV.DRP, the drop file of today's boards: nineteen lines of UTF-8 that say outright what the
// older files leave the door to guess (the caller's character set and screen, the moment he must
// be off, how he is handed over). Read strictly, as its format version 1 defines it: a file that
// breaks one of its rules is refused with one line naming the line and what was wrong, because a
// board that writes it wrong is better told than guessed at.
//
// Pure like the other drop-file readers: the bytes, the options, the descriptor probe and the
// clock's "now" come in, one DoorInfo or one refusal comes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.h"

namespace dustmarrow {

// The minutes a caller gets when the board sets no deadline, and the most a deadline far off
// gives: as long as a local game.
inline constexpr long kLongestBbsdevVisit = 999;

// A file's lines, or the one line that says which rule of the file's form the bytes break: larger
// than 64 KiB, a byte-order mark, a line not valid UTF-8, a CR without its LF, a control
// character, a line longer than 1024 bytes. LF alone ends a line too, and the last line may lack
// its end.
struct BbsdevLinesResult {
  std::vector<std::string> lines;
  std::string refusal;
};
BbsdevLinesResult SplitBbsdevLines(std::string_view bytes);

// The file's lines as SplitBbsdevLines gives them. `now` is the clock's epoch second, which the
// deadline of line 11 is counted from.
DoorInfoResult DoorInfoFromBbsdevLines(const std::vector<std::string>& lines,
                                       const DoorOptions& options, const DescriptorProbe& probe,
                                       std::int64_t now);

// Both steps at once, from the file's bytes.
DoorInfoResult DoorInfoFromBbsdev(std::string_view bytes, const DoorOptions& options,
                                  const DescriptorProbe& probe, std::int64_t now);

}  // namespace dustmarrow
