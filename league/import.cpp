// The night's import: packets checked, decided in a journal, and put in place file by file.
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
#include "league/night.h"
#include "league/night_files.h"
#include "league/town.h"

namespace dustmarrow::league {
namespace {

using nlohmann::json;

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

// The cowboy of this town a letter is for, or the end of `players`.
std::vector<PlayerRecord>::const_iterator Addressee(const std::vector<PlayerRecord>& players,
                                                    const Letter& letter) {
  return std::find_if(players.begin(), players.end(), [&](const PlayerRecord& r) {
    return IsCowboy(r) && Trimmed(r.CowboyFirst) == letter.to_first &&
           Trimmed(r.CowboyLast) == letter.to_last;
  });
}

// `records` placed in the mail file as the door places a letter: in the first free record, else
// after the last.
std::string WithLetters(std::string mess, const std::vector<std::string>& records) {
  const std::int64_t whole = static_cast<std::int64_t>(mess.size() / kMailRecordLength);
  mess.resize(mess.size() - mess.size() % kMailRecordLength);  // a torn last record goes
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
  // Letters the export sent back to their writers here, their town having left the league: in
  // the mail with the rest, under the same journal. One whose writer has gone too is dropped.
  std::vector<ReturnedLetter> elsewhere;
  for (const ReturnedLetter& r : state.returns) {
    if (r.address != config.address) {
      elsewhere.push_back(r);
      continue;
    }
    const auto writer = Addressee(players, r.letter);
    if (writer != players.end()) {
      records.push_back(EncodeMail(MailFromLetter(r.letter, config.town, *writer)));
      ++result.letters;
    }
  }
  state.returns = std::move(elsewhere);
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
      const auto addressee = Addressee(players, letter);
      if (addressee != players.end()) {
        records.push_back(EncodeMail(MailFromLetter(letter, p.town, *addressee)));
        ++result.letters;
      } else if (!letter.returned) {
        state.returns.push_back({p.from, SentBack(letter, config.town)});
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
