// The one run-time failure that the shared code reports: an operating-system error on a file or a
// device, with the error number that says what went wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace dustmarrow {

class FileError : public std::runtime_error {
 public:
  FileError(int error_number, const std::string& what)
      : std::runtime_error(what), error_number_(error_number) {}
  int ErrorNumber() const { return error_number_; }

 private:
  int error_number_;
};

// A lock call that failed: the file system takes no open-file-description locks (EINVAL, ENOLCK,
// EOPNOTSUPP), or a wait for a lock another program holds ran out (LockWaitExpired).
class LockError : public FileError {
 public:
  using FileError::FileError;
};

class LockWaitExpired : public LockError {
 public:
  using LockError::LockError;
};

// Throws FileError for the current errno, naming the operation and the path.
[[noreturn]] void ThrowFileError(const std::string& operation, const std::string& path);

}  // namespace dustmarrow
