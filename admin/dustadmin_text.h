// The game's 8-bit code page 437 text on its way to the sysop's UTF-8 terminal, to a script's JSON
// and to a score file, and the sysop's UTF-8 on its way into a record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow::admin {

// For a UTF-8 terminal: bytes 128 to 255 as the characters code page 437 gives them; a control
// byte (0 to 31, 127), which only damage or a foreign tool puts into a name, as \xNN, so that the
// sysop sees it and his terminal does not obey it.
std::string ShownText(std::string_view cp437);

// The same with control bytes kept as they are, for a JSON library to escape.
std::string Utf8Text(std::string_view cp437);

// UTF-8 typed by the sysop as code page 437 bytes; nothing when it is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> Cp437Text(std::string_view utf8);

// True when the text holds a control byte: something the door never writes into a name.
bool HasControlByte(std::string_view cp437);

}  // namespace dustmarrow::admin
