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
  // Whose file it is. A game file (the pictures, the instructions, the newspaper) is opened as
  // OpenGameFile opens it, no link followed; a board's file (the door-information and drop
  // files) may be a link the board made, but is never a pipe or a device either.
  enum class Owner { kGame, kBoard };
  // Opens for reading; throws FileError when the file cannot be opened.
  explicit TextReader(const std::filesystem::path& path, Owner owner = Owner::kGame);

  // The next line without its line end; false at the end of the file. A line longer than
  // kLongestTextLine comes in pieces of that length, each read as a line of its own.
  bool ReadLine(std::string& line);
  static constexpr std::size_t kLongestTextLine = 65536;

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

// Appends `line` and CR LF to the game file, creating it when missing (OpenGameFile); the file is
// closed again at once.
void AppendTextLine(const std::filesystem::path& path, std::string_view line);

}  // namespace dustmarrow
