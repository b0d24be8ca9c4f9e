// A league of three towns in one temporary directory: Tombstone (1:100/1, the coordinator),
// Deadwood (1:100/2) and Yuma (1:100/3), each a game directory joined with dustleague run
// in-process, and a mailer played by the fixture: it carries every file attached in a town's
// outbound to the inbound of the town the attach list is for, and deletes it, as binkd does for
// a "^" line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/league_files.h"
#include "common/mail.h"
#include "common/player.h"
#include "common/text.h"
#include "league/address.h"
#include "league/commands.h"
#include "league/packet.h"
#include "league/town.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline PlayerRecord Cowboy(std::string user, std::string first, std::string last, int quickness,
                           int strength, int gold = 100, int bank = 50) {
  PlayerRecord r;
  r.LastOn = "01-01-2027";
  r.UserFirst = user;
  r.UserLast = "Caller";
  r.CowboyFirst = std::move(first);
  r.CowboyLast = std::move(last);
  r.Gold = gold;
  r.Quickness = quickness;
  r.GunName = "Colt";
  r.Strength = strength;
  r.GunStrength = 5;
  r.Bank = bank;
  return r;
}

struct Town {
  std::string address;
  std::string name;
  std::filesystem::path dir, inbound, outbound;
};

class LeagueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"Tombstone", "Deadwood", "Yuma"};
    for (int i = 0; i < 3; ++i) {
      Town t{"1:100/" + std::to_string(i + 1), names[i], root_ / names[i], root_ / names[i] / "in",
             root_ / names[i] / "out"};
      std::filesystem::create_directories(t.inbound);
      std::filesystem::create_directories(t.outbound);
      towns_.push_back(t);
    }
    ASSERT_EQ(Run(0, {"init", "--league", "Frontier", "--address", "1:100/1", "--town", "Tombstone",
                      "--board", "Dry Gulch BBS"}),
              0)
        << err_;
    const std::string hub_key = Key(0);
    for (int i = 1; i < 3; ++i) {
      std::vector<std::string> init = {"init",          "--league",        "Frontier",
                                       "--address",     towns_[i].address, "--town",
                                       towns_[i].name,  "--board",         towns_[i].name + " BBS",
                                       "--coordinator", "1:100/1",         "--coordinator-key",
                                       hub_key};
      if (all_to_all_) init.push_back("--all-to-all");
      ASSERT_EQ(Run(i, init), 0) << err_;
      ASSERT_EQ(Run(0, {"nodes", "add", towns_[i].address, "--town", towns_[i].name, "--board",
                        towns_[i].name + " BBS", "--key", Key(i)}),
                0)
          << err_;
    }
    // The coordinator sends the node list at once, as a sysop does after adding towns.
    ASSERT_EQ(Export(0), 0) << err_;
    Carry();
    ASSERT_EQ(Import(1), 0) << err_;
    ASSERT_EQ(Import(2), 0) << err_;
  }

  int Run(int town, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-d", towns_[town].dir.string(), "--wait", "0"});
    std::ostringstream out, err;
    const int status = league::RunLeague(arguments, out, err, clock_);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  std::string Key(int town) {
    Run(town, {"key"});
    return out_.substr(0, 64);
  }

  void Players(int town, const std::vector<PlayerRecord>& records) {
    std::string bytes;
    for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
    WriteFile(towns_[town].dir / "player.dat", bytes);
  }

  int Export(int town) {
    return Run(town, {"export", "--outbound", towns_[town].outbound.string()});
  }
  int Import(int town) { return Run(town, {"import", "--inbound", towns_[town].inbound.string()}); }

  // The mailer: every attach list of every outbound, carried and emptied.
  void Carry() {
    for (const Town& from : towns_) {
      for (const auto& entry : std::filesystem::directory_iterator(from.outbound)) {
        if (entry.path().extension() != ".flo") continue;
        const Town& to = TownOfList(entry.path().filename().string());
        std::istringstream lines(ReadFile(entry.path()));
        std::string line;
        while (std::getline(lines, line)) {
          ASSERT_EQ(line[0], '^');
          const std::filesystem::path file = line.substr(1);
          std::filesystem::copy_file(file, to.inbound / file.filename(),
                                     std::filesystem::copy_options::overwrite_existing);
          std::filesystem::remove(file);
        }
        std::filesystem::remove(entry.path());
      }
    }
  }

  // One night: the towns export, the mailer runs, the coordinator imports (passing on) and
  // exports, the mailer runs, the towns import.
  void Night() {
    for (int i = 1; i < 3; ++i) ASSERT_EQ(Export(i), 0) << err_;
    Carry();
    ASSERT_EQ(Import(0), 0) << out_ << err_;
    ASSERT_EQ(Export(0), 0) << err_;
    Carry();
    ASSERT_EQ(Import(1), 0) << out_ << err_;
    ASSERT_EQ(Import(2), 0) << out_ << err_;
  }

  const Town& TownOfList(const std::string& name) {
    for (const Town& t : towns_) {
      const auto a = *league::ParseAddress(t.address);
      if (league::AttachListPath("", a.zone, a).filename() == name) return t;
    }
    ADD_FAILURE() << "no town for " << name;
    return towns_[0];
  }

  std::vector<MailRecord> Mail(int town) {
    const std::string bytes = ReadFile(towns_[town].dir / "mess.dat");
    std::vector<MailRecord> mail;
    for (std::size_t at = 0; at + kMailRecordLength <= bytes.size(); at += kMailRecordLength) {
      mail.push_back(DecodeMail(std::string_view(bytes).substr(at, kMailRecordLength)));
    }
    return mail;
  }

  std::string SecretKey(int town) { return league::ReadSecretKey(towns_[town].dir); }

  bool all_to_all_ = false;  // set by a fixture's constructor, before SetUp
  TempDir temp_;
  std::filesystem::path root_ = temp_.Path();
  std::vector<Town> towns_;
  FakeClock clock_{{2027, 1, 2, 4, 15, 0}};
  std::string out_, err_;
};

}  // namespace dustmarrow::testing
