// Names on their way into a board's display files: no character a board reads as a code of its
// own survives, and everything else stays as it was, one byte for one.
#include "common/board_codes.h"

#include <gtest/gtest.h>

namespace dustmarrow {
namespace {

TEST(NeutraliseBoardCodes, EveryBoardsCodeLeadIsReplacedByALookAlike) {
  struct {
    const char* what;
    std::string name;
    std::string shown;
  } const kCases[] = {
      {"Synchronet's program code", "@EXEC:SHELL@",
       "\xA6"
       "EXEC:SHELL\xA6"},
      {"PCBoard's colour code", "@X1FRed", "\xA6X1FRed"},
      {"pipe colour and MCI codes", "|07Bob|UH",
       "\xB3"
       "07Bob\xB3UH"},
      {"a %-MCI code", "%UN the Kid", "\xF6UN the Kid"},
      {"WWIV's heart code",
       "\x03"
       "4Hearts",
       " 4Hearts"},
      {"Synchronet's Ctrl-A code",
       "\x01"
       "hBold",
       " hBold"},
      {"an escape sequence", "\x1b[2JClear", " [2JClear"},
      {"DEL", "Rub\x7fout", "Rub out"},
      {"a plain name and code page 437 letters", "Jos\x82 O'Neil-Smith 2",
       "Jos\x82 O'Neil-Smith 2"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(NeutraliseBoardCodes(c.name), c.shown) << c.what;
  }
}

TEST(NeutraliseBoardCodes, NoByteOfAnyKindLeadsACode) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string shown = NeutraliseBoardCodes(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(shown.size(), 1u);
    const auto out = static_cast<unsigned char>(shown[0]);
    EXPECT_FALSE(out < 32 || out == 127 || out == '@' || out == '|' || out == '%') << byte;
  }
}

}  // namespace
}  // namespace dustmarrow
