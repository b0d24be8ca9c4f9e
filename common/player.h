// The player file `player.dat`: one 142-byte PlayerRecord per cowboy, the record number being the
// cowboy's number in the game. No header, no index: every search scans from record 1 upward.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "common/numbers.h"
#include "common/record_file.h"

namespace dustmarrow {

inline constexpr std::string_view kPlayerFile = "player.dat";
inline constexpr std::size_t kPlayerRecordLength = 142;
inline constexpr std::int64_t MaxPlayers = 15;
// The one-character text that marks a freed record in the player file and in the mail file.
inline constexpr std::string_view FreeMark = "@";

// One cowboy as stored. Text fields hold the stored bytes, trailing blanks included; they are
// padded or cut to their width when encoded.
struct PlayerRecord {
  std::string LastOn;             // offset 0, 10 bytes, mm-dd-yyyy
  std::string UserFirst;          // 10, 15: the caller's first name on the board
  std::string UserLast;           // 25, 15
  std::string CowboyFirst;        // 40, 25
  std::string CowboyLast;         // 65, 25
  std::int16_t IndiansHired = 0;  // 90
  std::int32_t Gold = 0;          // 92
  std::int32_t Quickness = 0;     // 96
  std::string GunName;            // 100, 30
  std::int32_t Strength = 0;      // 130
  std::int32_t GunStrength = 0;   // 134
  std::int32_t Bank = 0;          // 138
};

std::string EncodePlayer(const PlayerRecord& record);
// Decodes 142 bytes; a shorter input reads as if padded with zero bytes.
PlayerRecord DecodePlayer(std::string_view bytes);

// A free slot: UserFirst and UserLast both read "@" after trimming.
bool IsFreeSlot(const PlayerRecord& record);
// A cowboy for the list, Other Cowboy Info and the bribe: neither UserFirst nor UserLast reads "@".
bool IsCowboy(const PlayerRecord& record);

// A cowboy as a program works on him: the numbers as single-precision reals. `CurrentPlayer` and
// `Opponent` are working copies; `CurrentPlayer` ignores `LastOn`.
struct WorkingPlayer {
  std::string LastOn;
  std::string UserFirst;
  std::string UserLast;
  std::string CowboyFirst;
  std::string CowboyLast;
  Real IndiansHired = 0;
  Real Gold = 0;
  Real Quickness = 0;
  std::string GunName;
  Real Strength = 0;
  Real GunStrength = 0;
  Real Bank = 0;
};

// Every integer converted to a real (exact up to 16,777,216), text as stored.
WorkingPlayer ToWorking(const PlayerRecord& record);
// Turns a cowboy into a free slot, as ending his own game does: "@" in the four name fields and
// the gun's name, 0 in every number but IndiansHired, which keeps an order placed against him so
// that the night still carries it out on the record.
void MakeFreeSlot(WorkingPlayer& player);

// Every real rounded half to even into its field, held at the field's limits; `LastOn` as given.
PlayerRecord ToRecord(const WorkingPlayer& player, std::string_view last_on);

// The player file held open for a whole run of either program.
class PlayerFile {
 public:
  explicit PlayerFile(const std::filesystem::path& path) : file_(path, kPlayerRecordLength) {}
  // The player file opened already, as the caller chose to open it.
  explicit PlayerFile(RecordFile file) : file_(std::move(file)) {}

  std::int64_t PlayerCount() const { return file_.Count(); }
  PlayerRecord ReadPlayer(std::int64_t n) const { return DecodePlayer(file_.Read(n)); }
  void WritePlayer(std::int64_t n, const PlayerRecord& record) {
    file_.Write(n, EncodePlayer(record));
  }

  RecordFile& File() { return file_; }

 private:
  RecordFile file_;
};

}  // namespace dustmarrow
