#include "common/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/errors.h"
#include "common/text.h"

namespace dustmarrow {

TextReader::TextReader(const std::filesystem::path& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "rbe");
  if (file_ == nullptr) ThrowFileError("open", path.string());
}

TextReader::~TextReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (ended_) return false;
  bool any = false;
  for (;;) {
    const int c = std::getc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) ThrowFileError("read", path_.string());
      ended_ = true;
      return any;
    }
    if (c == 26) {
      ended_ = true;
      return any;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      const int next = std::getc(file_);
      if (next != '\n' && next != EOF) std::ungetc(next, file_);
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
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError("open", path.string());
  std::string bytes(line);
  bytes += "\r\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowFileError("write", path.string());
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0 && errno != EINTR) ThrowFileError("close", path.string());
}

}  // namespace dustmarrow
