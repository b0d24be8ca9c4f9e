// The nightly run, start to end, on the game's files in one directory: a fresh newspaper, the
// Indian attacks, then the mail file and the player file packed. Everything outside the files
// comes in as a parameter, so a test can run a whole night on a directory of its own with a
// clock, a random source and a screen it controls.
//
// The run must not overlap a visit to the door: the two share the files without locks.
// A failing file operation throws FileError. Every stage that has finished has already put its
// result in place; the stage that failed has left its file as it found it.
#pragma once

#include <filesystem>

#include "common/clock.h"
#include "common/random.h"
#include "maint/console.h"

namespace dustmarrow::maint {

inline constexpr std::string_view kPlayerScratchFile = "temp.dat";
inline constexpr std::string_view kMailScratchFile = "temper.dat";

void RunMaintenance(const std::filesystem::path& directory, Clock& clock, RandomSource& random,
                    Console& console);

}  // namespace dustmarrow::maint
