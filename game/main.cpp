// The door program: the command line and the board's files, the Linux machine, one visit, the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door/door_program.h"
#include "game/sequence.h"
#include "platform/descriptor_probe.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  dustmarrow::SystemClock clock;
  std::unique_ptr<dustmarrow::Platform> platform;
  dustmarrow::DoorProgramEnvironment environment{
      [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      },
      [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); },
      ".",
      clock,
      dustmarrow::ProbeDescriptor,
      [] { return dustmarrow::SameFile(STDERR_FILENO, STDIN_FILENO); },
      [&](const dustmarrow::DoorStart& start) -> dustmarrow::Platform& {
        // With the caller on standard I/O that terminal is his: no local screen is made on it.
        platform = dustmarrow::MakeLinuxPlatform({dustmarrow::CallerOnStdio(start)});
        return *platform;
      },
      dustmarrow::GameSequence,
  };
  // The board names its BBSDEV.DRP here; read once, so the door program itself stays pure.
  if (const char* bbsdev_drp = std::getenv("BBSDEV_DRP")) environment.bbsdev_drp = bbsdev_drp;
  return dustmarrow::DoorProgram(arguments, environment);
}
