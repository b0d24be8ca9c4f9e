// Plain text files read line by line: the door-information and drop files, the pictures, the
// instructions, the newspaper. Lines end with CR LF as the board and the game write them; a bare
// LF or CR (a file edited on Linux or an old Mac) ends a line too, and a DOS end-of-file mark
// (character 26) ends the file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow {

class TextReader {
 public:
  // Opens for reading; throws FileError when the file cannot be opened.
  explicit TextReader(const std::filesystem::path& path);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next line without its line end; false at the end of the file.
  bool ReadLine(std::string& line);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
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
