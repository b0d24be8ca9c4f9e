#include "game/logon.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "common/owners.h"
#include "common/text.h"
#include "door/colours.h"

namespace dustmarrow {
namespace {

constexpr std::size_t kUserNameWidth = 15;
constexpr std::size_t kCowboyNameWidth = 25;

struct GreetingText {
  std::string_view line;
  int colour;
  int blank_lines_after;
  std::string_view question;
};

GreetingText GreetingFor(Greeting greeting) {
  switch (greeting) {
    case Greeting::kFirstCowboy:
      return {" Hello There New Cowboy!!! Welcome to the Ol' West! ", kBrightWhite, 1,
              "                 Use an Alias [y/n]? "};
    case Greeting::kFreeSlot:
      return {" Hello There New Cowboy!!! Welcome to the Ol' West", kBrightCyan, 2,
              "                  Use an Alias [y/n]? "};
    case Greeting::kNewRecord:
      break;
  }
  return {" Hello There a New Cowboy!!! Welcome to the Ol' West", kBrightCyan, 2,
          "                  Use an Alias [y/n]? "};
}

// The board name cut at its first blank, both parts whole. A name without a blank is all first
// name, with a single blank for the last.
CallerKey SplitWhole(std::string_view caller_name) {
  const std::size_t blank = caller_name.find(' ');
  if (blank == std::string_view::npos) return {std::string(caller_name), " "};
  return {std::string(caller_name.substr(0, blank)), std::string(caller_name.substr(blank + 1))};
}

// A free slot is nobody's, whatever name the caller gives: a board name of "@ @" reads as one.
bool SameCaller(const PlayerRecord& record, const CallerKey& key) {
  return !IsFreeSlot(record) && Trim(record.UserFirst) == Trim(key.first) &&
         Trim(record.UserLast) == Trim(key.last);
}

// A board name one of whose halves reads "@" would make a record the game takes for a freed one:
// hidden from the list and the scores, or written over by the next newcomer.
bool ReadsAsFreeMark(const CallerKey& key) {
  return Trim(key.first) == FreeMark || Trim(key.last) == FreeMark;
}

// ---- Telling callers apart (owners.dat) ----

// The board's key for the caller as the owners file keeps it: no board's key is that long, and
// a cut one still tells its caller from every other.
std::string OwnerKey(const Visit& v) {
  return v.caller_identity.substr(0, kLongestOwnerKey);
}

// The owners file as it is to be written: entries only for the names of cowboys still in the
// player file, and for `key`'s name, which is being enrolled or claimed now.
void WriteOwnersKeeping(Visit& v, CowboyOwners& owners, const CallerKey& key) {
  const std::int64_t count = v.Players->PlayerCount();
  std::vector<PlayerRecord> records;
  for (std::int64_t n = 1; n <= count; ++n) records.push_back(v.Players->ReadPlayer(n));
  owners.KeepOnly([&](const CowboyOwner& entry) {
    if (entry.first == Trim(key.first) && entry.last == Trim(key.last)) return true;
    for (const PlayerRecord& record : records) {
      if (SameCaller(record, {entry.first, entry.last})) return true;
    }
    return false;
  });
  WriteOwners(v.GameFile(kOwnersFile), owners);
}

// A new cowboy's owner, recorded before his record is written: a keyed caller's key, and for a
// caller the board gave no key, no entry left over from a cowboy of that name who has gone. The
// owners file is not created for a caller without a key.
void RecordOwner(Visit& v, const CallerKey& key) {
  CowboyOwners owners = ReadOwners(v.GameFile(kOwnersFile));
  if (!v.caller_identity.empty()) {
    owners.Set(key.first, key.last, OwnerKey(v));
  } else if (!owners.Remove(key.first, key.last)) {
    return;
  }
  WriteOwnersKeeping(v, owners, key);
}

void RefuseName(Visit& v, std::string_view reason, std::string_view advice) {
  v.ClearScreen();
  v.BlankLines(2);
  v.Send(reason, kBrightWhite);
  v.SendLine();
  v.Send(advice, kBrightWhite);
  v.SendLine();
  v.BlankLines(2);
  v.PressEnter();
  v.ExitToBBS();
}

// "@" in a cowboy name would make the game take the cowboy for a freed record: his letters
// would read as free mail records and be written over, and no gun fight could pick him.
bool HoldsFreeMark(std::string_view first, std::string_view last) {
  return Trim(first.substr(0, kCowboyNameWidth)) == FreeMark ||
         Trim(last.substr(0, kCowboyNameWidth)) == FreeMark;
}

[[noreturn]] void RefuseCaller(Visit& v) {
  v.ClearScreen();
  v.BlankLines(2);
  v.Send(" Sorry, there are too many players in the game ", kBrightWhite);
  v.SendLine();
  v.Send(" Try again in a few days, maybe there'll be an opening ", kBrightWhite);
  v.SendLine();
  v.BlankLines(2);
  v.PressEnter();
  v.ExitToBBS();
}

// The record a new cowboy gets, its on-line byte taken for him: `planned` (what the caller was
// greeted for) while it is still there for him, else the first free slot, else a new record at
// the end; 0 when the file has reached the limit meanwhile. Another node may have taken the
// planned record while this caller answered the questions; a lone caller always gets it.
std::int64_t ClaimNewRecord(Visit& v, std::int64_t planned) {
  const std::int64_t count = v.Players->PlayerCount();
  if (count >= MaxPlayers) return 0;
  const auto open = [&](std::int64_t n) {
    if (n == count + 1) return true;
    return n >= 1 && n <= count && IsFreeSlot(v.Players->ReadPlayer(n));
  };
  if (open(planned) && v.ClaimCowboy(planned)) return planned;
  // A free slot whose byte is still held is one whose cowboy's visit is just ending: passed by.
  for (std::int64_t n = 1; n <= count; ++n) {
    if (open(n) && v.ClaimCowboy(n)) return n;
  }
  return v.ClaimCowboy(count + 1) ? count + 1 : 0;
}

enum class Enrolment { kDone, kAliasTaken, kFull, kKnown };

// The enrolment's write, one critical section: the caller not enrolled meanwhile on another node,
// the alias still free, the record chosen, written and loaded as the file holds it, so that the
// working copy carries the names padded and cut exactly as a returning cowboy's would.
Enrolment WriteAndLoad(Visit& v, std::int64_t planned, const CallerKey& key, std::string_view first,
                       std::string_view last, bool alias) {
  const Visit::WriteSection section(v);
  if (FindCaller(*v.Players, key).kind == SearchOutcome::Kind::kFound) return Enrolment::kKnown;
  if (alias && (AliasTaken(*v.Players, first, last) || HoldsFreeMark(first, last))) {
    return Enrolment::kAliasTaken;
  }
  const std::int64_t number = ClaimNewRecord(v, planned);
  if (number == 0) return Enrolment::kFull;
  RecordOwner(v, key);
  PlayerRecord record;
  record.LastOn = v.Today();
  record.UserFirst = key.first;
  record.UserLast = key.last;
  record.CowboyFirst = std::string(first);
  record.CowboyLast = std::string(last);
  record.IndiansHired = 0;
  record.Gold = 100;
  record.Quickness = 1;
  record.GunName = "none";
  record.Strength = 45;
  record.GunStrength = 0;
  record.Bank = 50;
  v.Players->WritePlayer(number, record);
  v.LoadCurrent(v.Players->ReadPlayer(number), number);
  return Enrolment::kDone;
}

// false when the caller turned out to be enrolled meanwhile on another node.
bool EnrolWithAlias(Visit& v, std::int64_t number) {
  const CallerKey key = SplitCallerName(v.CallerName);
  for (;;) {
    v.BlankLines(2);
    v.Send("   Cowboy's FIRST name? ", kBrightWhite);
    const std::string first = v.Answer(kBrightRed);
    v.Send("   Cowboy's LAST name? ", kBrightWhite);
    const std::string last = v.Answer(kBrightRed);
    const Enrolment enrolment = WriteAndLoad(v, number, key, first, last, true);
    if (enrolment == Enrolment::kDone) return true;
    if (enrolment == Enrolment::kKnown) return false;
    if (enrolment == Enrolment::kFull) RefuseCaller(v);
    v.Line();
    v.Send(" Somebody else is using that alias...use another", kBrightRed);
    v.SendLine();
    v.Line();
    v.PressEnter();
    v.ClearScreen();
  }
}

enum class Return { kTaken, kBusy, kGone, kAnothers };

// A returning caller's cowboy, found again and loaded inside one section with his on-line byte
// taken. Busy: another visit has him (the same caller on another node, or an attacker in a gun
// fight with him). Gone: his record stopped being his meanwhile (his other visit ended his game).
// Another's: the board says the cowboy of this name belongs to another of its users. A cowboy
// with no owner yet (enrolled before the board gave keys, or through our own door files) becomes
// the first keyed caller's of his name; a caller without a key finds him by name alone.
Return TakeReturningCowboy(Visit& v, const CallerKey& key) {
  const Visit::WriteSection section(v);
  const SearchOutcome outcome = FindCaller(*v.Players, key);
  if (outcome.kind != SearchOutcome::Kind::kFound) return Return::kGone;
  std::optional<CowboyOwners> unclaimed;
  if (!v.caller_identity.empty()) {
    CowboyOwners owners = ReadOwners(v.GameFile(kOwnersFile));
    const std::string* owner = owners.KeyOf(key.first, key.last);
    if (owner != nullptr && *owner != OwnerKey(v)) return Return::kAnothers;
    if (owner == nullptr) unclaimed = std::move(owners);
  }
  if (!v.ClaimCowboy(outcome.number)) return Return::kBusy;
  if (unclaimed) {
    unclaimed->Set(key.first, key.last, OwnerKey(v));
    WriteOwnersKeeping(v, *unclaimed, key);
  }
  v.LoadCurrent(v.Players->ReadPlayer(outcome.number), outcome.number);
  return Return::kTaken;
}

constexpr int kBusyWaitSeconds = 30;

// One second more for a cowboy another visit has; told once, and sent back to the board, saving
// nothing, when he is still busy after the limit.
void WaitForCowboy(Visit& v, int& seconds_waited) {
  if (seconds_waited == 0) {
    v.Send(" Your cowboy's busy in town right now... hold on a spell. ", kYellow);
    v.SendLine();
  }
  if (seconds_waited >= kBusyWaitSeconds) {
    v.Send(" He's still busy. Try again later, partner! ", kBrightRed);
    v.SendLine();
    v.ExitToBBS();
  }
  v.HoldOn(1000);
  ++seconds_waited;
}

}  // namespace

CallerKey SplitCallerName(std::string_view caller_name) {
  const CallerKey whole = SplitWhole(caller_name);
  return {whole.first.substr(0, kUserNameWidth), whole.last.substr(0, kUserNameWidth)};
}

SearchOutcome FindCaller(const PlayerFile& players, const CallerKey& key) {
  std::int64_t free_slot = 0;
  const std::int64_t count = players.PlayerCount();
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord record = players.ReadPlayer(n);
    if (SameCaller(record, key)) return {SearchOutcome::Kind::kFound, n};
    if (free_slot == 0 && IsFreeSlot(record)) free_slot = n;
  }
  if (free_slot != 0) return {SearchOutcome::Kind::kFreeSlot, free_slot};
  return {};
}

bool AliasTaken(const PlayerFile& players, std::string_view first, std::string_view last) {
  // Compared as they would be stored, so that two aliases alike in their first 25 characters
  // cannot both get in.
  const std::string wanted_first = Upper(Trim(first.substr(0, kCowboyNameWidth)));
  const std::string wanted_last = Upper(Trim(last.substr(0, kCowboyNameWidth)));
  const std::int64_t count = players.PlayerCount();
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord record = players.ReadPlayer(n);
    if (Upper(Trim(record.CowboyFirst)) == wanted_first &&
        Upper(Trim(record.CowboyLast)) == wanted_last) {
      return true;
    }
  }
  return false;
}

bool EnrolCowboy(Visit& v, std::int64_t number, Greeting greeting) {
  const GreetingText text = GreetingFor(greeting);
  for (;;) {
    v.BlankLines(2);
    v.Send(text.line, text.colour);
    v.SendLine();
    v.BlankLines(text.blank_lines_after);
    v.Send(text.question, kBrightBlue);
    v.ReadLine();
    const std::string choice = v.Choice();
    if (choice == "N") {
      v.BlankLines(2);
      // The cowboy's fields are wider than the board's: each keeps as much of the name as it holds.
      const CallerKey whole = SplitWhole(v.CallerName);
      const Enrolment enrolment =
          WriteAndLoad(v, number, SplitCallerName(v.CallerName), whole.first, whole.last, false);
      if (enrolment == Enrolment::kFull) RefuseCaller(v);
      return enrolment == Enrolment::kDone;
    }
    if (choice == "Y") return EnrolWithAlias(v, number);
  }
}

void LogOn(Visit& v) {
  const CallerKey key = SplitCallerName(v.CallerName);
  int seconds_waited = 0;
  for (;;) {
    const std::int64_t count = v.Players->PlayerCount();
    const SearchOutcome outcome = FindCaller(*v.Players, key);
    if (outcome.kind == SearchOutcome::Kind::kFound) {
      if (seconds_waited == 0) {
        v.ClearScreen();
        v.Line();
      }
      const Return found = TakeReturningCowboy(v, key);
      if (found == Return::kTaken) return;
      if (found == Return::kAnothers) {
        // A new caller to the game, whose board name the cowboy of another already carries.
        RefuseName(v, " Sorry, another rider in this town already goes by your name ",
                   " Ask the sysop to sort it out, partner ");
      }
      if (found == Return::kBusy) WaitForCowboy(v, seconds_waited);
      continue;
    }
    if (ReadsAsFreeMark(key)) {
      RefuseName(v, " Sorry, no cowboy can ride in this town by that name ",
                 " Pick another handle on the board, partner ");
    }
    if (count == 0) {
      v.ClearScreen();
      v.Line();
      if (EnrolCowboy(v, 1, Greeting::kFirstCowboy)) return;
      continue;
    }
    // Free slots count too: the door never lets the file grow past the limit, and the nightly
    // packing is what makes room again.
    if (count >= MaxPlayers) RefuseCaller(v);
    v.ClearScreen();
    v.Line();
    const bool enrolled = outcome.kind == SearchOutcome::Kind::kFreeSlot
                              ? EnrolCowboy(v, outcome.number, Greeting::kFreeSlot)
                              : EnrolCowboy(v, count + 1, Greeting::kNewRecord);
    if (enrolled) return;
  }
}

}  // namespace dustmarrow
