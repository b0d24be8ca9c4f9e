#include "common/league_files.h"

#include <sys/stat.h>

#include <charconv>
#include <limits>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/text.h"

namespace dustmarrow {
namespace {

// A day's standings of a full league, with room to spare; anything longer is not ours.
constexpr std::size_t kMaxStandingsBytes = 1 << 20;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<std::int32_t> Number(std::string_view text) {
  std::int32_t value = 0;
  if (text.empty() || text.size() > 11) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsNight(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

bool InLeague(const std::filesystem::path& directory) {
  const auto status = LinkStatus(directory / std::string(kLeagueConfigFile));
  return status && S_ISREG(status->st_mode);
}

bool LeagueTextFits(std::string_view text, std::size_t width) {
  if (text.size() > width) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return false;
  }
  return true;
}

std::string EncodeLeagueStandings(const std::vector<LeagueTown>& towns) {
  std::string out;
  for (const LeagueTown& town : towns) {
    out += "T\t" + town.address + '\t' + town.town + '\t' + town.board + '\t' + town.night + '\t' +
           std::to_string(town.silent_nights) + '\n';
    for (const LeagueCowboy& c : town.cowboys) {
      out += "C\t" + c.first + '\t' + c.last + '\t' + std::to_string(c.quickness) + '\t' +
             std::to_string(c.strength) + '\t' + std::to_string(c.gold) + '\t' +
             std::to_string(c.bank) + '\t' + c.state + '\n';
    }
  }
  return out;
}

std::optional<std::vector<LeagueTown>> DecodeLeagueStandings(std::string_view bytes) {
  if (bytes.size() > kMaxStandingsBytes) return std::nullopt;
  std::vector<LeagueTown> towns;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // a file cut short
    const std::vector<std::string_view> f = Fields(bytes.substr(start, end - start));
    start = end + 1;
    if (f[0] == "T" && f.size() == 6) {
      const auto silent = Number(f[5]);
      if (!LeagueTextFits(f[1], kAddressWidth) || !LeagueTextFits(f[2], kTownNameWidth) ||
          !LeagueTextFits(f[3], kBoardNameWidth) || !IsNight(f[4]) || !silent || *silent < 0 ||
          towns.size() >= kLeagueMaxTowns) {
        return std::nullopt;
      }
      towns.push_back({std::string(f[1]),
                       std::string(f[2]),
                       std::string(f[3]),
                       std::string(f[4]),
                       *silent,
                       {}});
    } else if (f[0] == "C" && f.size() == 8 && !towns.empty()) {
      const auto quickness = Number(f[3]);
      const auto strength = Number(f[4]);
      const auto gold = Number(f[5]);
      const auto bank = Number(f[6]);
      if (!LeagueTextFits(f[1], 25) || !LeagueTextFits(f[2], 25) || !quickness || !strength ||
          !gold || !bank || (f[7] != "" && f[7] != "left" && f[7] != "died") ||
          towns.back().cowboys.size() >= kLeagueMaxCowboysPerTown) {
        return std::nullopt;
      }
      towns.back().cowboys.push_back({std::string(f[1]), std::string(f[2]), *quickness, *strength,
                                      *gold, *bank, std::string(f[7])});
    } else {
      return std::nullopt;
    }
  }
  return towns;
}

std::optional<std::vector<LeagueTown>> ReadLeagueStandings(const std::filesystem::path& directory) {
  const std::filesystem::path path = directory / std::string(kLeagueStandingsFile);
  std::optional<File> file;
  try {
    // Without following a link and without blocking on a FIFO planted in its place.
    file.emplace(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  } catch (const FileError& error) {
    if (error.ErrorNumber() == ENOENT) return std::vector<LeagueTown>{};
    return std::nullopt;
  }
  const struct stat status = file->Status();
  if (!S_ISREG(status.st_mode) || status.st_size > static_cast<off_t>(kMaxStandingsBytes)) {
    return std::nullopt;
  }
  return DecodeLeagueStandings(file->ReadAll());
}

std::string EncodeLeagueLetter(const LeagueLetter& letter) {
  return PadCut(letter.address, kAddressWidth) + EncodeMail(letter.letter);
}

LeagueLetter DecodeLeagueLetter(std::string_view bytes) {
  LeagueLetter letter;
  letter.address = std::string(TrimRight(bytes.substr(0, std::min(bytes.size(), kAddressWidth))));
  letter.letter = DecodeMail(bytes.size() > kAddressWidth ? bytes.substr(kAddressWidth) : "");
  return letter;
}

void AppendLeagueLetter(const std::filesystem::path& directory, const LeagueLetter& letter) {
  // As every game file: a named pipe under its name is refused, not waited on in open(2), and a
  // new file gets the game's mode and owner, not the umask's.
  File file =
      OpenGameFile(directory / std::string(kLeagueLettersFile), O_WRONLY | O_APPEND | O_CREAT);
  file.Append(EncodeLeagueLetter(letter));
  file.Close();
}

}  // namespace dustmarrow
