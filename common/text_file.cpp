#include "common/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common/errors.h"
#include "common/text.h"

namespace dustmarrow {

namespace {

File OpenForReading(const std::filesystem::path& path, TextReader::Owner owner) {
  if (owner == TextReader::Owner::kGame) return OpenGameFile(path, O_RDONLY);
  File file(path, O_RDONLY | O_NONBLOCK);
  if (!S_ISREG(file.Status().st_mode)) {
    throw FileError(EINVAL, "open " + path.string() + ": not a file");
  }
  return file;
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path, Owner owner)
    : file_(OpenForReading(path, owner)) {}

int TextReader::Peek() {
  if (at_ == buffer_.size()) {
    buffer_.resize(16384);
    buffer_.resize(file_.ReadAt(offset_, buffer_.data(), buffer_.size()));
    offset_ += static_cast<std::int64_t>(buffer_.size());
    at_ = 0;
    if (buffer_.empty()) return -1;
  }
  return static_cast<unsigned char>(buffer_[at_]);
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (ended_) return false;
  bool any = false;
  for (;;) {
    const int c = Peek();
    // Whoever can write the game directory could leave a file of gigabytes without a line end
    // (a sparse one costs him nothing): a line that long comes out in pieces, so reading it
    // never holds more than this in memory.
    if (line.size() >= kLongestTextLine && c >= 0 && c != 26 && c != '\n' && c != '\r') return true;
    if (c >= 0) ++at_;
    if (c < 0 || c == 26) {
      ended_ = true;
      return any;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      if (Peek() == '\n') ++at_;  // CR LF is one line end
      return true;
    }
    line += static_cast<char>(c);
    any = true;
  }
}

std::filesystem::path FindIgnoringCase(const std::filesystem::path& directory,
                                       std::string_view name) {
  const std::filesystem::path exact = directory / std::string(name);
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  const std::string wanted = Upper(name);
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (Upper(entry.path().filename().string()) == wanted) return entry.path();
  }
  return exact;
}

void AppendTextLine(const std::filesystem::path& path, std::string_view line) {
  File file = OpenGameFile(path, O_WRONLY | O_APPEND | O_CREAT);
  std::string bytes(line);
  bytes += "\r\n";
  file.Append(bytes);
  file.Close();
}

}  // namespace dustmarrow
