// The caller's typing without the escape sequences his terminal sends for cursor and function
// keys. Every client of today sends ESC [ A for the up arrow; the door has no use for those keys,
// and without this their tail ("[A") would land in the typed line. A lone ESC, and ESC before any
// other character, are left to ReadLine as ever (it ignores the ESC and takes the character).
#pragma once

#include <optional>

#include "common/escape_tokens.h"

namespace dustmarrow {

class CallerKeys {
 public:
  // The byte to take as typed, or nothing while it belongs to an escape sequence. A sequence is a
  // control sequence (ESC [, parameters, a final byte), a single shift (ESC O, parameters, a
  // final byte) or a Linux console function key (ESC [ [ and one byte); it is dropped whole
  // whatever its length. A byte that cannot be part of it (Enter, a control character, a byte
  // above 126) ends it and is taken as typed, so that no sequence cut short can swallow the
  // caller's Enter. There is no timeout: a caller's line brings a key's sequence at once, and a
  // lone ESC is dropped either way.
  std::optional<unsigned char> Add(unsigned char byte);

 private:
  EscapeTokenizer tokens_;
};

}  // namespace dustmarrow
