// The door program: the Linux machine, one visit, the game.
#include <string>

#include "door/visit.h"
#include "game/sequence.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  // The board passes one argument, taken as a whole: a path with blanks may come in pieces.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const auto platform = dustmarrow::MakeLinuxPlatform();
  return dustmarrow::RunDoor(*platform, command_line, ".", dustmarrow::GameSequence);
}
