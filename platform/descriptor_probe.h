// What an inherited descriptor is: start-up asks before it decides where the caller is, because
// boards write a socket's number into DOOR32.SYS even when they hand the caller on standard I/O.
#pragma once

#include <functional>

namespace dustmarrow {

enum class DescriptorKind {
  kClosed,           // not open in this process
  kTerminal,         // a terminal (a serial line, a pseudo-terminal)
  kConnectedSocket,  // a stream socket with a peer
  kOtherSocket,      // a socket without a peer (listening, unconnected, datagram)
  kOther,            // a file, a pipe, /dev/null
};

// How start-up asks; tests answer from a table.
using DescriptorProbe = std::function<DescriptorKind(int descriptor)>;

// The real answer for this process.
DescriptorKind ProbeDescriptor(int descriptor);

// Both descriptors are open on the same terminal, socket or file.
bool SameFile(int first, int second);

}  // namespace dustmarrow
