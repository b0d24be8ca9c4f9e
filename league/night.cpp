/*
 * Gives the night's exchange its shared helpers: they clean text for packets, name packets and
 * their folders, hash and read files, and take apart or rebuild the newspaper. They keep no state
 * between calls; what links them is the files on disk and the values handed on. An import holds
 * the game lock, clears leftover scratch files, finishes any journal, and only then reads the
 * state. Digests let that journal tell whether the mail file has changed since it was written.
 */
#include "league/night.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/game_lock.h"
#include "common/league_files.h"
#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "league/night_files.h"
#include "league/town.h"

namespace dustmarrow::league {

std::string Moment(const CivilTime& t) {
  return NightText(t) + " " + TimeText(t);
}

std::string Trimmed(std::string_view text) {
  return std::string(Trim(text));
}

// A missing file gives an empty list. Records are decoded in file order without filtering, so a
// caller must test each with IsCowboy, as the import's Addressee does.
std::vector<PlayerRecord> ReadPlayers(const std::filesystem::path& directory) {
  std::vector<PlayerRecord> players;
  const auto bytes = ReadLeagueFile(In(directory, kPlayerFile), 1 << 20);
  if (!bytes) return players;
  const std::int64_t count =
      RecordCount(static_cast<std::int64_t>(bytes->size()), kPlayerRecordLength);
  for (std::int64_t n = 0; n < count; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * kPlayerRecordLength;
    players.push_back(DecodePlayer(std::string_view(*bytes).substr(at, kPlayerRecordLength)));
  }
  return players;
}

// A text the packet may carry: control bytes shown as blanks, as the score bulletins show them,
// and path separators too, cut to the field.
std::string Sendable(std::string_view text, std::size_t width) {
  std::string clean = Trimmed(text);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\') c = ' ';
  }
  while (clean.find("..") != std::string::npos) clean.replace(clean.find(".."), 2, ". ");
  // PadCut fills short text out to the width, so the padding is trimmed off again, along with any
  // blank the cut left at the end.
  return std::string(TrimRight(PadCut(clean, width)));
}

// Unlike Sendable, this keeps leading blanks, slashes and double dots. The cut comes last, so the
// result may end in a blank: "abcd efg" at width 5 gives "abcd ".
std::string FreeLineText(std::string_view text, std::size_t width) {
  std::string clean(TrimRight(text));
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return clean.substr(0, std::min(clean.size(), width));
}

// An unkeyed BLAKE2b hash as hex text, which the journal stores and PlaceMail compares to tell an
// untouched mail file from a finished or changed one.
std::string Digest(std::string_view bytes) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return HexText(std::string_view(reinterpret_cast<char*>(hash), sizeof hash));
}

// Swaps writer and addressee and keeps the lines and the sending date. `town` is the town where
// the addressee was not found. The import sends back only letters not yet marked returned, so none
// can bounce for ever.
Letter SentBack(const Letter& letter, const std::string& town) {
  Letter back = letter;
  back.returned = true;
  back.to_first = letter.from_first;
  back.to_last = letter.from_last;
  back.from_first = letter.to_first;
  back.from_last = letter.to_last;
  back.from_town = town;
  return back;
}

std::string LinkOf(const Config& config, const std::string& destination) {
  if (config.all_to_all || config.IsCoordinator()) return destination;
  return config.coordinator;
}

// The address must be one ParseAddress accepts, because its result is used without a test.
std::filesystem::path LinkFolder(const std::filesystem::path& directory, const std::string& link) {
  return In(directory, kOutFolder) / AddressFileName(*ParseAddress(link));
}

void MakeFolder(const std::filesystem::path& path) {
  // The error is not looked at, since the status read afterwards decides: an existing folder
  // passes, while a plain file of that name throws.
  std::error_code error;
  std::filesystem::create_directories(path, error);
  const auto status = LinkStatus(path);
  if (!status || !S_ISDIR(status->st_mode)) {
    throw LeagueError(path.string() + " cannot be made a folder");
  }
}

// The same sender, receiver and sequence give the same name, so forwarding a packet again replaces
// its file. The number is not padded, so names sort 10 before 9; order must come from the packet's
// sequence.
std::string PacketName(const std::string& from, const std::string& to, std::int64_t sequence) {
  return AddressFileName(*ParseAddress(from)) + "_" + AddressFileName(*ParseAddress(to)) + "_" +
         std::to_string(sequence) + std::string(kPacketSuffix);
}

std::optional<std::string> ReadGameFile(const std::filesystem::path& path) {
  return ReadLeagueFile(path, 64 << 20);
}

// What a run killed while it wrote a file whole leaves behind: the scratch copy beside the file
// (".name.pid.stamp.n", see ReplaceFileAtomically), never put in place. Removed while the game's
// files are held, when nothing else can be writing one.
void RemoveLeftoverScratch(const std::filesystem::path& directory) {
  // A file newly written whole into the game directory must be added here, or its scratch copies
  // will stay behind.
  static constexpr std::string_view kWritten[] = {kMailFile,  kNewsFile,    kLeagueStandingsFile,
                                                  kStateFile, kJournalFile, kNodesFile};
  // Paths are gathered first and removed after the loops, because deleting entries during a
  // directory walk leaves it unspecified what the iterator sees.
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    for (const std::string_view written : kWritten) {
      if (name.starts_with("." + std::string(written) + ".")) leftovers.push_back(entry.path());
    }
  }
  const std::filesystem::path out = In(directory, kOutFolder);
  std::error_code error;
  if (std::filesystem::is_directory(out, error)) {
    for (const auto& link : std::filesystem::directory_iterator(out)) {
      // is_directory follows symbolic links, so the second test keeps the cleanup from deleting
      // files in a folder elsewhere.
      if (!link.is_directory() || link.is_symlink()) continue;
      for (const auto& entry : std::filesystem::directory_iterator(link.path())) {
        // Packet names vary, so the leading dot alone marks a scratch copy here; nothing else with
        // such a name may be kept in a link folder.
        if (entry.path().filename().string().starts_with(".")) leftovers.push_back(entry.path());
      }
    }
  }
  for (const std::filesystem::path& path : leftovers) RemoveFile(path);
}

std::string NightText(const CivilTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::int64_t DayNumber(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day);
}

std::vector<std::string> NotableNews(const std::string& paper) {
  std::vector<std::string> notable;
  // With no lines given, this strips the other towns' part, so their news is not taken for this
  // town's own.
  std::string own = WithOtherTowns(paper, {});
  std::size_t start = 0;
  while (start < own.size() && notable.size() < kMaxNewsLines) {
    std::size_t end = own.find('\n', start);
    if (end == std::string::npos) end = own.size();
    std::string line = own.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    static constexpr std::string_view kEvents[] = {" Wasted ", " Was Wasted By ", " Ran from ",
                                                   "Got Caught Robbing The Bank!!",
                                                   " Committed Suicide"};
    for (const std::string_view event : kEvents) {
      if (line.find(event) != std::string::npos) {
        // As the paper has it, trailing blank and all; control bytes shown as blanks.
        for (char& c : line) {
          // The cast matters where char is signed: bytes from 128 up would otherwise count as
          // negative and be blanked.
          if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        }
        notable.push_back(line.substr(0, std::min(line.size(), kMaxNewsLine)));
        // One match is enough: a line with " Was Wasted By " also contains " Wasted " and would
        // otherwise be listed twice.
        break;
      }
    }
  }
  return notable;
}

// Running it again with the same lines gives the same paper, so a repeated import does not pile up
// parts. No line may be empty, since an empty one would end the part early at the next reading.
std::string WithOtherTowns(const std::string& paper, const std::vector<std::string>& lines) {
  std::string own = paper;
  const std::string header = std::string(kOtherTownsHeader) + "\r\n";
  if (own.starts_with(header)) {
    // The part ends with its empty line; the game itself never writes one.
    const std::size_t end = own.find("\r\n\r\n");
    // The 4 skips both line ends: header, "A: x", an empty line and "B" leave "B". Without the
    // empty line, everything counts as the part and nothing is left.
    own = end == std::string::npos ? "" : own.substr(end + 4);
  }
  if (lines.empty()) return own;
  std::string part = header;
  for (const std::string& line : lines) part += line + "\r\n";
  return part + "\r\n" + own;
}

}  // namespace dustmarrow::league
