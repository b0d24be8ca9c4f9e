// The night's export: a packet for each other town, attached in the mailer's outbound.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/game_lock.h"
#include "common/league_files.h"
#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "league/night.h"
#include "league/night_files.h"
#include "league/town.h"

namespace dustmarrow::league {
namespace {

// Every packet waiting in league-out/, attached in the mailer's outbound: a line "^path" in the
// link's .flo (the mailer sends the file and then deletes it). A line there already is not added
// twice, so attaching again after a failure is harmless.
void AttachWaiting(const std::filesystem::path& directory, const std::filesystem::path& outbound,
                   std::uint16_t zone, std::vector<std::string>& busy_links) {
  const std::filesystem::path out = In(directory, kOutFolder);
  std::error_code error;
  if (!std::filesystem::is_directory(out, error)) return;
  for (const auto& link : std::filesystem::directory_iterator(out)) {
    const auto address_parts = link.path().filename().string();
    Address address;
    unsigned z = 0, n = 0, f = 0, p = 0;
    if (std::sscanf(address_parts.c_str(), "%u-%u-%u-%u", &z, &n, &f, &p) != 4) continue;
    address = {static_cast<std::uint16_t>(z), static_cast<std::uint16_t>(n),
               static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(p)};
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(link.path())) {
      const auto status = LinkStatus(entry.path());
      if (status && S_ISREG(status->st_mode) &&
          entry.path().extension() == std::string(kPacketSuffix)) {
        files.push_back(std::filesystem::absolute(entry.path()).lexically_normal().string());
      }
    }
    if (files.empty()) continue;
    std::sort(files.begin(), files.end());
    const std::filesystem::path list = AttachListPath(outbound, zone, address);
    MakeFolder(list.parent_path());
    const std::string listed = ReadLeagueFile(list).value_or("");
    std::string add;
    for (const std::string& file : files) {
      if (listed.find("^" + file + "\n") == std::string::npos &&
          listed.find("^" + file + "\r\n") == std::string::npos) {
        add += "^" + file + "\n";
      }
    }
    if (add.empty()) continue;
    // The mailer's busy flag for the link, taken as the mailer takes it (created anew, or
    // not at all): while it is there the mailer neither reads nor sends the list, so it never
    // meets a line half written. A flag held by a session in progress leaves the packets
    // waiting in league-out/ for the next export.
    std::filesystem::path flag = list;
    flag.replace_extension(".bsy");
    std::optional<File> busy;
    try {
      busy.emplace(flag, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    } catch (const FileError& taken) {
      if (taken.ErrorNumber() != EEXIST) throw;
      busy_links.push_back(AddressText(address));
      continue;
    }
    busy->Append(std::to_string(getpid()) + "\n");
    busy->Close();
    try {
      File attach(list, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
      if (!listed.empty() && listed.back() != '\n') add = "\n" + add;
      attach.Append(add);
      attach.Close();
    } catch (...) {
      RemoveFile(flag);
      throw;
    }
    RemoveFile(flag);
  }
}

Letter LetterFromMail(const MailRecord& m, const std::string& town) {
  Letter l;
  l.to_first = Sendable(m.ToCowboyFirst, 25);
  l.to_last = Sendable(m.ToCowboyLast, 25);
  l.from_first = Sendable(m.FromFirst, 25);
  l.from_last = Sendable(m.FromLast, 25);
  l.from_town = Sendable(town, kTownNameWidth);
  l.sent = FreeLineText(m.SentOn, 10);
  const std::string* lines[5] = {&m.Line1, &m.Line2, &m.Line3, &m.Line4, &m.Line5};
  for (int i = 0; i < 5; ++i) l.lines[i] = FreeLineText(*lines[i], 80);
  return l;
}

}  // namespace

ExportResult ExportNight(const std::filesystem::path& directory,
                         const std::filesystem::path& outbound, Clock& clock) {
  RemoveLeftoverScratch(directory);
  const Config config = ReadConfig(directory);
  const std::string secret = ReadSecretKey(directory);
  const std::vector<Node> nodes = ReadNodes(directory);
  State state = ReadState(directory);
  const CivilTime now = clock.Now();
  ExportResult result;

  // Letter files an export sent, left by a run killed before it removed them.
  for (const std::string& name : state.taken_letters) RemoveFile(In(directory, name));
  state.taken_letters.clear();

  // The door's letters of the day: the file is set aside under a name of its own first, so that
  // letters written after this moment wait for the next night, and a rerun of a killed export
  // sends the same ones with the same sequence numbers.
  const std::filesystem::path letters_file = In(directory, kLeagueLettersFile);
  if (const auto status = LinkStatus(letters_file); status && S_ISREG(status->st_mode)) {
    std::filesystem::rename(
        letters_file,
        In(directory, std::string(kLeagueLettersFile) + "." +
                          std::to_string(now.hour * 10000 + now.minute * 100 + now.second) + "-" +
                          NightText(now) + std::string(kSendingSuffix)));
  }
  std::vector<std::string> sending;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(std::string(kLeagueLettersFile) + ".") && name.ends_with(kSendingSuffix)) {
      sending.push_back(name);
    }
  }
  std::sort(sending.begin(), sending.end());
  std::map<std::string, std::vector<Letter>> letters;
  for (const std::string& name : sending) {
    const std::string bytes = ReadLeagueFile(In(directory, name), 16 << 20).value_or("");
    for (std::size_t at = 0; at + kLeagueLetterLength <= bytes.size(); at += kLeagueLetterLength) {
      const LeagueLetter letter =
          DecodeLeagueLetter(std::string_view(bytes).substr(at, kLeagueLetterLength));
      const auto address = ParseAddress(letter.address);
      if (!address) continue;
      letters[AddressText(*address)].push_back(LetterFromMail(letter.letter, config.town));
    }
  }
  for (const ReturnedLetter& r : state.returns) letters[r.address].push_back(r.letter);
  state.returns.clear();

  // The town's standings, and those who rode with it at the last export and are gone.
  std::vector<LeagueCowboy> standings;
  for (const PlayerRecord& p : ReadPlayers(directory)) {
    if (!IsCowboy(p) || standings.size() >= kLeagueMaxCowboysPerTown / 2) continue;
    standings.push_back({Sendable(p.CowboyFirst, 25), Sendable(p.CowboyLast, 25), p.Quickness,
                         p.Strength, p.Gold, p.Bank, p.Strength <= 0 ? "died" : ""});
  }
  std::vector<LeagueCowboy> roster = standings;
  // Who left is told against the roster of the last night's export, not this night's: a second
  // export in one night must still send those who left since then.
  const std::string tonight = NightText(now);
  if (state.roster_night != tonight) {
    state.roster_before = state.roster_numbers;
    state.roster_night = tonight;
  }
  for (const LeagueCowboy& before : state.roster_before) {
    if (!before.state.empty()) continue;
    const bool here = std::any_of(standings.begin(), standings.end(), [&](const auto& c) {
      return c.first == before.first && c.last == before.last;
    });
    if (!here && standings.size() < kLeagueMaxCowboysPerTown) {
      LeagueCowboy gone = before;
      gone.state = "left";
      standings.push_back(gone);
    }
  }
  const std::vector<std::string> news =
      NotableNews(ReadLeagueFile(In(directory, kLeagueNewsFile), 16 << 20).value_or(""));

  std::vector<std::string> destinations;
  for (const Node& n : OtherTowns(config, nodes)) destinations.push_back(n.address);
  if (!config.IsCoordinator() && std::find(destinations.begin(), destinations.end(),
                                           config.coordinator) == destinations.end()) {
    destinations.push_back(config.coordinator);
  }
  for (const std::string& to : destinations) {
    Packet p;
    p.league = config.league;
    p.from = config.address;
    p.to = to;
    p.sequence = state.sent[to] + 1;
    p.night = NightText(now);
    p.town = config.town;
    p.board = config.board;
    p.standings = standings;
    p.news = news;
    auto& mine = letters[to];
    p.letters.assign(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(mine.size(), kMaxLetters)));
    // More than a packet carries waits for the next night.
    for (std::size_t i = kMaxLetters; i < mine.size(); ++i) state.returns.push_back({to, mine[i]});
    result.letters += p.letters.size();
    if (config.IsCoordinator()) p.nodes = nodes;
    const std::filesystem::path folder = LinkFolder(directory, LinkOf(config, to));
    MakeFolder(folder);
    const std::string name = PacketName(p.from, p.to, p.sequence);
    ReplaceFileAtomically(folder / name, SignPacket(p, secret));
    result.packets.push_back(name);
    state.sent[to] = p.sequence;
    AddLog(state, Moment(now), "sent", to, p.sequence,
           std::to_string(p.standings.size()) + " cowboys, " + std::to_string(p.news.size()) +
               " news, " + std::to_string(p.letters.size()) + " letters");
  }
  // Letters for a town that is not (yet) in this town's node list wait for a later night; those
  // for a town that has left the league go back to their writers, delivered here by the next
  // import as a letter from the post office.
  for (auto& [town_address, waiting] : letters) {
    // A plain reference: a structured binding cannot be captured by the lambda below in every
    // compiler the project builds with.
    const std::string& address = town_address;
    if (std::find(destinations.begin(), destinations.end(), address) != destinations.end() ||
        address == config.address) {
      continue;
    }
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) {
      return n.address == address && !n.left.empty();
    });
    for (const Letter& letter : waiting) {
      if (node == nodes.end()) {
        state.returns.push_back({address, letter});
      } else if (!letter.returned) {
        state.returns.push_back({config.address, SentBack(letter, node->town)});
      }
    }
  }
  // Letters sent back here wait for the import.
  for (const Letter& letter : letters[config.address]) {
    if (letter.returned) state.returns.push_back({config.address, letter});
  }
  state.roster_numbers = roster;
  state.taken_letters = sending;
  WriteState(directory, state);
  for (const std::string& name : sending) RemoveFile(In(directory, name));
  state.taken_letters.clear();
  WriteState(directory, state);
  AttachWaiting(directory, outbound, ParseAddress(config.address)->zone, result.busy_links);
  return result;
}

}  // namespace dustmarrow::league
