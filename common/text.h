// Text helpers for the game's 8-bit (code page 437) strings: trimming, fixed-width fields, the
// one-letter answers. Only the blank (character 32) counts as white space, and only a-z change
// case, so every other byte passes through untouched.
#pragma once

#include <string>
#include <string_view>

namespace dustmarrow {

std::string_view TrimRight(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view Trim(std::string_view text);

// The text left-aligned in a field of `width` bytes: padded with blanks, or cut to the width.
std::string PadCut(std::string_view text, std::size_t width);

// Padded with blanks on the right to at least `width`; longer text is kept whole.
std::string PadRight(std::string_view text, std::size_t width);

std::string Upper(std::string_view text);

// A one-letter answer: the last character of the line, upper-cased; empty for an empty line.
std::string LastCharUpper(std::string_view line);

// Two name fields shown together: each without trailing blanks, joined by one blank.
std::string JoinNames(std::string_view first, std::string_view last);

}  // namespace dustmarrow
