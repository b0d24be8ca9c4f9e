// Plays a visit in-process on the fake machine: a game directory of its own, the door files of a
// remote caller written on request, keys in, both screens' bytes out, time advanced by hand.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_program.h"
#include "door/visit.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow::testing {

// The lines of a drop file; unset lines are written empty.
struct DropFile {
  std::string caller = "John Smith";
  std::string speed_code = "0";
  std::string minutes = "60";
  std::string graphics = "COLOR";
  std::string word_length = "8";
  std::string local;  // line 28
  std::string port = "COM1";
};

class VisitHarness {
 public:
  VisitHarness() { platform.clock.Set({1989, 12, 21, 16, 34, 5}); }

  // Writes the door-information file (five lines) and the drop file it names; returns the
  // door-information file's path, the command line of a remote visit.
  std::string WriteDoorFiles(const DropFile& drop = {}, const std::string& bbs_name = "Boothollow",
                             const std::string& speed_line = "NO") {
    std::vector<std::string> lines(35);
    lines[0] = drop.caller;
    lines[1] = drop.speed_code;
    lines[4] = drop.minutes;
    lines[5] = drop.graphics;
    lines[26] = drop.word_length;
    lines[27] = drop.local;
    lines[28] = drop.port;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string drop_path = (dir / "DROP.DAT").string();
    dir.Write("DROP.DAT", text);
    dir.Write("door.inf",
              bbs_name + "\r\nline 2\r\nline 3\r\n" + drop_path + "\r\n" + speed_line + "\r\n");
    return (dir / "door.inf").string();
  }

  // Creates the visit and runs start-up from the board's single argument of old (nothing, LOCAL
  // or our own door files); false when the visit ended during start-up.
  bool Start(const std::string& command_line) { return Start(OwnStart(command_line)); }
  // The same from a start prepared by hand (a board's values that no door file of ours gives).
  bool Start(DoorStart start) {
    start.options.charset = charset;
    visit = std::make_unique<Visit>(platform, dir.Path());
    return Play([&](Visit& v) { started = v.StartUp(start); }) && started;
  }

  // Runs `steps` on the visit as the door runs them (run-time failures end in the error trap);
  // false, with `status` set, when the visit ended inside them.
  bool Play(const std::function<void(Visit&)>& steps) {
    try {
      visit->Trapped([&] { steps(*visit); });
      return true;
    } catch (const VisitOver& over) {
      status = over.status;
      return false;
    }
  }

  // Cowboy 1, John Smith with 100 gold, written to the player file and logged on; his working
  // copy then holds 250, a gain of this visit that only a save puts in the file, so that every
  // way out shows whether it saved him.
  void LogOnWithUnsavedGold() {
    PlayerRecord record;
    record.LastOn = "01-01-1980";
    record.UserFirst = "John";
    record.UserLast = "Smith";
    record.Gold = 100;
    visit->Players->WritePlayer(1, record);
    visit->LoadCurrent(record, 1);
    visit->CurrentPlayer.Gold = 250;
  }

  // Everything the caller received, and the same with the escape sequences taken out.
  const std::string& Caller() const { return platform.line.sent; }
  std::string CallerText() const { return WithoutEscapes(platform.line.sent); }
  void ClearCaller() { platform.line.sent.clear(); }
  // Whether some row of the sysop's local screen holds `text`.
  bool LocalShows(std::string_view text) const {
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      if (visit->Local.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static std::string WithoutEscapes(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
        continue;
      }
      text += bytes[i];
    }
    return text;
  }

  TempDir dir;
  FakePlatform platform;
  std::unique_ptr<Visit> visit;
  Charset charset = Charset::kCp437;  // the --charset the visit is started with
  std::optional<int> status;
  bool started = false;
};

}  // namespace dustmarrow::testing

namespace dustmarrow {

// Runs a whole visit as the door program does, from the board's single argument of old: the
// banner, LOCAL or our own door files, read now.
inline int RunDoor(Platform& platform, std::string_view command_line,
                   const std::filesystem::path& game_directory,
                   const std::function<void(Visit&)>& game_sequence) {
  return RunDoor(platform, OwnStart(command_line), game_directory, game_sequence);
}

}  // namespace dustmarrow
