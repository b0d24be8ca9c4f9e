// Records, directories and nights for the tests of the nightly run.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/mail.h"
#include "common/player.h"
#include "common/random.h"
#include "maint/console.h"
#include "maint/run.h"
#include "tests/support/fake_clock.h"
#include "tests/support/padded.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow::testing {

// A cowboy as the door enrols him, known by the same names on the board and in the game.
inline PlayerRecord Cowboy(std::string_view first, std::string_view last,
                           std::string_view last_on) {
  PlayerRecord r;
  r.LastOn = std::string(last_on);
  r.UserFirst = r.CowboyFirst = std::string(first);
  r.UserLast = r.CowboyLast = std::string(last);
  r.Gold = 100;
  r.Quickness = 1;
  r.GunName = "none";
  r.Strength = 45;
  r.Bank = 50;
  return r;
}

// A record after suicide: the free mark in the four names and the gun, the date of the save.
inline PlayerRecord FreeSlot(std::string_view last_on) {
  PlayerRecord r = Cowboy("@", "@", last_on);
  r.GunName = "@";
  return r;
}

inline MailRecord Letter(std::string_view from, std::string_view to_first, std::string_view to_last,
                         std::string_view sent_on, std::string_view text = "Howdy, partner.") {
  MailRecord m;
  m.SentOn = std::string(sent_on);
  m.FromFirst = std::string(from);
  m.FromLast = "Smith";
  m.ToUserFirst = m.ToCowboyFirst = std::string(to_first);
  m.ToUserLast = m.ToCowboyLast = std::string(to_last);
  m.Line1 = std::string(text);
  return m;
}

inline std::string Records(std::initializer_list<PlayerRecord> records) {
  std::string bytes;
  for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
  return bytes;
}

inline std::string Records(std::initializer_list<MailRecord> records) {
  std::string bytes;
  for (const MailRecord& r : records) bytes += EncodeMail(r);
  return bytes;
}

// A whole night run in-process on a directory of its own, with plain output captured.
struct Night {
  explicit Night(const CivilTime& today) : clock(today) {}

  void Run(RandomSource& random) {
    maint::Console console(out, false);
    maint::RunMaintenance(dir.Path(), clock, random, console);
  }
  void Run() {
    BasicRandom random;
    Run(random);
  }

  TempDir dir;
  FakeClock clock;
  std::ostringstream out;
};

// The lines a night always prints, and where the stages' own lines go between them.
inline std::string NightOutput(std::string_view attacks, std::string_view deletions) {
  return std::string("\n\n                   Dustmarrow Maint Program\n\n") + std::string(attacks) +
         "                     Packing Message Database\n\n"
         "                     Checking for old Messages\n\n"
         "                       Packing Player Database\n\n"
         "          Checking for players who haven't logged on in 14 days\n\n" +
         std::string(deletions) + "                Dustmarrow maintenance now complete......\n\n";
}

}  // namespace dustmarrow::testing
