// The cowboys of player.dat: list, show, set and remove.
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/options.h"
#include "common/player.h"
#include "common/text.h"
#include "common/whole_number.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_records.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

// Lists, shows, changes and frees the records of player.dat, working on a copy of the file in
// memory. The two commands that only look give up their hold on the files as soon as the copy is
// read; `set` and `remove` keep theirs from the reading to the writing, so no other program's
// change falls between. The record number is taken off the front of the arguments first, and each
// command then judges what is left. `set` is driven by a table of fields, which serves for finding
// a field, changing it, printing it and naming the choices.
std::string Shown(std::string_view field) {
  return ShownText(TrimRight(field));
}

std::string GunText(const PlayerRecord& record) {
  return Shown(record.GunName) + " (" + std::to_string(record.GunStrength) + ")";
}

// The names are joined and trimmed as stored, and only then turned into text for the screen;
// CowboyName does the same with the other pair of names.
std::string BoardName(const PlayerRecord& record) {
  return ShownText(Trim(JoinNames(record.UserFirst, record.UserLast)));
}

std::string CowboyName(const PlayerRecord& record) {
  return ShownText(Trim(JoinNames(record.CowboyFirst, record.CowboyLast)));
}

// The record number argument of show, set and remove, taken from the arguments and checked
// against the file: kDone, or the exit status of the refusal already reported.
int ChooseRecord(Context& context, std::string_view command, const StoredFile& players,
                 std::int64_t& number) {
  // A reference, so that erasing the number below changes the context itself and the caller finds
  // only the arguments after it.
  std::vector<std::string>& arguments = context.given.positional;
  if (arguments.empty()) {
    return UsageError(context, command,
                      "which cowboy? Give his number, as 'dustadmin list' shows it");
  }
  // A missing or malformed number is a usage error, status 64; a well-formed one beyond the end of
  // the file is a refusal, status 1.
  const std::optional<std::int64_t> typed = RecordNumberArgument(arguments.front());
  if (!typed) {
    return UsageError(context, command,
                      "'" + ShownArgument(arguments.front()) + "' is not a cowboy's number");
  }
  const std::int64_t count = players.Count(kPlayerRecordLength);
  if (*typed > count) {
    context.err << "dustadmin " << command << ": there is no cowboy " << *typed
                << ": player.dat holds " << count << (count == 1 ? " record" : " records") << '\n';
    return kRefused;
  }
  // Done only when the number is accepted. For `set 3 Gold=500` this leaves just "Gold=500".
  arguments.erase(arguments.begin());
  number = *typed;
  return kDone;
}

// The same, and the record must hold a cowboy rather than a free slot.
int ChooseCowboy(Context& context, std::string_view command, const StoredFile& players,
                 std::int64_t& number) {
  if (const int status = ChooseRecord(context, command, players, number); status != kDone) {
    return status;
  }
  const PlayerRecord record = ReadPlayerRecord(players, number);
  // IsCowboy and IsFreeSlot are not opposites: a slot with "@" in only some of its names is
  // neither, and is refused with words of its own.
  if (!IsCowboy(record)) {
    context.err << "dustadmin " << command << ": record " << number
                << (IsFreeSlot(record) ? " is a free slot" : " is a slot marked free by half")
                << ", not a cowboy; nothing written\n";
    return kRefused;
  }
  return kDone;
}

// ---- set ----

enum class Kind { kInt32, kIndians, kGunName, kDate };

// `number` is set for the kInt32 fields alone and stays null for the others. SetField and
// FieldText go through it without a test, so a new kInt32 entry must name its member.
struct Settable {
  std::string_view name;
  Kind kind;
  std::int32_t PlayerRecord::*number = nullptr;
};

// The order here is the order in which SettableNames lists the fields in messages.
constexpr Settable kSettable[] = {
    {"Gold", Kind::kInt32, &PlayerRecord::Gold},
    {"Bank", Kind::kInt32, &PlayerRecord::Bank},
    {"Strength", Kind::kInt32, &PlayerRecord::Strength},
    {"Quickness", Kind::kInt32, &PlayerRecord::Quickness},
    {"GunName", Kind::kGunName},
    {"GunStrength", Kind::kInt32, &PlayerRecord::GunStrength},
    {"LastOn", Kind::kDate},
    {"IndiansHired", Kind::kIndians},
};

// Counted in bytes of code page 437, where each character is one byte.
constexpr std::size_t kGunNameWidth = 30;

// Returns the address of the table's own entry, so two spellings of a name give the same pointer.
// SetCommand relies on that to notice `gold=1 Gold=2`.
const Settable* FindSettable(std::string_view name) {
  for (const Settable& field : kSettable) {
    if (Upper(field.name) == Upper(name)) return &field;
  }
  return nullptr;
}

// Sets one field from its typed value; the reason when the value is refused.
std::optional<std::string> SetField(PlayerRecord& record, const Settable& field,
                                    std::string_view value) {
  // Each case checks the value fully before it assigns, so a refused value leaves the record as it
  // was.
  switch (field.kind) {
    case Kind::kInt32: {
      // The limits are those of the field's type, so the cast below cannot lose anything. The sign
      // has to be allowed explicitly for negative numbers to be accepted.
      const auto number = WholeNumber(value, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max(), {.sign = true});
      if (!number) return "must be a whole number from -2147483648 to 2147483647";
      record.*field.number = static_cast<std::int32_t>(*number);
      return std::nullopt;
    }
    case Kind::kIndians: {
      const auto number = WholeNumber(value, 0, 1, {.sign = true});
      if (!number) return "must be 1 (the Indians attack next night) or 0";
      record.IndiansHired = static_cast<std::int16_t>(*number);
      return std::nullopt;
    }
    case Kind::kGunName: {
      // Converted before the other tests, so that the length is that of the stored form: an é, two
      // bytes in UTF-8, counts as one of the 30.
      const std::optional<std::string> name = Cp437Text(value);
      if (!name) return "holds a character that code page 437 lacks";
      if (Trim(*name).empty()) return "must not be empty (\"none\" is no gun)";
      if (HasControlByte(*name)) return "must not hold control characters";
      // A longer name is refused and not cut, so that the sysop does not find half a name in the
      // file.
      if (name->size() > kGunNameWidth) return "is longer than the field's 30 characters";
      record.GunName = *name;
      return std::nullopt;
    }
    case Kind::kDate: {
      // The same test that `check` applies to LastOn, so a date accepted here is not reported
      // there.
      if (!IsDateText(value)) return "must be a date mm-dd-yyyy, such as 12-24-2026";
      record.LastOn = std::string(value);
      return std::nullopt;
    }
  }
  // Reached only if a Kind is added without a case above; the field is then refused and nothing is
  // written.
  return "cannot be set";
}

// Formats the stored value and not the typed one, so the lines `set` prints show what the record
// holds before and after.
std::string FieldText(const PlayerRecord& record, const Settable& field) {
  switch (field.kind) {
    case Kind::kInt32:
      return std::to_string(record.*field.number);
    case Kind::kIndians:
      return std::to_string(record.IndiansHired);
    case Kind::kGunName:
      return Shown(record.GunName);
    case Kind::kDate:
      return Shown(record.LastOn);
  }
  return {};
}

std::string SettableNames() {
  std::string names;
  for (const Settable& field : kSettable) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

}  // namespace

int ListCommand(Context& context) {
  const bool json = context.given.json;
  const std::optional<FilesHeld> held =
      HoldGameFiles(context.directory, context.clock, /*look_only=*/true);
  if (!held) return ReportBusy(context, "list");
  const StoredFile players = ReadStored(context.directory / kPlayerFile);
  // Everything below works on the copy in memory, so the files need not be held while the list is
  // made and printed.
  held->DoneReading();
  const std::int64_t count = players.Count(kPlayerRecordLength);
  // Comes before the test for an empty file, so a script gets an empty array and not a sentence.
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::int64_t n = 1; n <= count; ++n) {
      list.push_back(PlayerJson(n, ReadPlayerRecord(players, n)));
    }
    context.out << list.dump(2) << '\n';
    return kDone;
  }
  if (count == 0) {
    context.out << "No cowboys yet: the first caller becomes cowboy 1.\n";
    return kDone;
  }
  std::vector<std::vector<std::string>> rows = {{"#", "Board name", "Cowboy", "Gold", "Bank",
                                                 "Strength", "Quickness", "Gun", "Last on",
                                                 "Indians"}};
  std::int64_t free_slots = 0;
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord record = ReadPlayerRecord(players, n);
    if (!IsCowboy(record)) {
      // A half-marked slot is listed but not counted as free, so it adds no room for a new cowboy
      // below.
      const bool free = IsFreeSlot(record);
      free_slots += free ? 1 : 0;
      // Only two cells: FormatTable accepts a row shorter than the heading.
      rows.push_back({std::to_string(n), free ? "(free slot)" : "(marked free by half)"});
      continue;
    }
    rows.push_back({std::to_string(n), BoardName(record), CowboyName(record),
                    std::to_string(record.Gold), std::to_string(record.Bank),
                    std::to_string(record.Strength), std::to_string(record.Quickness),
                    GunText(record), Shown(record.LastOn),
                    record.IndiansHired != 0 ? "hired" : ""});
  }
  // The number columns are #, Gold, Bank, Strength and Quickness. The list stops there, and the
  // three columns after it are set to the left.
  context.out << FormatTable(rows, {true, false, false, true, true, true, true});
  const std::int64_t room = RoomForNewCowboys(count, free_slots);
  context.out << '\n'
              << count << (count == 1 ? " record" : " records") << " of " << MaxPlayers << ", "
              << free_slots << (free_slots == 1 ? " free slot" : " free slots") << "; ";
  // With no room and no free slot either, the other branch says that 0 more may enrol, since
  // packing would gain nothing.
  if (room == 0 && free_slots > 0) {
    // A full file: the door counts the records before it looks for a free slot.
    context.out << "no new cowboy may enrol until the nightly run packs the file.\n";
  } else {
    context.out << room << " more new " << (room == 1 ? "cowboy" : "cowboys")
                << " may enrol before the nightly run packs the file.\n";
  }
  return kDone;
}

int ShowCommand(Context& context) {
  const bool json = context.given.json;
  const std::optional<FilesHeld> held =
      HoldGameFiles(context.directory, context.clock, /*look_only=*/true);
  if (!held) return ReportBusy(context, "show");
  const StoredFile players = ReadStored(context.directory / kPlayerFile);
  held->DoneReading();
  std::int64_t number = 0;
  // ChooseRecord and not ChooseCowboy: a free or half-marked slot may be looked at, though it
  // cannot be changed.
  if (const int status = ChooseRecord(context, "show", players, number); status != kDone) {
    return status;
  }
  // Tested after ChooseRecord has removed the number, so `show 3 4` still has "4" left and is
  // refused.
  if (!context.given.positional.empty()) return UsageError(context, "show", "takes one number");
  const PlayerRecord record = ReadPlayerRecord(players, number);
  if (json) {
    context.out << PlayerJson(number, record).dump(2) << '\n';
    return kDone;
  }
  // Three states, as in ChooseCowboy: what is neither free nor a cowboy is marked by half.
  const char* state = IsFreeSlot(record) ? "free slot"
                      : IsCowboy(record) ? "cowboy"
                                         : "marked free by half";
  context.out << FormatTable({{"Record", std::to_string(number) + " (" + state + ")"},
                              {"LastOn", Shown(record.LastOn)},
                              {"UserFirst", Shown(record.UserFirst)},
                              {"UserLast", Shown(record.UserLast)},
                              {"CowboyFirst", Shown(record.CowboyFirst)},
                              {"CowboyLast", Shown(record.CowboyLast)},
                              {"IndiansHired", std::to_string(record.IndiansHired)},
                              {"Gold", std::to_string(record.Gold)},
                              {"Quickness", std::to_string(record.Quickness)},
                              {"GunName", Shown(record.GunName)},
                              {"Strength", std::to_string(record.Strength)},
                              {"GunStrength", std::to_string(record.GunStrength)},
                              {"Bank", std::to_string(record.Bank)}},
                             {});
  return kDone;
}

int SetCommand(Context& context) {
  // Not opened for looking only, and without DoneReading: the hold lasts until the function
  // returns, which covers the write below.
  const std::optional<FilesHeld> held = HoldGameFiles(context.directory, context.clock);
  if (!held) return ReportBusy(context, "set");
  StoredFile players = ReadStored(context.directory / kPlayerFile);
  std::int64_t number = 0;
  if (const int status = ChooseCowboy(context, "set", players, number); status != kDone) {
    return status;
  }
  if (context.given.positional.empty()) {
    return UsageError(context, "set",
                      "what to change? Give FIELD=VALUE, FIELD one of " + SettableNames());
  }
  // Two copies: `after` takes the changes one by one, and `before` stays as read for the old
  // values in the report.
  const PlayerRecord before = ReadPlayerRecord(players, number);
  PlayerRecord after = before;
  std::vector<const Settable*> changed;
  bool refused = false;
  for (const std::string& assignment : context.given.positional) {
    // The first '=' divides the argument, so a value may itself contain one: GunName=a=b gives the
    // value "a=b".
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      return UsageError(context, "set", "'" + ShownArgument(assignment) + "' is not FIELD=VALUE");
    }
    const std::string name = assignment.substr(0, equals);
    const Settable* field = FindSettable(name);
    if (field == nullptr) {
      context.err << "dustadmin set: " << name << " is not a field a sysop may change; those are "
                  << SettableNames() << '\n';
      // A refusal does not end the loop, so one run reports all the bad fields. An argument
      // without '=' does end it at once, as a usage error, with nothing written.
      refused = true;
      continue;
    }
    if (std::find(changed.begin(), changed.end(), field) != changed.end()) {
      context.err << "dustadmin set: " << field->name << " is given twice\n";
      refused = true;
      continue;
    }
    // Entered before the value is tried, so a second mention of the field is reported as a repeat
    // even if its first value was refused.
    changed.push_back(field);
    if (const auto reason = SetField(after, *field, assignment.substr(equals + 1))) {
      context.err << "dustadmin set: " << field->name << " " << *reason << '\n';
      refused = true;
    }
  }
  // The changes so far exist only in `after`; leaving here drops them all. In `Gold=500 Bank=x`
  // the good Gold is not written either.
  if (refused) {
    context.err << "dustadmin set: nothing written\n";
    return kRefused;
  }
  WritePlayerRecord(players, number, after);
  context.out << "Cowboy " << number << ", " << CowboyName(after) << ":\n";
  // In the order typed, one line for each field, such as "Gold: 120 -> 500".
  for (const Settable* field : changed) {
    context.out << "  " << field->name << ": " << FieldText(before, *field) << " -> "
                << FieldText(after, *field) << '\n';
  }
  return kDone;
}

int RemoveCommand(Context& context) {
  const std::optional<FilesHeld> held = HoldGameFiles(context.directory, context.clock);
  if (!held) return ReportBusy(context, "remove");
  StoredFile players = ReadStored(context.directory / kPlayerFile);
  std::int64_t number = 0;
  if (const int status = ChooseCowboy(context, "remove", players, number); status != kDone) {
    return status;
  }
  // A second number is refused before anything is changed, so `remove 3 4` does not remove cowboy
  // 3.
  if (!context.given.positional.empty()) {
    return UsageError(context, "remove", "takes one number");
  }
  const PlayerRecord cowboy = ReadPlayerRecord(players, number);
  // Exactly what a cowboy's own end of the game writes: the free-slot values, saved as every
  // record is saved, with today's date.
  WorkingPlayer freed = ToWorking(cowboy);
  // Changes only the working copy; `cowboy` keeps the names that the message below still needs
  // after the slot has been overwritten.
  MakeFreeSlot(freed);
  WritePlayerRecord(players, number, ToRecord(freed, DateText(context.clock.Now())));
  context.out << "Removed cowboy " << number << ", " << CowboyName(cowboy) << " ("
              << BoardName(cowboy) << " on the board).\n";
  // The door counts the records before it looks for a free slot, as the game always has: in a
  // full file the slot is taken only once the nightly run has packed it away.
  if (players.Count(kPlayerRecordLength) >= MaxPlayers) {
    context.out << "The game is full: his slot can be taken by a new cowboy after the nightly "
                   "run packs the file.\n";
  } else {
    context.out << "His slot is free for the next new cowboy, and the nightly run packs it away.\n";
  }
  context.out << "Letters to him stay until they are read or expire.\n";
  return kDone;
}

}  // namespace dustmarrow::admin
