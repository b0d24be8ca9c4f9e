/*
 * Classifies a descriptor by putting ever narrower questions to the kernel, the first that settles
 * it giving the answer, and compares two by device and inode numbers; nothing is read from them or
 * changed.
 */
#include "platform/descriptor_probe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dustmarrow {

DescriptorKind ProbeDescriptor(int descriptor) {
  if (descriptor < 0 || ::fcntl(descriptor, F_GETFD) < 0) return DescriptorKind::kClosed;
  if (::isatty(descriptor) == 1) return DescriptorKind::kTerminal;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return DescriptorKind::kOther;
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return DescriptorKind::kOtherSocket;
  }
  struct sockaddr_storage peer {};
  socklen_t peer_length = sizeof peer;
  // A stream socket that is listening or not yet connected has no peer, so this call fails for it.
  if (::getpeername(descriptor, reinterpret_cast<struct sockaddr*>(&peer), &peer_length) != 0) {
    return DescriptorKind::kOtherSocket;
  }
  return DescriptorKind::kConnectedSocket;
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return std::nullopt;
  // Inode left at 0: two device nodes with different inodes but the same st_rdev must compare
  // equal.
  if (S_ISCHR(status.st_mode)) return FileIdentity{status.st_rdev, 0};
  return FileIdentity{status.st_dev, status.st_ino};
}

bool SameFile(int first, int second) {
  const std::optional<FileIdentity> one = IdentityOf(first);
  // Two empty optionals compare equal, so without testing `one` two closed descriptors would count
  // as the same file.
  return one && one == IdentityOf(second);
}

}  // namespace dustmarrow
