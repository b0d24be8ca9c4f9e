// The daily newspaper: one event per line, appended as it happens, deleted by the nightly run.
#pragma once

#include <filesystem>
#include <string_view>

namespace dustmarrow {

inline constexpr std::string_view kNewsFile = "news.txt";

// Appends one line to the paper in `directory`; the file is on disk when this returns.
void AppendNews(const std::filesystem::path& directory, std::string_view line);

// The paper to read. The game has always asked for "NEWS.TXT"; on a file system that tells case
// apart this still reaches the one file the game appends to.
std::filesystem::path NewsFileForReading(const std::filesystem::path& directory);

}  // namespace dustmarrow
