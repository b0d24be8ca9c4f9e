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

// A cowboy as a new one starts, with his board and cowboy names.
inline PlayerRecord Cowboy(const std::string& user_first, const std::string& user_last,
                           const std::string& cowboy_first = "",
                           const std::string& cowboy_last = "") {
  PlayerRecord r;
  r.LastOn = "12-20-1989";
  r.UserFirst = user_first;
  r.UserLast = user_last;
  r.CowboyFirst = cowboy_first.empty() ? user_first : cowboy_first;
  r.CowboyLast = cowboy_last.empty() ? user_last : cowboy_last;
  r.IndiansHired = 0;
  r.Gold = 100;
  r.Quickness = 1;
  r.GunName = "none";
  r.Strength = 45;
  r.GunStrength = 0;
  r.Bank = 50;
  return r;
}

// A freed record, as suicide leaves it.
inline PlayerRecord FreeSlot() {
  PlayerRecord r;
  r.LastOn = "12-20-1989";
  r.UserFirst = r.UserLast = r.CowboyFirst = r.CowboyLast = r.GunName = "@";
  return r;
}

class GameHarness : public VisitHarness {
 public:
  // Records written to the files before the visit starts.
  void AddPlayers(const std::vector<PlayerRecord>& records) {
    std::string bytes;
    for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
    dir.Write(kPlayerFile, dir.Read(kPlayerFile) + bytes);
  }
  void AddMail(const std::vector<MailRecord>& records) {
    std::string bytes;
    for (const MailRecord& r : records) bytes += EncodeMail(r);
    dir.Write(kMailFile, dir.Read(kMailFile) + bytes);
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
    if (visit && !visit->LocalMode) {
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
