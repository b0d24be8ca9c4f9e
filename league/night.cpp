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
#include "league/town.h"

namespace dustmarrow::league {
namespace {

using nlohmann::json;

constexpr std::string_view kSendingSuffix = ".sending";

std::string Moment(const CivilTime& t) {
  return NightText(t) + " " + TimeText(t);
}

std::string Trimmed(std::string_view text) {
  return std::string(Trim(text));
}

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
  return std::string(TrimRight(PadCut(clean, width)));
}

std::string FreeLineText(std::string_view text, std::size_t width) {
  std::string clean(TrimRight(text));
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return clean.substr(0, std::min(clean.size(), width));
}

std::string Digest(std::string_view bytes) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return HexText(std::string_view(reinterpret_cast<char*>(hash), sizeof hash));
}

std::string LinkOf(const Config& config, const std::string& destination) {
  if (config.all_to_all || config.IsCoordinator()) return destination;
  return config.coordinator;
}

std::filesystem::path LinkFolder(const std::filesystem::path& directory, const std::string& link) {
  return In(directory, kOutFolder) / AddressFileName(*ParseAddress(link));
}

void MakeFolder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  const auto status = LinkStatus(path);
  if (!status || !S_ISDIR(status->st_mode)) {
    throw LeagueError(path.string() + " cannot be made a folder");
  }
}

std::string PacketName(const std::string& from, const std::string& to, std::int64_t sequence) {
  return AddressFileName(*ParseAddress(from)) + "_" + AddressFileName(*ParseAddress(to)) + "_" +
         std::to_string(sequence) + std::string(kPacketSuffix);
}

// Every packet waiting in league-out/, attached in the mailer's outbound: a line "^path" in the
// link's .flo (the mailer sends the file and then deletes it). A line there already is not added
// twice, so attaching again after a failure is harmless.
void AttachWaiting(const std::filesystem::path& directory, const std::filesystem::path& outbound,
                   std::uint16_t zone) {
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
    File attach(list, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
    if (!listed.empty() && listed.back() != '\n') add = "\n" + add;
    attach.Append(add);
    attach.Close();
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

// The letter as the addressee's mail file keeps it, marked with the town it came from.
MailRecord MailFromLetter(const Letter& l, const std::string& sender_town,
                          const PlayerRecord& addressee) {
  MailRecord m;
  m.SentOn = l.sent;
  m.ToUserFirst = addressee.UserFirst;
  m.ToUserLast = addressee.UserLast;
  m.ToCowboyFirst = addressee.CowboyFirst;
  m.ToCowboyLast = addressee.CowboyLast;
  if (l.returned) {
    m.FromFirst = "The Post Office";
    m.FromLast = "of " + l.from_town;
    // Sent back, the letter's addressee is its writer and its sender the cowboy who had left.
    m.Line1 = "Your letter to " + JoinNames(l.from_first, l.from_last) + " came back from " +
              l.from_town + ":";
    m.Line2 = "he has left that town.";
    m.Line3 = l.lines[0];
    m.Line4 = l.lines[1];
    m.Line5 = l.lines[2];
  } else {
    m.FromFirst = JoinNames(l.from_first, l.from_last);
    m.FromLast = "of " + sender_town;
    m.Line1 = l.lines[0];
    m.Line2 = l.lines[1];
    m.Line3 = l.lines[2];
    m.Line4 = l.lines[3];
    m.Line5 = l.lines[4];
  }
  return m;
}

// `records` placed in the mail file as the door places a letter: in the first free record, else
// after the last.
std::string WithLetters(std::string mess, const std::vector<std::string>& records) {
  const std::int64_t whole = static_cast<std::int64_t>(mess.size() / kMailRecordLength);
  if (mess.size() % kMailRecordLength != 0) mess.resize(whole * kMailRecordLength);
  std::int64_t at = 0;
  for (const std::string& record : records) {
    while (at < whole &&
           !IsFreeMail(DecodeMail(std::string_view(mess).substr(
               static_cast<std::size_t>(at) * kMailRecordLength, kMailRecordLength)))) {
      ++at;
    }
    if (at < whole) {
      mess.replace(static_cast<std::size_t>(at) * kMailRecordLength, kMailRecordLength, record);
      ++at;
    } else {
      mess += record;
    }
  }
  return mess;
}

std::optional<std::string> ReadGameFile(const std::filesystem::path& path) {
  return ReadLeagueFile(path, 64 << 20);
}

// The paper, the standings file and the new state: what an import puts in place after the mail.
void PutInPlace(const std::filesystem::path& directory, const State& state, std::int64_t today) {
  std::vector<std::string> lines;
  for (const auto& [address, town] : state.towns) {
    if (town.news_day != today) continue;
    for (const std::string& line : town.news) {
      lines.push_back(std::string(PadCut(town.town, kTownNameWidth)
                                      .substr(0, std::min(town.town.size(), kTownNameWidth))) +
                      ": " + line);
    }
  }
  const std::filesystem::path news = In(directory, kNewsFile);
  const std::string paper = ReadGameFile(news).value_or("");
  const std::string fresh = WithOtherTowns(paper, lines);
  if (fresh != paper) ReplaceFileAtomically(news, fresh);
  const std::string standings = EncodeLeagueStandings(StandingsFor(state, today));
  if (ReadGameFile(In(directory, kLeagueStandingsFile)).value_or("\x01") != standings) {
    ReplaceFileAtomically(In(directory, kLeagueStandingsFile), standings);
  }
  WriteState(directory, state);
}

// The mail part of a journal: the letters are in the mail file once, whatever happened to the
// file since the journal was written. The file as the journal found it gets them in the places
// the door would choose; the file as the journal meant to leave it is done; a file a visit
// changed after an interrupted run gets those of them it does not hold.
void PlaceMail(const std::filesystem::path& directory, const std::string& before,
               const std::string& after, const std::vector<std::string>& records) {
  if (records.empty()) return;
  const std::filesystem::path mess = In(directory, kMailFile);
  const std::string now = ReadGameFile(mess).value_or("");
  const std::string digest = Digest(now);
  if (digest == after) return;
  std::vector<std::string> missing = records;
  if (digest != before) {
    for (std::size_t at = 0; at + kMailRecordLength <= now.size(); at += kMailRecordLength) {
      const auto found = std::find(missing.begin(), missing.end(),
                                   std::string_view(now).substr(at, kMailRecordLength));
      if (found != missing.end()) missing.erase(found);
    }
  }
  ReplaceFileAtomically(mess, WithLetters(now, missing));
}

void FinishJournal(const std::filesystem::path& directory, GameLock& lock, std::int64_t today) {
  const auto text = ReadLeagueFile(In(directory, kJournalFile), 64 << 20);
  if (!text) return;
  const json journal = json::parse(*text, nullptr, false);
  if (journal.is_discarded() || !journal.is_object() || !journal.contains("state") ||
      !journal["state"].is_string() || !journal.contains("mail_before") ||
      !journal.contains("mail_after") || !journal.contains("mail")) {
    throw LeagueError(In(directory, kJournalFile).string() + " is damaged");
  }
  std::vector<std::string> records;
  for (const json& hex : journal["mail"]) {
    const auto record = FromHex(hex.get<std::string>(), kMailRecordLength);
    if (!record) throw LeagueError(In(directory, kJournalFile).string() + " is damaged");
    records.push_back(*record);
  }
  {
    GameLock::WriteSection section(lock);
    PlaceMail(directory, journal["mail_before"].get<std::string>(),
              journal["mail_after"].get<std::string>(), records);
  }
  PutInPlace(directory, DecodeState(journal["state"].get<std::string>()), today);
  RemoveFile(In(directory, kJournalFile));
}

// What a run killed while it wrote a file whole leaves behind: the scratch copy beside the file
// (".name.pid.stamp.n", see ReplaceFileAtomically), never put in place. Removed while the game's
// files are held, when nothing else can be writing one.
void RemoveLeftoverScratch(const std::filesystem::path& directory) {
  static constexpr std::string_view kWritten[] = {kMailFile,  kNewsFile,    kLeagueStandingsFile,
                                                  kStateFile, kJournalFile, kNodesFile};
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
      if (!link.is_directory() || link.is_symlink()) continue;
      for (const auto& entry : std::filesystem::directory_iterator(link.path())) {
        if (entry.path().filename().string().starts_with(".")) leftovers.push_back(entry.path());
      }
    }
  }
  for (const std::filesystem::path& path : leftovers) RemoveFile(path);
}

struct Incoming {
  std::filesystem::path path;
  std::string bytes;
  Packet packet;
};

void MoveAside(const std::filesystem::path& file, const std::filesystem::path& folder,
               const std::string& reason) {
  MakeFolder(folder);
  const std::filesystem::path target = folder / file.filename();
  if (!reason.empty()) {
    ReplaceFileAtomically(folder / (file.filename().string() + ".reason"), reason + "\n");
  }
  std::filesystem::rename(file, target);
}

}  // namespace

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
          if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        }
        notable.push_back(line.substr(0, std::min(line.size(), kMaxNewsLine)));
        break;
      }
    }
  }
  return notable;
}

std::string WithOtherTowns(const std::string& paper, const std::vector<std::string>& lines) {
  std::string own = paper;
  const std::string header = std::string(kOtherTownsHeader) + "\r\n";
  if (own.starts_with(header)) {
    // The part ends with its empty line; the game itself never writes one.
    const std::size_t end = own.find("\r\n\r\n");
    own = end == std::string::npos ? "" : own.substr(end + 4);
  }
  if (lines.empty()) return own;
  std::string part = header;
  for (const std::string& line : lines) part += line + "\r\n";
  return part + "\r\n" + own;
}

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
  for (const LeagueCowboy& before : state.roster_numbers) {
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
  // Letters for a town that is not (yet) in this town's node list wait for a later night.
  for (auto& [address, waiting] : letters) {
    if (std::find(destinations.begin(), destinations.end(), address) != destinations.end()) {
      continue;
    }
    for (const Letter& letter : waiting) state.returns.push_back({address, letter});
  }
  state.roster_numbers = roster;
  state.taken_letters = sending;
  WriteState(directory, state);
  for (const std::string& name : sending) RemoveFile(In(directory, name));
  state.taken_letters.clear();
  WriteState(directory, state);
  AttachWaiting(directory, outbound, ParseAddress(config.address)->zone);
  return result;
}

ImportResult ImportNight(const std::filesystem::path& directory,
                         const std::filesystem::path& inbound, Clock& clock) {
  const CivilTime now = clock.Now();
  const std::int64_t today = DayNumber(now);
  GameLock lock(directory);
  ImportResult result;
  result.recovered = LinkStatus(In(directory, kJournalFile)).has_value();
  RemoveLeftoverScratch(directory);
  FinishJournal(directory, lock, today);

  const Config config = ReadConfig(directory);
  std::vector<Node> nodes = ReadNodes(directory);
  State state = ReadState(directory);

  std::vector<Incoming> accepted;
  std::vector<std::pair<std::filesystem::path, std::string>> refused;
  std::vector<std::filesystem::path> done;
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(inbound)) {
    if (entry.path().extension() == std::string(kPacketSuffix)) names.push_back(entry.path());
  }
  std::sort(names.begin(), names.end());
  for (const std::filesystem::path& path : names) {
    const auto status = LinkStatus(path);
    if (!status || !S_ISREG(status->st_mode)) {
      refused.push_back({path, "not a plain file"});
      continue;
    }
    if (static_cast<std::uint64_t>(status->st_size) > kMaxPacketBytes) {
      refused.push_back({path, "larger than a packet may be"});
      continue;
    }
    std::string bytes;
    try {
      bytes = ReadLeagueFile(path, kMaxPacketBytes).value_or("");
    } catch (const std::exception& error) {
      refused.push_back({path, error.what()});
      continue;
    }
    const auto envelope = ReadEnvelope(bytes);
    if (const auto* refusal = std::get_if<Refusal>(&envelope)) {
      refused.push_back({path, refusal->reason});
      continue;
    }
    const Envelope& e = std::get<Envelope>(envelope);
    const auto key = KeyOf(config, nodes, e.sender);
    if (!key) {
      refused.push_back({path, "from " + e.sender + ", a town not in the node list"});
      continue;
    }
    if (!SignatureHolds(e, *key)) {
      refused.push_back({path, "the signature does not hold"});
      continue;
    }
    auto body = ReadBody(e);
    if (const auto* refusal = std::get_if<Refusal>(&body)) {
      refused.push_back({path, refusal->reason});
      continue;
    }
    Packet& p = std::get<Packet>(body);
    if (p.league != config.league) {
      refused.push_back({path, "for another league, " + p.league});
      continue;
    }
    if (p.to != config.address) {
      const bool passes_on =
          config.IsCoordinator() && KeyOf(config, nodes, p.to).has_value() && p.to != p.from;
      if (!passes_on) {
        refused.push_back({path, "for " + p.to + ", not this town"});
        continue;
      }
    }
    // Only a packet passed on needs its bytes again: the import's memory stays that of one
    // packet, however many came.
    if (p.to == config.address) bytes.clear();
    accepted.push_back({path, std::move(bytes), std::move(p)});
  }
  // In sequence order for each sender, whatever order the mailer delivered them in.
  std::stable_sort(accepted.begin(), accepted.end(), [](const Incoming& a, const Incoming& b) {
    if (a.packet.from != b.packet.from) return a.packet.from < b.packet.from;
    return a.packet.sequence < b.packet.sequence;
  });

  const std::vector<PlayerRecord> players = ReadPlayers(directory);
  std::vector<std::string> records;
  std::set<std::string> batch;  // sender and sequence seen in this run
  for (const Incoming& in : accepted) {
    const Packet& p = in.packet;
    if (p.to != config.address) {
      // Passed on unchanged: the signature is the sending town's, checked again where it goes.
      const std::filesystem::path folder = LinkFolder(directory, p.to);
      MakeFolder(folder);
      ReplaceFileAtomically(folder / PacketName(p.from, p.to, p.sequence), in.bytes);
      AddLog(state, Moment(now), "forwarded", p.from, p.sequence, "to " + p.to);
      ++result.forwarded;
      done.push_back(in.path);
      continue;
    }
    Received& received = state.received[p.from];
    const std::string id = p.from + "#" + std::to_string(p.sequence);
    if (received.Seen(p.sequence) || batch.count(id) != 0) {
      ++result.duplicates;
      AddLog(state, Moment(now), "duplicate", p.from, p.sequence);
      done.push_back(in.path);
      continue;
    }
    batch.insert(id);
    // A packet older than one applied already still brings its letters; its standings and news
    // are out of date.
    if (p.sequence > received.highest) {
      TownStanding& town = state.towns[p.from];
      town.town = p.town;
      town.board = p.board;
      town.night = p.night;
      town.day = today;
      town.cowboys = p.standings;
      town.news = p.news;
      town.news_day = today;
      if (p.from == config.coordinator && !p.nodes.empty()) nodes = p.nodes;
    }
    received.Mark(p.sequence);
    for (const Letter& letter : p.letters) {
      const auto addressee = std::find_if(players.begin(), players.end(), [&](const auto& r) {
        return IsCowboy(r) && Trimmed(r.CowboyFirst) == letter.to_first &&
               Trimmed(r.CowboyLast) == letter.to_last;
      });
      if (addressee != players.end()) {
        records.push_back(EncodeMail(MailFromLetter(letter, p.town, *addressee)));
        ++result.letters;
      } else if (!letter.returned) {
        Letter back = letter;
        back.returned = true;
        // Back to its writer: the addressee becomes the one it came from.
        back.to_first = letter.from_first;
        back.to_last = letter.from_last;
        back.from_first = letter.to_first;
        back.from_last = letter.to_last;
        back.from_town = config.town;
        state.returns.push_back({p.from, back});
        ++result.returned;
      }
    }
    AddLog(state, Moment(now), "received", p.from, p.sequence,
           std::to_string(p.standings.size()) + " cowboys, " + std::to_string(p.news.size()) +
               " news, " + std::to_string(p.letters.size()) + " letters");
    ++result.applied;
    done.push_back(in.path);
  }
  for (const auto& [path, reason] : refused) {
    AddLog(state, Moment(now), "refused", path.filename().string(), 0, reason);
    result.reasons.push_back(path.filename().string() + ": " + reason);
  }
  result.refused = refused.size();

  // The decisions, kept before anything is put in place.
  if (!config.IsCoordinator()) {
    if (!(nodes == ReadNodes(directory))) WriteNodes(directory, nodes);
  }
  const std::string mess = ReadGameFile(In(directory, kMailFile)).value_or("");
  json mail = json::array();
  for (const std::string& record : records) mail.push_back(HexText(record));
  const json journal = {{"state", EncodeState(state)},
                        {"mail_before", Digest(mess)},
                        {"mail_after", Digest(WithLetters(mess, records))},
                        {"mail", mail}};
  ReplaceFileAtomically(In(directory, kJournalFile), journal.dump() + "\n");
  FinishJournal(directory, lock, today);

  for (const std::filesystem::path& path : done) MoveAside(path, inbound / "done", "");
  for (const auto& [path, reason] : refused) MoveAside(path, inbound / "bad", reason);
  return result;
}

}  // namespace dustmarrow::league
