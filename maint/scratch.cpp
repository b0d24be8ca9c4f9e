#include "maint/scratch.h"

#include <sys/stat.h>

#include <optional>

#include "common/errors.h"
#include "common/file_system.h"

namespace dustmarrow::maint {

bool RemoveLeftoverScratch(const std::filesystem::path& scratch) {
  const std::optional<struct stat> status = LinkStatus(scratch);
  if (!status) return false;
  RemoveFile(scratch);
  return !S_ISREG(status->st_mode) || status->st_size > 0;
}

RecordFile CreateScratch(const std::filesystem::path& scratch, std::size_t record_length) {
  return RecordFile(CreateNewFile(scratch), record_length);
}

void PackInto(RecordFile& file, RecordFile& scratch, const std::function<void()>& fill) {
  try {
    fill();
    file.Close();
  } catch (...) {
    // A full disk most likely: the half-filled copy gives its space back at once.
    const std::filesystem::path path = scratch.Path();
    try {
      scratch.Close();
    } catch (const FileError&) {
      // The failure of the copy is the one to report.
    }
    try {
      RemoveFile(path);
    } catch (const FileError&) {
      // The next run removes it.
    }
    throw;
  }
  ReplaceFileAtomically(scratch.Handle(), file.Path());
}

}  // namespace dustmarrow::maint
