// Game directories for the tests of dustadmin, written byte by byte at the offsets of the records
// (not through the record code under test), and the tool run in-process on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/game_lock.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "admin/dustadmin.h"

namespace dustmarrow::testing {

inline void PutText(std::string& record, std::size_t offset, std::size_t width,
                    std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = i < text.size() ? text[i] : ' ';
}

inline void PutLittle(std::string& record, std::size_t offset, std::size_t width,
                      std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

inline std::int64_t GetLittle(std::string_view record, std::size_t offset, std::size_t width) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) {
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  }
  const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
  return static_cast<std::int64_t>((bits ^ sign) - sign);
}

// One 142-byte player record.
struct CowboyBytes {
  std::string last_on = "12-20-2026";
  std::string user_first = "Jesse";
  std::string user_last = "Calloway";
  std::string cowboy_first = "Kid";
  std::string cowboy_last = "Calloway";
  std::int64_t indians = 0;
  std::int64_t gold = 100;
  std::int64_t quickness = 1;
  std::string gun = "none";
  std::int64_t strength = 45;
  std::int64_t gun_strength = 0;
  std::int64_t bank = 50;

  std::string Bytes() const {
    std::string r(142, ' ');
    PutText(r, 0, 10, last_on);
    PutText(r, 10, 15, user_first);
    PutText(r, 25, 15, user_last);
    PutText(r, 40, 25, cowboy_first);
    PutText(r, 65, 25, cowboy_last);
    PutLittle(r, 90, 2, indians);
    PutLittle(r, 92, 4, gold);
    PutLittle(r, 96, 4, quickness);
    PutText(r, 100, 30, gun);
    PutLittle(r, 130, 4, strength);
    PutLittle(r, 134, 4, gun_strength);
    PutLittle(r, 138, 4, bank);
    return r;
  }
};

inline CowboyBytes Cowboy(std::string first, std::string last) {
  CowboyBytes c;
  c.user_first = c.cowboy_first = std::move(first);
  c.user_last = c.cowboy_last = std::move(last);
  return c;
}

// A record freed by a suicide: the free mark in the names and the gun, numbers 0.
inline CowboyBytes FreeSlot() {
  CowboyBytes c = Cowboy("@", "@");
  c.gun = "@";
  c.gold = c.quickness = c.strength = c.bank = 0;
  return c;
}

// One 540-byte mail record.
struct LetterBytes {
  std::string sent_on = "12-22-2026";
  std::string from_first = "Doc";
  std::string from_last = "Holliday";
  std::string to_user_first = "Jesse";
  std::string to_user_last = "Calloway";
  std::string to_cowboy_first = "Kid";
  std::string to_cowboy_last = "Calloway";
  std::string lines[5] = {"Meet me at noon.", "", "", "", ""};

  std::string Bytes() const {
    std::string r(540, ' ');
    PutText(r, 0, 10, sent_on);
    PutText(r, 10, 25, from_first);
    PutText(r, 35, 25, from_last);
    PutText(r, 60, 15, to_user_first);
    PutText(r, 75, 15, to_user_last);
    PutText(r, 90, 25, to_cowboy_first);
    PutText(r, 115, 25, to_cowboy_last);
    for (std::size_t i = 0; i < 5; ++i) PutText(r, 140 + 80 * i, 80, lines[i]);
    return r;
  }
};

// A letter delivered: the free mark in all twelve fields.
inline LetterBytes FreeLetter() {
  LetterBytes l;
  l.sent_on = l.from_first = l.from_last = l.to_user_first = l.to_user_last = "@";
  l.to_cowboy_first = l.to_cowboy_last = "@";
  for (std::string& line : l.lines) line = "@";
  return l;
}

template <typename Record>
std::string Join(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += r.Bytes();
  return bytes;
}

struct AdminResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Every file under a directory with its bytes: a refused command must leave this as it was. The
// game's lock file is not among them: it holds no data, and taking the lock creates it.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string name = entry.path().lexically_relative(directory).string();
    if (name == kLockFile) continue;
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      files[name] = "(directory)";
    }
  }
  return files;
}

// A game directory and the tool run in it on a clock that stands at 24 December 2026, 20:30.
class GameDir {
 public:
  GameDir() : clock_({2026, 12, 24, 20, 30, 5}) {}

  const TempDir& Dir() const { return dir_; }
  std::filesystem::path Path() const { return dir_.Path(); }
  void Write(std::string_view name, std::string_view bytes) const { dir_.Write(name, bytes); }
  std::string Read(std::string_view name) const { return dir_.Read(name); }
  bool Exists(std::string_view name) const { return dir_.Exists(name); }
  // The clock the tool runs on: its waits sleep on it.
  FakeClock& Clock() { return clock_; }

  AdminResult Run(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), {"-d", dir_.Path().string()});
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input);
    AdminResult result;
    result.status = admin::RunAdmin(arguments, out, err, in, clock_);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

 private:
  TempDir dir_;
  FakeClock clock_;
};

}  // namespace dustmarrow::testing
