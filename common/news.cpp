/*
 * Appends events to the newspaper and picks the path to read, trying the written name before a
 * search that ignores case.
 */
#include "common/news.h"

#include "common/text_file.h"

namespace dustmarrow {

void AppendNews(const std::filesystem::path& directory, std::string_view line) {
  AppendTextLine(directory / std::string(kNewsFile), line);
}

std::filesystem::path NewsFileForReading(const std::filesystem::path& directory) {
  const std::filesystem::path written = directory / std::string(kNewsFile);
  std::error_code error;
  // With the error_code overload a failed check does not throw; the search follows instead.
  if (std::filesystem::exists(written, error)) return written;
  return FindIgnoringCase(directory, "NEWS.TXT");
}

}  // namespace dustmarrow
