// check: every file of the game read and what is damaged reported, with the record numbers;
// --repair mends the one kind of damage whose mending changes nothing the programs read.
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/guns.h"
#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "common/text_file.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_files.h"
#include "admin/dustadmin_records.h"
#include "admin/dustadmin_text.h"

namespace dustmarrow::admin {
namespace {

// Reads the game's files into memory, tests them record by record and gathers what it finds in one
// list, from which the exit status, the JSON report and the plain text are all made. CheckCommand
// drives a Checker: a file is read, then handed to the check for its kind, and the record files
// are kept for a possible repair. Only a wrong length is mended, after all the reading is done and
// a backup is taken. CheckLength notes where its finding stands in the list and Repair marks it
// there, so findings may be appended but not reordered or removed.
struct Finding {
  std::string file;
  std::int64_t record = 0;  // 0: the file as a whole
  std::string problem;
  bool damage = true;     // false: worth knowing, but nothing is wrong
  bool mendable = false;  // --repair mends it
  bool mended = false;
};

// Ties a file's name to its record length. The name is also the key under which CheckLength notes
// its finding and Repair looks it up, so both must be given the same constant.
struct RecordKind {
  std::string_view file;
  std::size_t length;
};

constexpr RecordKind kPlayers{kPlayerFile, kPlayerRecordLength};
constexpr RecordKind kMail{kMailFile, kMailRecordLength};
constexpr RecordKind kGuns{kGunsFile, kGunRecordLength};

class Checker {
 public:
  explicit Checker(Context& context) : context_(context) {}

  std::vector<Finding> findings;
  // Set by the first file that fails to be read and not cleared again. It outranks damage in the
  // exit status and keeps CheckCommand from repairing.
  bool unreadable = false;

  // The file, or nothing when it could not be read (reported).
  std::optional<StoredFile> Read(const std::filesystem::path& path) {
    try {
      // A file that does not exist comes back with `exists` false rather than as a FileError,
      // which is why CheckGuns and CheckInstallation test for that themselves.
      return ReadStored(path);
    } catch (const FileError& error) {
      Add(path.filename().string(), 0, std::string("cannot be read: ") + error.what());
      unreadable = true;
      return std::nullopt;
    }
  }

  void Add(std::string_view file, std::int64_t record, std::string problem, bool damage = true) {
    findings.push_back({std::string(file), record, std::move(problem), damage, false, false});
  }

  // A length that is not a whole number of records; true when there is such a tail.
  bool CheckLength(const StoredFile& file, const RecordKind& kind) {
    // With records of 100 bytes, say, a file of 250 leaves a tail of 50 after two whole records.
    // If Count then gives 3, the tail is read as record 3 with 50 bytes missing; if it gives 2,
    // the tail is ignored.
    const std::size_t tail = file.bytes.size() % kind.length;
    if (tail == 0) return false;
    const std::int64_t count = file.Count(kind.length);
    const auto whole = static_cast<std::int64_t>(file.bytes.size() / kind.length);
    std::string problem = std::to_string(file.bytes.size()) + " bytes is not a whole number of " +
                          std::to_string(kind.length) + "-byte records: ";
    // Whether a tail counts as a record is Count's decision; comparing its answer with the plain
    // division tells the two cases apart without a second copy of that rule here.
    if (count > whole) {
      problem += "the last " + std::to_string(tail) + " bytes are read as record " +
                 std::to_string(count) + ", its missing " + std::to_string(kind.length - tail) +
                 " bytes as zero";
    } else {
      problem += "the last " + std::to_string(tail) + " bytes are not read by the programs";
    }
    Add(kind.file, 0, problem);
    // back() is the finding just added, so nothing may be added between these lines. The map keeps
    // an index and not a pointer, because later findings can make the vector move its elements.
    findings.back().mendable = true;
    length_finding_[std::string(kind.file)] = findings.size() - 1;
    return true;
  }

  void CheckText(std::string_view file, std::int64_t record, std::string_view name,
                 std::string_view field) {
    // The test sees the field as it is stored, padding included; only the message shows it
    // trimmed.
    if (HasControlByte(field)) {
      Add(file, record, std::string(name) + " is not text: '" + ShownText(TrimRight(field)) + "'");
    }
  }

  struct NamedField {
    std::string_view name;
    std::string_view field;
  };
  // The views point into strings of the caller's record. They are used up within the call and must
  // not be kept beyond it.
  void CheckTexts(std::string_view file, std::int64_t record,
                  std::initializer_list<NamedField> fields) {
    for (const NamedField& each : fields) CheckText(file, record, each.name, each.field);
  }

  // `unknown`: what the nightly run cannot tell without the date.
  void CheckDate(std::string_view file, std::int64_t record, std::string_view name,
                 std::string_view field, std::string_view unknown) {
    if (IsDateText(field)) return;
    Add(file, record,
        std::string(name) + " '" + ShownText(field) +
            "' is not a date mm-dd-yyyy: the nightly run cannot tell " + std::string(unknown));
  }

  void CheckPlayers(const StoredFile& players) {
    // A bad length does not end the check: the loop still visits every record Count gives, a
    // completed short one at the end included.
    CheckLength(players, kPlayers);
    const std::int64_t count = players.Count(kPlayerRecordLength);
    for (std::int64_t n = 1; n <= count; ++n) {
      const PlayerRecord r = ReadPlayerRecord(players, n);
      const bool user_first = Trim(r.UserFirst) == FreeMark;
      const bool user_last = Trim(r.UserLast) == FreeMark;
      const bool cowboy_first = Trim(r.CowboyFirst) == FreeMark;
      const bool cowboy_last = Trim(r.CowboyLast) == FreeMark;
      // The four flags must agree. "@" in both user names but in neither cowboy name passes the
      // first two comparisons and is caught by the last pair.
      if (user_first != user_last || cowboy_first != cowboy_last || (user_first && !cowboy_first) ||
          (!user_first && cowboy_first)) {
        Add(kPlayerFile, n,
            "a free slot marked by half: \"@\" in only some of UserFirst, UserLast, CowboyFirst, "
            "CowboyLast, so that the list, the fights and log-on disagree about it");
      }
      // A free slot has no names or date worth testing. A half-marked slot that IsFreeSlot does
      // not accept goes on to the tests below, so one record can give several findings.
      if (IsFreeSlot(r)) continue;
      CheckTexts(kPlayerFile, n,
                 {{"UserFirst", r.UserFirst},
                  {"UserLast", r.UserLast},
                  {"CowboyFirst", r.CowboyFirst},
                  {"CowboyLast", r.CowboyLast},
                  {"GunName", r.GunName}});
      CheckDate(kPlayerFile, n, "LastOn", r.LastOn, "how long he has stayed away");
      if (r.IndiansHired != 0 && r.IndiansHired != 1) {
        Add(kPlayerFile, n,
            "IndiansHired is " + std::to_string(r.IndiansHired) + "; the game writes only 0 and 1");
      }
    }
  }

  void CheckMail(const StoredFile& mail) {
    CheckLength(mail, kMail);
    const std::int64_t count = mail.Count(kMailRecordLength);
    for (std::int64_t n = 1; n <= count; ++n) {
      const MailRecord r = ReadMailRecord(mail, n);
      const bool from_first = TrimRight(r.FromFirst) == FreeMark;
      const bool from_last = TrimRight(r.FromLast) == FreeMark;
      bool lines_free = true;
      for (const std::string* line : {&r.Line1, &r.Line2, &r.Line3, &r.Line4, &r.Line5}) {
        // One line that is not "@" is enough to make this false for the whole record.
        lines_free = lines_free && Trim(*line) == FreeMark;
      }
      // Free names with text in Line3 are reported, and so is a named sender with "@" in all five
      // lines. A named sender with "@" in only one line is not: lines_free is then false, as the
      // names are.
      if (from_first != from_last || (from_first && from_last) != lines_free) {
        Add(kMailFile, n,
            "a free record marked by half: \"@\" in only some of FromFirst, FromLast and the "
            "lines, so that the door and the nightly packing disagree about it");
      }
      // Both tests must call the record free before it is skipped; a half-marked one still has its
      // texts and date checked.
      if (IsFreeMail(r) && lines_free) continue;
      CheckTexts(kMailFile, n,
                 {{"FromFirst", r.FromFirst},
                  {"FromLast", r.FromLast},
                  {"ToUserFirst", r.ToUserFirst},
                  {"ToUserLast", r.ToUserLast},
                  {"ToCowboyFirst", r.ToCowboyFirst},
                  {"ToCowboyLast", r.ToCowboyLast},
                  {"Line1", r.Line1},
                  {"Line2", r.Line2},
                  {"Line3", r.Line3},
                  {"Line4", r.Line4},
                  {"Line5", r.Line5}});
      CheckDate(kMailFile, n, "SentOn", r.SentOn, "its age");
    }
  }

  void CheckGuns(const StoredFile& guns) {
    if (!guns.exists) {
      // For a missing file this is the only finding; the length and the count would add nothing to
      // it.
      Add(kGunsFile, 0, "is missing: the gun shop cannot open its price list");
      return;
    }
    CheckLength(guns, kGuns);
    const std::int64_t count = guns.Count(kGunRecordLength);
    if (count == 0) Add(kGunsFile, 0, "holds no guns: nobody can buy one");
    for (std::int64_t n = 1; n <= count; ++n) {
      const GunRecord gun = DecodeGun(guns.Record(n, kGunRecordLength));
      // A name of a record written by another tool may be padded with zero bytes.
      std::string name = gun.GunName;
      while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
      // Works on the name without its padding, so zero bytes at the end are not taken for damage,
      // while one in the middle still reaches CheckText.
      if (Trim(name).empty()) Add(kGunsFile, n, "GunName is empty");
      CheckText(kGunsFile, n, "GunName", name);
      if (gun.Cost < 0) Add(kGunsFile, n, "Cost is " + std::to_string(gun.Cost));
      if (gun.GunStrength < 0) {
        Add(kGunsFile, n, "GunStrength is " + std::to_string(gun.GunStrength));
      }
    }
  }

  // The files the sysop installs and the door sends as they are: one missing ends a visit.
  void CheckInstallation() {
    const struct {
      std::string_view name;
      std::string_view use;
    } kFiles[] = {
        {"DUSTM.TXT", "the instructions (!) end the visit with error 53"},
        {"OPEN1.ANS", "a colour caller's visit ends with error 53 at the opening picture"},
        {"OPEN1.ASC", "a plain-text caller's visit ends with error 53 at the opening picture"},
    };
    for (const auto& file : kFiles) {
      const std::filesystem::path path = FindIgnoringCase(context_.directory, file.name);
      // An empty result means that Read has already reported the file, so only an absent one is
      // added here.
      if (const auto read = Read(path); read && !read->exists) {
        Add(file.name, 0, "is missing: " + std::string(file.use));
      }
    }
  }

  void CheckScratch(const StoredFile& scratch) {
    // An absent or empty scratch file gives no finding. One with bytes in it is noted with
    // `damage` false, which leaves the exit status alone.
    if (scratch.exists && !scratch.bytes.empty()) {
      Add(scratch.path.filename().string(), 0,
          "holds " + std::to_string(scratch.bytes.size()) +
              " bytes: a nightly run was interrupted; the next run removes it unread",
          false);
    }
  }

  // Cuts or completes the last record of each file with a length finding, as the programs read
  // it: the count stays, and every record reads as before.
  void Repair(const std::vector<std::pair<StoredFile, RecordKind>>& files,
              std::optional<std::filesystem::path>& backup) {
    // The first pass only collects, so that one backup holds all the files before the first is
    // replaced. The pointers lead into `files`, which does not change meanwhile.
    std::vector<const StoredFile*> to_mend;
    for (const auto& [file, kind] : files) {
      if (length_finding_.contains(std::string(kind.file))) to_mend.push_back(&file);
    }
    // Returning here leaves `backup` empty, and the report then names no backup.
    if (to_mend.empty()) return;
    backup = BackUp(to_mend, context_.directory, context_.clock);
    for (const auto& [file, kind] : files) {
      const auto found = length_finding_.find(std::string(kind.file));
      if (found == length_finding_.end()) continue;
      std::string mended = file.bytes;
      // Count sets the new size, so the same call cuts or fills. With records of 100 bytes, 250
      // bytes become 300 with fifty zeros added when Count is 3, and 200 when it is 2.
      mended.resize(static_cast<std::size_t>(file.Count(kind.length)) * kind.length, '\0');
      ReplaceFile(file.path, mended);
      // Marked only once ReplaceFile has returned, so a failed write leaves the finding as
      // unmended damage.
      findings[found->second].mended = true;
    }
  }

 private:
  Context& context_;
  std::map<std::string, std::size_t> length_finding_;
};

}  // namespace

int CheckCommand(Context& context) {
  const bool repair = context.given.repair;
  const bool json = context.given.json;
  // Only a repair changes files; a check alone looks, beside the callers.
  const std::optional<FilesHeld> held =
      HoldGameFiles(context.directory, context.clock, /*look_only=*/!repair);
  if (!held) return ReportBusy(context, "check");

  Checker checker(context);
  // Each file is moved in here after its check, so Repair works on the very bytes that were
  // checked and reads nothing again. A file that could not be read is not entered.
  std::vector<std::pair<StoredFile, RecordKind>> record_files;
  if (auto players = checker.Read(context.directory / kPlayerFile)) {
    checker.CheckPlayers(*players);
    record_files.emplace_back(std::move(*players), kPlayers);
  }
  if (auto mail = checker.Read(context.directory / kMailFile)) {
    checker.CheckMail(*mail);
    record_files.emplace_back(std::move(*mail), kMail);
  }
  if (auto guns = checker.Read(FindIgnoringCase(context.directory, kGunsFile))) {
    checker.CheckGuns(*guns);
    record_files.emplace_back(std::move(*guns), kGuns);
  }
  // The newspaper has no records to test. The result is dropped because Read itself notes a
  // failure.
  checker.Read(NewsFileForReading(context.directory));
  checker.CheckInstallation();
  for (const std::string_view scratch : kScratchFiles) {
    if (auto file = checker.Read(context.directory / scratch)) checker.CheckScratch(*file);
  }
  // With --repair the hold has to last, since Repair still replaces files.
  if (!repair) held->DoneReading();

  std::optional<std::filesystem::path> backup;
  // One file that cannot be read, even a picture, stops the mending of all the others.
  if (repair && !checker.unreadable) checker.Repair(record_files, backup);

  bool damaged = false;
  for (const Finding& finding : checker.findings) {
    // A mended finding no longer counts, so a repair that mends all the damage ends with kDone.
    damaged = damaged || (finding.damage && !finding.mended);
  }
  const int status = checker.unreadable ? kCannotRead : damaged ? kDamaged : kDone;

  if (json) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding& finding : checker.findings) {
      findings.push_back({{"File", finding.file},
                          {"Record", finding.record},
                          {"Problem", finding.problem},
                          {"Damage", finding.damage},
                          {"Mended", finding.mended}});
    }
    // "clean" also covers a run whose damage was all mended or that found only harmless things;
    // the findings still list them. Backup is null unless a repair made one.
    nlohmann::ordered_json report = {
        {"Status", status == kDone      ? "clean"
                   : status == kDamaged ? "damaged"
                                        : "unreadable"},
        {"Findings", findings},
        {"Backup", backup ? nlohmann::ordered_json(backup->string()) : nullptr}};
    context.out << report.dump(2) << '\n';
    return status;
  }
  for (const Finding& finding : checker.findings) {
    context.out << finding.file;
    if (finding.record > 0) context.out << ": record " << finding.record;
    context.out << ": " << finding.problem;
    if (finding.mended) context.out << " - mended";
    if (!finding.damage) context.out << " (not damage)";
    context.out << '\n';
  }
  if (backup) {
    context.out << "The files as they were are in "
                << backup->lexically_relative(context.directory).string() << ".\n";
  }
  // An unreadable file gets neither closing sentence: its finding and exit status 2 tell of it.
  if (status == kDone) {
    context.out << "The game's files are sound.\n";
  } else if (status == kDamaged) {
    // --repair is suggested only if it would mend at least one finding and was not given. After a
    // repair, the damage that remains is of the kinds it leaves alone.
    const bool mendable = std::any_of(checker.findings.begin(), checker.findings.end(),
                                      [](const Finding& finding) { return finding.mendable; });
    context.out << (mendable && !repair
                        ? "Damage found; 'dustadmin check --repair' mends a short last record."
                        : "Damage found that check --repair does not mend.")
                << '\n';
  }
  return status;
}

}  // namespace dustmarrow::admin
