// The door program: the Linux machine, one visit, the game.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "door/visit.h"
#include "game/sequence.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  // The character set of a remote caller's terminal, ahead of the board's argument:
  // --charset cp437|utf8|auto or --charset=... Refused before anything else happens, so that the
  // terminal is left as it was.
  int first = 1;
  dustmarrow::Charset charset = dustmarrow::Charset::kCp437;
  if (argc > 1) {
    const std::string_view option = argv[1];
    std::optional<std::string_view> value;
    if (option == "--charset") {
      value = argc > 2 ? std::string_view(argv[2]) : std::string_view();
      first = argc > 2 ? 3 : 2;
    } else if (option.starts_with("--charset=")) {
      value = option.substr(std::string_view("--charset=").size());
      first = 2;
    }
    if (value) {
      const std::optional<dustmarrow::Charset> named = dustmarrow::CharsetNamed(*value);
      if (!named) {
        std::fputs("dustmarrow: --charset takes cp437, utf8 or auto\n", stderr);
        return 2;
      }
      charset = *named;
    }
  }
  // The board passes one argument, taken as a whole: a path with blanks may come in pieces.
  std::string command_line;
  for (int i = first; i < argc; ++i) {
    if (i > first) command_line += ' ';
    command_line += argv[i];
  }
  const auto platform = dustmarrow::MakeLinuxPlatform();
  return dustmarrow::RunDoor(*platform, command_line, ".", dustmarrow::GameSequence, charset);
}
