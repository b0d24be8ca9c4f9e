// Records for tests: cowboys as the game starts them, and the player file's and the mail file's
// bytes written from records and read back as records, to set up a town and check what a door or
// a night left in it. A partial record at the end is not read, as the programs do not.
#pragma once

#include <string>
#include <vector>

#include "common/mail.h"
#include "common/player.h"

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

inline std::string PlayerBytes(const std::vector<PlayerRecord>& records) {
  std::string bytes;
  for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
  return bytes;
}

inline std::string MailBytes(const std::vector<MailRecord>& records) {
  std::string bytes;
  for (const MailRecord& r : records) bytes += EncodeMail(r);
  return bytes;
}

inline std::vector<PlayerRecord> PlayersIn(const std::string& bytes) {
  std::vector<PlayerRecord> records;
  for (std::size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength) {
    records.push_back(DecodePlayer(bytes.substr(at, kPlayerRecordLength)));
  }
  return records;
}

inline std::vector<MailRecord> LettersIn(const std::string& bytes) {
  std::vector<MailRecord> records;
  for (std::size_t at = 0; at + kMailRecordLength <= bytes.size(); at += kMailRecordLength) {
    records.push_back(DecodeMail(bytes.substr(at, kMailRecordLength)));
  }
  return records;
}

}  // namespace dustmarrow::testing
