// Who rides which cowboy. The player file keys a cowboy by the caller's board name cut to 15
// characters a half, so two board users whose names agree that far would share one cowboy. Where
// the board's drop file names its user beyond the name (his user number, a user key), the game
// keeps that key beside the records in `owners.dat` and tells the two apart.
//
// The file is ours, a short text file, one cowboy a line:
//
//   # Dustmarrow: who rides which cowboy
//   <UserFirst> TAB <UserLast> TAB <key> LF
//
// UserFirst and UserLast as the player file holds them, trimmed; the key as the drop file gave
// it. A byte below 32, 127, "%" and "#" are written as "%" and two upper-case hex digits, so no
// field ever holds a tab or a line end and no entry reads as a remark. Lines starting with "#"
// are remarks.
//
// Kept by the stored board name, not by the record number: the nightly packing renumbers the
// cowboys but never renames one, so it cannot hand a key to another cowboy. An entry counts only
// while a cowboy of that name is in the player file; one left behind by a cowboy who has gone
// (suicide, removal, the nightly run) is passed over and written over by the next enrolment of
// that name, and dropped whenever the file is written. The file is written whole and renamed into
// place, and read as hostile input: at most kOwnersLimit bytes, and a line whose names do not
// read is ignored. A line whose names read but whose key does not (an empty key field among them)
// keeps that cowboy from every caller with a key until the sysop writes the right key into it, or
// deletes the line for the next keyed caller of the name to take him.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dustmarrow {

inline constexpr std::string_view kOwnersFile = "owners.dat";
// Far more than the entries of a player file of 15 cowboys; what lies beyond is not read.
inline constexpr std::size_t kOwnersLimit = 64 * 1024;
// A key longer than this is no board's user number or key; the drop file reader gives none such.
inline constexpr std::size_t kLongestOwnerKey = 128;

struct CowboyOwner {
  std::string first;  // UserFirst, trimmed
  std::string last;   // UserLast, trimmed
  std::string key;    // empty: his line was damaged, and whose he is cannot be told
};

class CowboyOwners {
 public:
  // The entries of the file's bytes; whatever is not an entry is passed over.
  static CowboyOwners Parse(std::string_view bytes);
  std::string Encode() const;

  // The key of the cowboy with these board names (compared trimmed, case counting), or nullptr;
  // an empty key, which no caller's matches, when his line was damaged.
  const std::string* KeyOf(std::string_view first, std::string_view last) const;
  void Set(std::string_view first, std::string_view last, std::string_view key);
  // False when there was no entry for the name.
  bool Remove(std::string_view first, std::string_view last);
  // Drops every entry for which `rides` is false: the names of cowboys no longer in the file.
  void KeepOnly(const std::function<bool(const CowboyOwner&)>& rides);

  const std::vector<CowboyOwner>& Entries() const { return entries_; }

 private:
  std::vector<CowboyOwner> entries_;
};

// The owners file of a game directory; none when it does not exist. A link, a FIFO or anything
// else that is not a plain file is refused with FileError, as every game file is.
CowboyOwners ReadOwners(const std::filesystem::path& path);
// Written whole beside the old one and renamed into its place.
void WriteOwners(const std::filesystem::path& path, const CowboyOwners& owners);

}  // namespace dustmarrow
