// Log-on and enrolment: the caller the board sent becomes a loaded cowboy, found again by his
// board name or enrolled anew, with or without an alias. The player limit is enforced here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/visit.h"

namespace dustmarrow {

// The caller's key: the board name split at its first blank, each part cut to 15 characters.
struct CallerKey {
  std::string first;
  std::string last;
};
CallerKey SplitCallerName(std::string_view caller_name);

struct SearchOutcome {
  enum class Kind { kFound, kFreeSlot, kNone };
  Kind kind = Kind::kNone;
  std::int64_t number = 0;  // the caller's record, or the first free slot
};
// The lowest-numbered record whose board names equal the key exactly (case counts); else the
// first free slot; else none.
SearchOutcome FindCaller(const PlayerFile& players, const CallerKey& key);

// True when a record, free slots included, already carries this cowboy name (case ignored).
bool AliasTaken(const PlayerFile& players, std::string_view first, std::string_view last);

enum class Greeting { kFirstCowboy, kFreeSlot, kNewRecord };
// Asks the questions, writes the new record at `number` and loads it. Another node may have taken
// `number` meanwhile: the cowboy then gets the first record still open, and a caller for whom
// the file has filled up is refused. False when the caller himself was enrolled on another node
// meanwhile: his log-on starts again.
bool EnrolCowboy(Visit& visit, std::int64_t number, Greeting greeting);

// Returns with the caller's cowboy loaded; a refused caller never comes back.
void LogOn(Visit& visit);

}  // namespace dustmarrow
