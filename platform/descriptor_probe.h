// The Linux answers about descriptors: what an inherited one is, and whether two are the same
// file.
#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/platform.h"

namespace dustmarrow {

// The real answer for this process.
DescriptorKind ProbeDescriptor(int descriptor);

// What makes two descriptors the same file: the device a terminal or serial port stands for
// (another open of it is another file, but the same line), or the file itself (a socket, a pipe).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the descriptor is not open.
std::optional<FileIdentity> IdentityOf(int descriptor);

// Both descriptors are open on the same terminal, socket or file.
bool SameFile(int first, int second);

}  // namespace dustmarrow
