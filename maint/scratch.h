// How a packed copy takes the place of the file it was packed from without a moment in which
// neither exists: the scratch file is written, flushed to the disk, and renamed over the file,
// and the directory is flushed so that the rename itself survives a crash. A run killed at any
// point leaves the file either as it was or packed, never missing or half written.
#pragma once

#include <filesystem>

#include "common/record_file.h"

namespace dustmarrow::maint {

// Run before anything opens `file`. A scratch file left holding records by an interrupted run:
// if `file` is missing or empty, the scratch is the packed copy that had not yet been put in its
// place, and now is; otherwise the scratch was being filled when the run stopped and `file` is
// still whole, so the scratch is emptied. A missing or empty scratch is left alone.
void RecoverScratch(const std::filesystem::path& file, const std::filesystem::path& scratch);

// Flushes `scratch`, closes both files and renames the scratch over `file`.
void ReplaceWithScratch(RecordFile& file, RecordFile& scratch);

}  // namespace dustmarrow::maint
