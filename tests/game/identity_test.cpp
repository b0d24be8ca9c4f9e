// Board users told apart from door to record: the user number each drop file gives, carried into
// the visit, keeps two board users whose names the player file cuts alike off each other's cowboy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/owners.h"
#include "door/door_info.h"
#include "door/door_program.h"
#include "door/visit.h"
#include "game/logon.h"
#include "tests/support/fake_platform.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

std::vector<std::string> Door32(const std::string& user, const std::string& name) {
  return {"2", "7", "38400", "Mystic", user, name, "", "100", "58", "0", "3"};
}

std::vector<std::string> DoorSys(const std::string& user, const std::string& name) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "57600";
  lines[3] = "2";
  lines[9] = name;
  lines[18] = "45";
  lines[19] = "NG";
  lines[25] = user;
  return lines;
}

TEST(CallerKey, TheUserNumberOfEachDropFile) {
  std::vector<std::string> cut = DoorSys("23", "Wyatt Earp");
  cut.resize(20);
  const struct {
    const char* what;
    DropType type;
    std::vector<std::string> lines;
    // The expected caller_key. The empty string means that no usable number was given, which
    // differs from "0", a real user. The number is normalised first, so " 017 " and "17" give one
    // key.
    const char* key;
  } kCases[] = {
      {"DOOR32.SYS line 5", DropType::kDoor32, Door32("17", "Wyatt Earp"), "17"},
      {"written with blanks and a zero", DropType::kDoor32, Door32(" 017 ", "Wyatt Earp"), "17"},
      {"the board's first user", DropType::kDoor32, Door32("0", "Wyatt Earp"), "0"},
      {"no number", DropType::kDoor32, Door32("", "Wyatt Earp"), ""},
      {"not a number", DropType::kDoor32, Door32("x17", "Wyatt Earp"), ""},
      {"negative", DropType::kDoor32, Door32("-1", "Wyatt Earp"), ""},
      {"DOOR.SYS line 26", DropType::kDoorSys, DoorSys("23", "Wyatt Earp"), "23"},
      {"DOOR.SYS without it", DropType::kDoorSys, DoorSys("", "Wyatt Earp"), ""},
      {"a DOOR.SYS cut before line 26", DropType::kDoorSys, cut, ""},
  };
  for (const auto& c : kCases) {
    DoorOptions options;
    options.line = DoorOptions::Line::kStdio;
    const DoorInfoResult result = DoorInfoFromDropFile(
        c.type, c.lines, options, [](int) { return DescriptorKind::kTerminal; });
    // A missing or malformed number must not refuse the caller: even those cases have to yield an
    // info, with only the key left empty.
    ASSERT_TRUE(result.info) << c.what << ": " << result.refusal;
    EXPECT_EQ(result.info->caller_key, c.key) << c.what;
  }
}

// One whole door program run per visit, the caller on standard I/O.
class BoardVisits : public ::testing::Test {
 protected:
  struct Outcome {
    int status = 0;
    std::string caller;  // what the caller received
    std::int64_t record = 0;
  };

  // Writes the drop file, queues all the keys and then runs the program to its end. The platform
  // is new for each call, but the directory is not, so a player file left by one visit is what the
  // next one finds.
  Outcome Visit(const std::string& file, const std::vector<std::string>& lines,
                const std::string& keys) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    dir.Write(file, bytes);
    FakePlatform platform;
    platform.clock.Set({1989, 12, 21, 16, 34, 5});
    platform.CallerTypes(keys);
    Outcome outcome;
    DoorProgramEnvironment environment{
        [](const std::string&) {},
        [](const std::string&) {},
        dir.Path(),
        platform.clock,
        [](int fd) { return fd <= 2 ? DescriptorKind::kTerminal : DescriptorKind::kClosed; },
        [] { return false; },
        [&](const DoorStart&) -> Platform& { return platform; },
        [&](dustmarrow::Visit& v) {
          LogOn(v);
          // Reached only if LogOn returns; otherwise the record keeps its initial 0.
          outcome.record = v.CurrentRecord;
        },
    };
    outcome.status = DoorProgram({"--stdio", (dir / file).string()}, environment);
    outcome.caller = platform.line.sent;
    return outcome;
  }

  testing::TempDir dir;
};

TEST_F(BoardVisits, TheSecondBoardUserOfAStoredNameNeverReachesTheFirstsCowboy) {
  // Jim Smith takes record 1, so the first newcomer must be given record 2.
  dir.Write(kPlayerFile, testing::PlayerBytes({testing::Cowboy("Jim", "Smith")}));
  const Outcome first = Visit("DOOR32.SYS", Door32("17", "Christopherson-Smythe Junior"), "n\r");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.record, 2);
  // The file as the enrolment left it. Comparing against these bytes later shows that neither the
  // refused visit nor the returning one changed any record.
  const std::string enrolled = dir.Read(kPlayerFile);

  // The two first names share the 17 letters "Christopherson-Sm" and differ only after them, so
  // the user numbers 17 and 23 have to tell the riders apart.
  const Outcome second = Visit("DOOR32.SYS", Door32("23", "Christopherson-Smith Junior"), "\r");
  EXPECT_NE(second.caller.find("another rider in this town already goes by your name"),
            std::string::npos);
  EXPECT_EQ(second.record, 0);
  EXPECT_EQ(dir.Read(kPlayerFile), enrolled);

  // The same board user through the other drop file, a tab in his name as some boards write it.
  const Outcome again = Visit("DOOR.SYS", DoorSys("17", "Christopherson-Smythe\tJunior"), "");
  // No keys were queued: user 17 gets record 2 back without answering anything.
  EXPECT_EQ(again.record, 2);
  EXPECT_EQ(dir.Read(kPlayerFile), enrolled);
}

}  // namespace
}  // namespace dustmarrow
