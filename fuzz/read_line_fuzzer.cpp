// ReadLine, the door's one way of reading what is typed, fed any bytes on the fake machine: from
// the caller's line in a remote visit, or from the sysop's keyboard (through its key decoder,
// trapped keys and all) in a local game, as the first byte's lowest bit chooses.
//
// Beyond not crashing: every answer is at most 255 characters, holds no control character and
// no ";" (stacked answers are split off), and once the bytes are used up the visit ends through
// one of its exits, never through the error trap. That is the inactivity limit at the latest,
// but for a sysop who opened his credits box (F2) and never pressed Enter: that box waits for him
// alone, as it always has, so the board's stop (SIGTERM) ends it an hour later.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/visit.h"
#include "fuzz/require.h"
#include "tests/support/visit_harness.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  if (size == 0) return 0;
  const bool local = (data[0] & 1) != 0;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);

  testing::VisitHarness h;
  testing::DropFile drop;
  drop.graphics = "MONO";
  Require(h.Start(local ? "LOCAL" : h.WriteDoorFiles(drop)), "the visit starts");
  if (local) {
    h.platform.terminal.Type(typed);
  } else {
    h.platform.CallerTypes(typed);
  }
  h.platform.After(3600, [&h] { h.platform.terminate = true; });

  // Each answer takes at least one byte or ends the visit; more than that is a loop.
  const std::size_t most = typed.size() + 2;
  std::size_t answers = 0;
  const bool went_on = h.Play([&](Visit& v) {
    while (answers++ <= most) {
      v.ReadLine();
      const std::string& answer = v.InputText;
      Require(answer.size() <= 255, "an answer is at most 255 characters");
      for (const char c : answer) {
        Require(static_cast<unsigned char>(c) >= 32, "an answer holds no control character");
        Require(c != ';', "stacked answers are split off");
      }
    }
  });
  Require(!went_on, "the visit ends once the bytes are used up");
  Require(!h.dir.Exists("dustm.err"), "typing never ends in the error trap");
  return 0;
}
