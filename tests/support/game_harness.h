// Scripted visits of the game: a player file and a mail file set up record by record, a cowboy
// logged on, keys typed, a screen run, and the files read back for checking byte by byte.
#pragma once

#include <string>
#include <vector>

#include "common/mail.h"
#include "common/player.h"
#include "tests/support/record_bytes.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow::testing {

class GameHarness : public VisitHarness {
 public:
  // Records written to the files before the visit starts.
  void AddPlayers(const std::vector<PlayerRecord>& records) {
    dir.Write(kPlayerFile, dir.Read(kPlayerFile) + PlayerBytes(records));
  }
  void AddMail(const std::vector<MailRecord>& records) {
    dir.Write(kMailFile, dir.Read(kMailFile) + MailBytes(records));
  }

  // Starts a visit (a local game unless a drop file is given) and logs on record n without the
  // log-on screens, as the menu would find him.
  bool StartAs(std::int64_t n, const std::string& command_line = "LOCAL") {
    if (!Start(command_line)) return false;
    // Joined to the game and marked on line as the log-on would, so that every screen runs with
    // the locks a real visit holds.
    if (!Play([&](Visit& v) { v.EnterTown(); })) return false;
    if (!visit->ClaimCowboy(n)) return false;
    visit->LoadCurrent(visit->Players->ReadPlayer(n), n);
    visit->RobAllowance = 1;
    visit->ExpertMode = false;
    ClearCaller();
    platform.terminal.output.clear();
    return true;
  }

  // What the player needs to type; a local game reads the keyboard, a remote one the line.
  void Type(const std::string& keys) {
    if (visit && !visit->Setup().LocalMode) {
      platform.CallerTypes(keys);
    } else {
      platform.terminal.Type(keys);
    }
  }

  // The files as they stand now.
  std::vector<PlayerRecord> Players() const { return PlayersIn(dir.Read(kPlayerFile)); }
  std::vector<MailRecord> Letters() const { return LettersIn(dir.Read(kMailFile)); }

  // What the sysop's screen showed as plain text (the local copy of a local game's output).
  std::string LocalText() const { return WithoutEscapes(platform.terminal.output); }
};

// Logs record n on as a remote caller; "MONO" gives bytes without escape sequences, "COLOR" with.
inline bool StartRemote(GameHarness& h, std::int64_t n, const std::string& graphics = "MONO") {
  DropFile drop;
  drop.graphics = graphics;
  return h.StartAs(n, h.WriteDoorFiles(drop));
}

}  // namespace dustmarrow::testing
