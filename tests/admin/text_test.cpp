// The game's code page 437 and the sysop's UTF-8: every byte a name may hold comes back as it was
// after a trip to the terminal and back, and control bytes never reach the terminal raw.
#include <gtest/gtest.h>

#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

TEST(AdminText, EveryPrintableByteGoesToUtf8AndBack) {
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    SCOPED_TRACE(byte);
    const std::string cp437(1, static_cast<char>(byte));
    const std::string shown = ShownText(cp437);
    EXPECT_EQ(shown, Utf8Text(cp437));
    EXPECT_EQ(Cp437Text(shown), cp437);
  }
}

TEST(AdminText, KnownCharactersAndControlBytes) {
  const struct {
    std::string cp437;
    std::string shown;
  } kCases[] = {
      {"Ni\xa4o", "Niño"},
      {"\xab", "½"},
      {"\xc9\xcd\xbb", "╔═╗"},
      {"a\x01"
       "b",
       "a\\x01b"},
      {std::string("\0", 1), "\\x00"},
      {"\x1b[2J", "\\x1B[2J"},
      {"\x7f", "\\x7F"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownText(c.cp437), c.shown);
  }
  EXPECT_EQ(Cp437Text("☃"), std::nullopt);
  EXPECT_EQ(Cp437Text("\xc3"), std::nullopt);  // half a UTF-8 character
}

}  // namespace
}  // namespace dustmarrow::admin
