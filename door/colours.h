// The colour numbers every screen sends its pieces in, named as the 16-colour text palette names
// them. A colour caller gets the sequence the visit's colour table holds for the number (set at
// start-up); a plain-text caller gets nothing for any of them. Black (0) and dark grey (8) have
// no sequence in that table, so they have no names here either.
#pragma once

namespace dustmarrow {

inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kBrightBlue = 9;
inline constexpr int kBrightGreen = 10;
inline constexpr int kBrightCyan = 11;
inline constexpr int kBrightRed = 12;
inline constexpr int kBrightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

}  // namespace dustmarrow
