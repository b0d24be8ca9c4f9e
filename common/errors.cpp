/*
 * Turns the current errno into a FileError that reads "operation path: reason".
 */
#include "common/errors.h"

#include <cerrno>
#include <cstring>

namespace dustmarrow {

void ThrowFileError(const std::string& operation, const std::string& path) {
  // Copied first, as building the message may change errno.
  const int error_number = errno;
  throw FileError(error_number, operation + " " + path + ": " + std::strerror(error_number));
}

}  // namespace dustmarrow
