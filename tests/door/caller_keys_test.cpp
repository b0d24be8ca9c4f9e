#include "door/caller_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace dustmarrow {
namespace {

std::string Typed(const std::string& bytes) {
  CallerKeys keys;
  std::string typed;
  for (const char c : bytes) {
    if (const auto byte = keys.Add(static_cast<unsigned char>(c)))
      typed += static_cast<char>(*byte);
  }
  return typed;
}

// What reaches ReadLine of the caller's bytes: his keys' sequences never, whatever their form or
// length; a byte that breaks one off always, so that Enter is never lost.
TEST(CallerKeys, SequencesGoWholeAndWhatBreaksThemIsTyped) {
  struct {
    const char* name;
    std::string bytes;
    std::string typed;
  } const kCases[] = {
      {"cursor keys and letters", "a\x1b[Ab\x1bOBc\x1b[[Ed", "abcd"},
      {"modifiers", "\x1b[1;5C\x1bO2Qx", "x"},
      {"ESC before a key", "\x1bq\x1b\r", "q\r"},
      {"ESC twice", "\x1b\x1bq", "q"},
      {"Enter in a control sequence", "\x1b[12\r", "\r"},
      {"Enter in a single shift", "\x1bO\r", "\r"},
      {"8-bit text in a console key", "\x1b[[\x82", "\x82"},
      {"an ESC breaks off the one before", "\x1b[1\x1b[Ay", "y"},
      {"over-long", "\x1b[" + std::string(5000, '1') + "~z", "z"},
      {"over-long, broken by Enter", "\x1b[" + std::string(5000, '1') + "\r", "\r"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Typed(c.bytes), c.typed) << c.name;
  }
}

}  // namespace
}  // namespace dustmarrow
