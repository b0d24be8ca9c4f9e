// The packing stages' scratch files, `temp.dat` and `temper.dat`. A scratch file is always made
// new by the run that fills it: whatever has its name when the run starts (what an interrupted
// run left, or a link someone planted there) is removed unread and never put in the place of a
// data file. A packed scratch replaces its file in one step (ReplaceFileAtomically), so a run
// killed at any point leaves the file either as it was or packed, never missing or half written.
#pragma once

#include <filesystem>
#include <functional>

#include "common/record_file.h"

namespace dustmarrow::maint {

// Removes whatever has the scratch file's name. True when that is worth telling the sysop: a
// scratch holding records, or something that is not a plain file; false for nothing at all, or
// the empty scratch a run leaves beside an empty file.
bool RemoveLeftoverScratch(const std::filesystem::path& scratch);

// The scratch file, created new and empty; refused (EEXIST) when anything has its name.
RecordFile CreateScratch(const std::filesystem::path& scratch, std::size_t record_length);

// Runs `fill`, which writes the packed records to `scratch`, then puts the scratch in the place
// of `file`, closing both. When anything fails `file` is as it was and the scratch is removed.
void PackInto(RecordFile& file, RecordFile& scratch, const std::function<void()>& fill);

}  // namespace dustmarrow::maint
