// Plain text files read line by line: the door-information and drop files, the pictures, the
// instructions, the newspaper. Lines end with CR LF as the board and the game write them; a bare
// LF or CR (a file edited on Linux or an old Mac) ends a line too, and a DOS end-of-file mark
// (character 26) ends the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace dustmarrow {

class TextReader {
 public:
  // Opens for reading; throws FileError when the file cannot be opened.
  explicit TextReader(const std::filesystem::path& path);

  // The next line without its line end; false at the end of the file.
  bool ReadLine(std::string& line);

 private:
  // The next byte without taking it, or -1 at the end of the file.
  int Peek();

  File file_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::int64_t offset_ = 0;  // of the byte after the buffer's last
  bool ended_ = false;
};

// `name` in `directory`: the file of exactly that name when there is one, else the first entry
// whose name differs only in the case of its letters ("NEWS.TXT" finds "news.txt"); the exact path
// when neither exists.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& directory,
                                       std::string_view name);

// Appends `line` and CR LF to the file, creating it when missing; the file is closed again at once.
void AppendTextLine(const std::filesystem::path& path, std::string_view line);

}  // namespace dustmarrow
