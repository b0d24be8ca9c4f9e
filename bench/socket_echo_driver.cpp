// The door's side of the socket echo benchmark: the caller's line opened through the platform as
// the door opens it (an inherited socket, with telnet when asked), and every key echoed the way
// ReadLine does it: look at the carrier, take a byte, wait when there is none, send the echo.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: socket_echo_driver DESCRIPTOR [--telnet]\n");
    return 2;
  }
  try {
    const auto platform = dustmarrow::MakeLinuxPlatform();
    dustmarrow::LineRequest request;
    request.kind = dustmarrow::LineRequest::Kind::kSocket;
    request.descriptor = std::atoi(argv[1]);
    request.telnet = argc > 2 && std::strcmp(argv[2], "--telnet") == 0;
    const auto line = platform->OpenCallerLine(request);
    line->Send("ready");
    while (line->CarrierDetect()) {
      if (platform->TakeHangUp() || platform->TakeTerminate()) break;
      const std::optional<unsigned char> key = line->Receive();
      if (!key) {
        platform->Wait(1000);
        continue;
      }
      const char echo = static_cast<char>(*key);
      line->Send(std::string_view(&echo, 1));
    }
    line->Close();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "socket_echo_driver: %s\n", error.what());
    return 1;
  }
  return 0;
}
