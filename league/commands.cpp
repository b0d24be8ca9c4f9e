// The tool's command line: the options before the command, the table of commands, and each
// command's own options. Human output by default, --json where a script wants it.
#include "league/commands.h"

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/game_lock.h"
#include "common/league_files.h"
#include "common/options.h"
#include "dustmarrow_version.h"
#include "league/night.h"
#include "league/town.h"

namespace dustmarrow::league {
namespace {

using nlohmann::json;

// What a command's own table read from its arguments; each command declares the part it takes.
struct Given {
  // One flag serves the four commands that declare it through JsonFlag. All commands declare into
  // the same Given, but only the chosen command runs and reads it.
  bool json = false;
  bool all_to_all = false;
  // An optional keeps an option left out apart from one given with a bad value: init and nodes add
  // answer the first with kUsage and the second with kRefused.
  std::optional<std::string> league, address, town, board, coordinator, coordinator_key;
  std::optional<std::string> key, write, take;  // nodes
  std::optional<std::string> outbound;          // export
  std::optional<std::string> inbound;           // import
  std::vector<std::string> positional;          // nodes add ADDRESS, nodes remove ADDRESS
};

// What one run of a command works with. The streams and the clock are references to RunLeague's
// arguments, so a Context must not outlive that call.
struct Context {
  std::filesystem::path directory;
  Given given;
  std::ostream& out;
  std::ostream& err;
  Clock& clock;
  // RunLeague initialises this field on each run; zero means a single try at the lock.
  double wait_seconds = 10;
};

// One row of kCommands. RunLeague calls declare for every row before it parses, then run for the
// chosen row alone; run returns the exit status, and a std::exception it throws is turned into
// kCannotRead there.
struct Command {
  std::string_view name;
  std::string_view summary;
  // The command's own table: its usage lines, what it does, and the options it takes.
  void (*declare)(OptionTable&, Given&);
  int (*run)(Context&);
};

// Returns kUsage so that a command can report and leave in one statement. NameArgument drops the
// result, because it has to return a name and leaves the status to its caller.
int Usage(Context& c, std::string_view command, std::string_view message) {
  c.err << "dustleague " << command << ": " << message << "\n"
        << "Try 'dustleague " << command << " --help'.\n";
  return kUsage;
}

// The game's files held as the nightly run holds them: no visit runs meanwhile, and a door that
// starts waits. Waits up to the --wait seconds for the visits in progress; nothing when they
// have not ended by then.
std::unique_ptr<GameLock> HoldGame(Context& c) {
  // A unique_ptr lets the lock pass to the caller, whose local variable then holds it until the
  // command returns or throws.
  auto lock = std::make_unique<GameLock>(c.directory);
  // The steady clock keeps the wait right when the system time is changed meanwhile.
  const auto start = std::chrono::steady_clock::now();
  while (!lock->TryOpenExclusive()) {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    // The limit is looked at only after a failed try, so --wait 0 still tries once. With 0.25 the
    // tries come at about 0, 0.1, 0.2 and 0.3 seconds, and the last failure gives up: the wait can
    // run over by one pause.
    if (waited.count() >= c.wait_seconds) return nullptr;
    lock->TryQueueExclusive();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return lock;
}

// The answer when HoldGame returned nothing. Callers use it before their first write, which is
// what makes the words "nothing was changed" true.
int Busy(Context& c, std::string_view command) {
  c.err << "dustleague " << command
        << ": callers are in the door or the nightly run is on; nothing was changed (try again "
           "later, or give --wait SECONDS)\n";
  return kBusy;
}

// A name typed by the sysop in UTF-8, as the game stores it.
std::optional<std::string> NameArgument(Context& c, std::string_view command, const char* what,
                                        const std::optional<std::string>& value,
                                        std::size_t width) {
  if (!value) {
    // A missing option and a bad one both come back as nothing. The caller tells them apart by
    // looking at its option again: absent is kUsage, present is kRefused.
    Usage(c, command, std::string("needs ") + what);
    return std::nullopt;
  }
  // The name is measured after conversion, since the width counts bytes of code page 437, one for
  // each character. An "é" typed as two bytes of UTF-8 takes one place here. Text that cannot be
  // converted and an empty name are refused alike.
  const auto cp437 = FromUtf8(*value);
  if (!cp437 || cp437->empty() || !NameFits(*cp437, width)) {
    c.err << "dustleague " << command << ": " << what << " must be 1 to " << width
          << " characters of code page 437, with no control character and no / or \\; "
             "nothing written\n";
    return std::nullopt;
  }
  return cp437;
}

// Checks every argument and looks for files already there before it writes anything, so each
// kRefused or kUsage return leaves the folder as it was. The writes then follow in the order key,
// node list, configuration.
int InitCommand(Context& c) {
  const Given& g = c.given;
  const std::optional<std::string>&league = g.league, &address = g.address, &town = g.town,
        &board = g.board, &coordinator = g.coordinator, &coordinator_key = g.coordinator_key;
  if (!address) return Usage(c, "init", "needs --address");
  Config config;
  const auto parsed = ParseAddress(*address);
  if (!parsed) {
    c.err << "dustleague init: '" << *address
          << "' is no FTN address (zone:net/node or zone:net/node.point); nothing written\n";
    return kRefused;
  }
  // The address is stored in the form AddressText gives it, not as typed, because other code
  // compares addresses as strings. "1:100/2.0" and "1:100/2" both become "1:100/2".
  config.address = AddressText(*parsed);
  const auto l = NameArgument(c, "init", "--league", league, kLeagueNameWidth);
  // The message is out already; this only picks the status, 64 when --league was left out and 1
  // when its value was refused. The town and board names below work the same way.
  if (!l) return league ? kRefused : kUsage;
  const auto t = NameArgument(c, "init", "--town", town, kTownNameWidth);
  if (!t) return town ? kRefused : kUsage;
  const auto b = NameArgument(c, "init", "--board", board, kBoardNameWidth);
  if (!b) return board ? kRefused : kUsage;
  config.league = *l;
  config.town = *t;
  config.board = *b;
  config.all_to_all = g.all_to_all;
  // Without --coordinator the hub is this town's own address, which makes it the league's
  // coordinator. Giving the own address as --coordinator comes to the same.
  const auto hub = coordinator ? ParseAddress(*coordinator) : parsed;
  if (!hub) {
    c.err << "dustleague init: '" << *coordinator << "' is no FTN address; nothing written\n";
    return kRefused;
  }
  config.coordinator = AddressText(*hub);
  // 32 bytes are 64 hexadecimal digits. The key is checked here because TakeNodeListFile later
  // decodes the stored text and uses the result without testing it.
  if (!config.IsCoordinator() && (!coordinator_key || !FromHex(*coordinator_key, 32))) {
    c.err << "dustleague init: a town that is not the coordinator needs --coordinator-key, the "
             "64 hexadecimal digits the coordinator's 'dustleague key' prints; nothing written\n";
    return kRefused;
  }
  // Either file alone is enough to refuse: a new key pair would replace the identity under which
  // the other towns know this one.
  for (const std::string_view name : {kLeagueConfigFile, kKeyFile}) {
    if (LinkStatus(In(c.directory, name))) {
      c.err << "dustleague init: " << In(c.directory, name).string()
            << " is there already: this town has joined a league; nothing written\n";
      return kRefused;
    }
  }
  const KeyPair keys = MakeKeyPair();
  // The coordinator stores its own new public key, and a --coordinator-key given to it is ignored.
  // Another town stores the key that was checked above.
  config.coordinator_key = config.IsCoordinator() ? HexText(keys.public_key) : *coordinator_key;
  {
    // Only the town's own user may read the secret key; created new, never through a link.
    File key(In(c.directory, kKeyFile), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    key.Append(HexText(keys.secret) + "\n");
    key.Sync();
    key.Close();
  }
  // The coordinator's list starts with the coordinator itself under number 1, so the first nodes
  // add writes number 2. Other towns get no list here; theirs comes from the coordinator.
  if (config.IsCoordinator()) {
    WriteNodes(c.directory,
               {{config.address, config.town, config.board, HexText(keys.public_key),
                 NightText(c.clock.Now()), ""}},
               1);
  }
  // The configuration comes last, so league.json does not appear before the key and the node list
  // that belong to it.
  WriteConfig(c.directory, config);
  c.out << "This town, " << config.town << " (" << config.address << "), joined the league "
        << config.league << ".\nIts public key, for the coordinator:\n"
        << HexText(keys.public_key) << "\n";
  return kDone;
}

// Works the public key out of the secret one each time, so league.key is the only key file this
// command depends on.
int KeyCommand(Context& c) {
  // The result is not used; the call is here for its failure, which ends the command before the
  // key is read.
  ReadConfig(c.directory);
  c.out << HexText(PublicKeyOf(ReadSecretKey(c.directory))) << "\n";
  return kDone;
}

// The signed node list as a file the coordinator sends out of band.
int WriteNodeListFile(Context& c, const Config& config, const std::string& file) {
  if (!config.IsCoordinator()) {
    c.err << "dustleague nodes: only the coordinator (" << config.coordinator
          << ") signs the node list; nothing written\n";
    return kRefused;
  }
  // The league's name and the sender's address go into the signed list because TakeNodeListFile
  // compares both with the receiving town's configuration.
  const NodeList list{config.league, config.address, ReadNodesSerial(c.directory),
                      ReadNodes(c.directory)};
  // The file is replaced as a whole, so whoever copies it to the towns does not pick up a
  // half-written list.
  ReplaceFileAtomically(file, SignNodeList(list, ReadSecretKey(c.directory)));
  c.out << "Wrote the node list (" << list.nodes.size() << " towns, number " << list.serial
        << ") to " << file << ", signed for the towns.\n";
  return kDone;
}

// A node list file taken in, when the coordinator signed it, it is newer than the one held and
// it says of this town what became of it.
int TakeNodeListFile(Context& c, const Config& config, const std::string& file) {
  // Gives every refusal of the file the same shape and status. The reason has to read on from the
  // file's name, as in "is not there".
  const auto refuse = [&](const std::string& why) {
    c.err << "dustleague nodes: " << file << " " << why << "; nothing taken\n";
    return kRefused;
  };
  if (config.IsCoordinator()) return refuse("is not for the coordinator, who keeps the list");
  std::optional<std::string> bytes;
  // Caught here so that an unreadable list counts as a refused file, status 1; left to RunLeague
  // it would end with status 2.
  try {
    bytes = ReadLeagueFile(file, kMaxPacketBytes);
  } catch (const std::exception& error) {
    return refuse(std::string("cannot be read: ") + error.what());
  }
  if (!bytes) return refuse("is not there");
  // The signature is checked against the coordinator's key kept since init, not against anything
  // the file says of itself.
  const auto read = ReadNodeList(*bytes, *FromHex(config.coordinator_key, 32));
  if (const auto* refusal = std::get_if<Refusal>(&read))
    return refuse("is refused: " + refusal->reason);
  const NodeList& list = std::get<NodeList>(read);
  // The signature shows only which key signed the list. The league and the sender must match as
  // well, or a list signed with the same key for another league would be taken.
  if (list.league != config.league || list.from != config.coordinator) {
    return refuse("is the node list of another league");
  }
  // The lock comes after the checks that need only the file and the configuration, so a bad file
  // is refused without waiting for callers. The held number is read under the lock, so that it
  // still holds when the list is written.
  const std::unique_ptr<GameLock> lock = HoldGame(c);
  if (!lock) return Busy(c, "nodes");
  const std::int64_t held = ReadNodesSerial(c.directory);
  // With number 7 held, a list numbered 6 is refused here, 7 changes nothing and ends with status
  // 0, and 8 replaces the list.
  if (list.serial < held) {
    return refuse("is older than the node list held (number " + std::to_string(list.serial) +
                  ", held " + std::to_string(held) + ")");
  }
  // A row for this town passes even when it carries a leaving date; only having no row at all is
  // refused. An empty list fails here too. The test comes before the one for an equal number, so
  // it applies to that list as well.
  if (std::none_of(list.nodes.begin(), list.nodes.end(),
                   [&](const Node& n) { return n.address == config.address; })) {
    return refuse("leaves this town out without saying it left");
  }
  if (list.serial == held) {
    c.out << "The node list number " << held << " is held already; nothing changed.\n";
    return kDone;
  }
  // The list replaces the one held as a whole and keeps the coordinator's number, against which
  // the next list is compared.
  WriteNodes(c.directory, list.nodes, list.serial);
  c.out << "Took the node list number " << list.serial << ": " << list.nodes.size() << " towns.\n";
  return kDone;
}

// Picks the form of the command: --write or --take first, then the plain listing when there are no
// positional arguments, then add or remove. Only the last two change the coordinator's list, and
// both do so under the lock.
int NodesCommand(Context& c) {
  const Given& g = c.given;
  const bool as_json = g.json;
  const std::optional<std::string>&town = g.town, &board = g.board, &key = g.key, &write = g.write,
        &take = g.take;
  const std::vector<std::string>& arguments = g.positional;
  const Config config = ReadConfig(c.directory);
  if (write || take) {
    // The two file forms exclude each other and any positional argument, so 'nodes add ADDRESS
    // --take FILE' is a usage error and not half obeyed.
    if (!arguments.empty() || (write && take)) {
      return Usage(c, "nodes", "takes one of --write FILE and --take FILE, and nothing else");
    }
    return write ? WriteNodeListFile(c, config, *write) : TakeNodeListFile(c, config, *take);
  }
  if (arguments.empty()) {
    const std::vector<Node> nodes = ReadNodes(c.directory);
    if (as_json) {
      json list = json::array();
      for (const Node& n : nodes) list.push_back(NodeJson(n));
      c.out << list.dump(2) << "\n";
      return kDone;
    }
    // Towns that have left are listed too, with the date. Names are stored in code page 437 and
    // converted for the terminal.
    for (const Node& n : nodes) {
      c.out << n.address << "  " << ToUtf8(n.town) << "  (" << ToUtf8(n.board) << ")  joined "
            << n.joined << (n.left.empty() ? "" : "  left " + n.left)
            << (n.address == config.coordinator ? "  coordinator" : "") << "\n";
    }
    if (nodes.empty()) c.out << "No node list yet: it comes with the coordinator's packets.\n";
    return kDone;
  }
  const std::string verb = arguments[0];
  // The verb is checked before the role and the address, so a mistyped command gets the usage
  // message on any town.
  if ((verb != "add" && verb != "remove") || arguments.size() != 2) {
    return Usage(c, "nodes", "is 'nodes', 'nodes add ADDRESS ...' or 'nodes remove ADDRESS'");
  }
  if (!config.IsCoordinator()) {
    c.err << "dustleague nodes: only the coordinator (" << config.coordinator
          << ") keeps the node list; nothing written\n";
    return kRefused;
  }
  const auto address = ParseAddress(arguments[1]);
  if (!address) {
    c.err << "dustleague nodes: '" << ShownArgument(arguments[1])
          << "' is no FTN address; nothing written\n";
    return kRefused;
  }
  // Rows hold addresses in AddressText's form, so the typed one is brought into it before the
  // search.
  const std::string text = AddressText(*address);
  // Held from reading the list to writing it back, so two changes made at once cannot lose one
  // another or use the same number.
  const std::unique_ptr<GameLock> lock = HoldGame(c);
  if (!lock) return Busy(c, "nodes");
  std::vector<Node> nodes = ReadNodes(c.directory);
  // The search also finds rows of towns that have left, because remove keeps them. Both verbs
  // therefore look at the left field as well.
  auto found =
      std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.address == text; });
  if (verb == "remove") {
    // Three cases are refused: an address not in the list, a town that has left already, whose
    // first date is kept, and the coordinator itself.
    if (found == nodes.end() || !found->left.empty() || text == config.address) {
      c.err << "dustleague nodes: " << text
            << " is no town of the league but this one; nothing "
               "written\n";
      return kRefused;
    }
    // The row is marked and not erased. ExportNight needs it to send letters for that town back to
    // their writers, and the town itself refuses a list that does not mention it.
    found->left = NightText(c.clock.Now());
    // Every change raises the number by one, since a town ignores a list whose number it already
    // holds.
    WriteNodes(c.directory, nodes, ReadNodesSerial(c.directory) + 1);
    c.out << "Removed " << text << " from the node list; the next export tells the towns.\n";
    return kDone;
  }
  const auto t = NameArgument(c, "nodes", "--town", town, kTownNameWidth);
  if (!t) return town ? kRefused : kUsage;
  const auto b = NameArgument(c, "nodes", "--board", board, kBoardNameWidth);
  if (!b) return board ? kRefused : kUsage;
  if (!key || !FromHex(*key, 32)) {
    c.err << "dustleague nodes: --key must be the town's public key, 64 hexadecimal digits; "
             "nothing written\n";
    return kRefused;
  }
  // Only a town still in the league counts as a duplicate; one that left may come back.
  if (found != nodes.end() && found->left.empty()) {
    c.err << "dustleague nodes: " << text << " is in the league already; nothing written\n";
    return kRefused;
  }
  // The empty last field is the leaving date, so the town counts as a member.
  const Node node{text, *t, *b, *key, NightText(c.clock.Now()), ""};
  // A returning town takes over its old row, with the new names, key and joining date, which keeps
  // one row for each address.
  if (found != nodes.end()) {
    *found = node;
  } else {
    nodes.push_back(node);
  }
  WriteNodes(c.directory, nodes, ReadNodesSerial(c.directory) + 1);
  c.out << "Added " << text << ", " << ToUtf8(*t) << ", to the node list; the next export "
        << "sends it to every town.\n";
  return kDone;
}

// Checks the folder and the configuration before it waits for the lock, so a wrong command line is
// answered at once. ExportNight does the work while the lock is held.
int ExportCommand(Context& c) {
  const std::optional<std::string>& outbound = c.given.outbound;
  const bool as_json = c.given.json;
  if (!outbound) return Usage(c, "export", "needs --outbound DIR, the mailer's outbound");
  std::error_code error;
  // With an error code the test does not throw: a path that is missing or cannot be looked at is
  // refused like one that is no folder.
  if (!std::filesystem::is_directory(*outbound, error)) {
    c.err << "dustleague export: " << *outbound << " is not a folder; nothing written\n";
    return kRefused;
  }
  // Read only to fail early when the configuration cannot be had; ExportNight reads it again for
  // itself.
  ReadConfig(c.directory);
  const std::unique_ptr<GameLock> lock = HoldGame(c);
  if (!lock) return Busy(c, "export");
  const ExportResult result = ExportNight(c.directory, *outbound, c.clock);
  if (as_json) {
    c.out << json{{"packets", result.packets},
                  {"letters", result.letters},
                  {"busy", result.busy_links}}
                 .dump(2)
          << "\n";
  } else {
    c.out << "Wrote " << result.packets.size()
          << (result.packets.size() == 1 ? " packet" : " packets") << " with " << result.letters
          << (result.letters == 1 ? " letter" : " letters") << " for the mailer.\n";
    // A busy link is no failure and the status stays 0: its packets are written and wait in
    // league-out/, where the next export finds them and attaches them.
    for (const std::string& link : result.busy_links) {
      c.out << "  The mailer is busy with " << link
            << ": its packets are attached at the next export.\n";
    }
  }
  return kDone;
}

// Goes through the same steps as ExportCommand, but its status also depends on what the packets
// were.
int ImportCommand(Context& c) {
  const std::optional<std::string>& inbound = c.given.inbound;
  const bool as_json = c.given.json;
  if (!inbound) return Usage(c, "import", "needs --inbound DIR, where the mailer puts what comes");
  std::error_code error;
  if (!std::filesystem::is_directory(*inbound, error)) {
    c.err << "dustleague import: " << *inbound << " is not a folder; nothing applied\n";
    return kRefused;
  }
  ReadConfig(c.directory);
  const std::unique_ptr<GameLock> lock = HoldGame(c);
  if (!lock) return Busy(c, "import");
  const ImportResult r = ImportNight(c.directory, *inbound, c.clock);
  if (as_json) {
    c.out << json{{"applied", r.applied},     {"duplicates", r.duplicates},
                  {"forwarded", r.forwarded}, {"refused", r.refused},
                  {"letters", r.letters},     {"returned", r.returned},
                  {"recovered", r.recovered}, {"reasons", r.reasons}}
                 .dump(2)
          << "\n";
  } else {
    if (r.recovered) c.out << "Finished the work of an import that was interrupted.\n";
    c.out << "Applied " << r.applied << ", passed on " << r.forwarded << ", already seen "
          << r.duplicates << ", refused " << r.refused << "; " << r.letters
          << " letters delivered, " << r.returned << " sent back.\n";
    for (const std::string& reason : r.reasons) c.out << "  refused " << reason << "\n";
  }
  // Here kRefused does not mean that nothing was written: one refused packet gives status 1 even
  // when the others were applied. A script that needs to know more can read the counts from
  // --json.
  return r.refused > 0 ? kRefused : kDone;
}

// Only reads, and takes no lock, so it answers at once while callers are in the door.
int StatusCommand(Context& c) {
  const bool as_json = c.given.json;
  const Config config = ReadConfig(c.directory);
  const State state = ReadState(c.directory);
  if (as_json) {
    json sent = json::object();
    for (const auto& [a, s] : state.sent) sent[a] = s;
    json received = json::object();
    // Only the highest sequence number from each town goes into the JSON, as the counterpart of
    // the last one sent.
    for (const auto& [a, r] : state.received) received[a] = r.highest;
    json log = json::array();
    for (const LogEntry& e : state.log) {
      log.push_back({{"when", e.when},
                     {"what", e.what},
                     {"peer", e.peer},
                     {"sequence", e.sequence},
                     {"note", e.note}});
    }
    // The league's and the town's names are converted because dump throws on a string that is not
    // valid UTF-8. The JSON carries the whole log, the text below only its end.
    c.out << json{{"league", ToUtf8(config.league)},
                  {"address", config.address},
                  {"town", ToUtf8(config.town)},
                  {"coordinator", config.coordinator},
                  {"sent", sent},
                  {"received", received},
                  {"log", log}}
                 .dump(2)
          << "\n";
    return kDone;
  }
  c.out << ToUtf8(config.town) << " (" << config.address << ") in the league "
        << ToUtf8(config.league) << ", coordinator " << config.coordinator
        << (config.IsCoordinator() ? " (this town)" : "") << "\n";
  for (const auto& [address, town] : state.towns) {
    c.out << "  " << address << "  " << ToUtf8(town.town) << ": standings of " << town.night << ", "
          << town.cowboys.size() << " cowboys\n";
  }
  // The text shows the last 20 entries: with 50 in the log it starts at index 30. The size is
  // unsigned, so without the test a log of 5 would wrap round to a huge start and show nothing.
  const std::size_t from = state.log.size() > 20 ? state.log.size() - 20 : 0;
  for (std::size_t i = from; i < state.log.size(); ++i) {
    const LogEntry& e = state.log[i];
    c.out << "  " << e.when << "  " << e.what << " " << e.peer;
    // An entry with sequence number 0 is shown without one.
    if (e.sequence > 0) c.out << " #" << e.sequence;
    if (!e.note.empty()) c.out << "  " << e.note;
    c.out << "\n";
  }
  if (state.log.empty()) c.out << "  Nothing sent or received yet.\n";
  return kDone;
}

// What each command's --help says it does.
constexpr const char kInitText[] =
    "Writes league.json and a new key pair; the secret key goes into league.key, mode 0600.\n"
    "Without --coordinator this town is the league's coordinator. Refuses when the town has\n"
    "joined a league already. Prints the public key to send to the coordinator.\n";

constexpr const char kNodesText[] =
    "Lists the towns of the league. On the coordinator, add and remove change the node list,\n"
    "which every packet to the towns carries, signed, from the next export on; --write FILE\n"
    "writes it signed into FILE, to send to the towns by any way at all. A town takes such a\n"
    "file with --take FILE: only when the coordinator signed it, it is not older than the list\n"
    "held and it does not leave this town out.\n";

constexpr const char kExportText[] =
    "Writes one packet for each other town (standings, yesterday's notable news, letters) into\n"
    "league-out/ and attaches them in the mailer's outbound DIR (BinkleyTerm style .flo\n"
    "lines, sent and then deleted by the mailer).\n";

constexpr const char kImportText[] =
    "Checks and applies every *.dlp packet in DIR: the towns' standings (league.dat), their\n"
    "news in the paper, letters into mess.dat. Each packet goes to DIR/done/, or to DIR/bad/\n"
    "with a .reason file beside it. The coordinator passes on what is for other towns.\n"
    "Exit status 1 when a packet was refused.\n";

constexpr const char kToolEpilogue[] =
    "Nightly: dustmaint && dustleague import --inbound IN && dustleague export --outbound OUT\n"
    "\n"
    "Exit status: 0 done, 1 refused (nothing written) or a packet refused, 2 a file could\n"
    "not be read or written, 64 a wrong command line, 75 the game's files are busy.\n";

// A text option's value, when it is given.
void OptionalText(OptionTable& table, std::optional<std::string>& value, OptionName option) {
  // The callback writes through a reference kept in the table, so the Given must stay where it is
  // until parsing is over. Returning nothing accepts the value; a returned string would be the
  // error message, as for --wait.
  table.Value(std::move(option),
              [&value](std::string_view, const std::string& text) -> std::optional<std::string> {
                value = text;
                return std::nullopt;
              });
}

void JsonFlag(OptionTable& table, Given& given) {
  table.Flag(given.json, {"json", 0, "", "the answer as JSON, for a script"});
}

// No option is marked as required in the table. InitCommand does that itself, and so can tell a
// missing option from a bad value.
void DeclareInit(OptionTable& table, Given& given) {
  table
      .Synopsis(
          "--league NAME --address ZONE:NET/NODE --town NAME --board NAME [--coordinator ADDRESS "
          "--coordinator-key KEY] [--all-to-all]")
      .Description(kInitText);
  OptionalText(table, given.league, {"league", 0, "NAME", "the league's name", "a name"});
  OptionalText(table, given.address,
               {"address", 0, "ZONE:NET/NODE", "this town's FTN address", "an address"});
  OptionalText(table, given.town, {"town", 0, "NAME", "this town's name", "a name"});
  OptionalText(table, given.board, {"board", 0, "NAME", "the board's name", "a name"});
  OptionalText(table, given.coordinator,
               {"coordinator", 0, "ADDRESS",
                "the coordinator's address (default: this town is the coordinator)", "an address"});
  OptionalText(table, given.coordinator_key,
               {"coordinator-key", 0, "KEY",
                "the coordinator's public key, as its 'dustleague key' prints it", "a key"});
  table.Flag(given.all_to_all,
             {"all-to-all", 0, "",
              "send each town its packets on its own link, not through the coordinator"});
}

void DeclareKey(OptionTable& table, Given&) {
  table.Description("Prints this town's public key, for the coordinator.\n");
}

// All forms of nodes share one table, so the parser cannot tell which options belong to which
// verb. NodesCommand sorts that out; --town, --board and --key are read by add alone.
void DeclareNodes(OptionTable& table, Given& given) {
  table.Synopsis("[--json]")
      .Synopsis("add ADDRESS --town NAME --board NAME --key KEY")
      .Synopsis("remove ADDRESS")
      .Synopsis("--write FILE")
      .Synopsis("--take FILE")
      .Description(kNodesText);
  JsonFlag(table, given);
  OptionalText(table, given.town, {"town", 0, "NAME", "add: the town's name", "a name"});
  OptionalText(table, given.board, {"board", 0, "NAME", "add: its board's name", "a name"});
  OptionalText(table, given.key, {"key", 0, "KEY", "add: its public key", "a key"});
  OptionalText(table, given.write,
               {"write", 0, "FILE", "write the signed node list into FILE", "a file"});
  OptionalText(table, given.take,
               {"take", 0, "FILE", "take the node list the coordinator signed", "a file"});
  table.Positionals(given.positional, "add|remove ADDRESS");
}

void DeclareExport(OptionTable& table, Given& given) {
  table.Synopsis("--outbound DIR [--json]").Description(kExportText);
  OptionalText(table, given.outbound,
               {"outbound", 0, "DIR", "the mailer's outbound folder", "a folder"});
  JsonFlag(table, given);
}

void DeclareImport(OptionTable& table, Given& given) {
  table.Synopsis("--inbound DIR [--json]").Description(kImportText);
  OptionalText(table, given.inbound,
               {"inbound", 0, "DIR", "where the mailer puts what comes", "a folder"});
  JsonFlag(table, given);
}

void DeclareStatus(OptionTable& table, Given& given) {
  table.Synopsis("[--json]").Description("What was sent and received, when, and from whom.\n");
  JsonFlag(table, given);
}

// A new command needs only a row here: RunLeague declares, finds and runs commands through this
// table. The name in the row is also what the parser gives back, so it must be unique.
constexpr Command kCommands[] = {
    {"init", "join this town to a league: its address, names and key pair", DeclareInit,
     InitCommand},
    {"key", "print this town's public key, for the coordinator", DeclareKey, KeyCommand},
    {"nodes", "the node list; on the coordinator: add, remove, --write FILE (--json)", DeclareNodes,
     NodesCommand},
    {"export", "after the nightly run: one packet for each town (--outbound DIR)", DeclareExport,
     ExportCommand},
    {"import", "take in the packets that came (--inbound DIR)", DeclareImport, ImportCommand},
    {"status", "what was sent and received, when, from whom (--json)", DeclareStatus,
     StatusCommand},
};

// The seconds of --wait, or a negative number when the text is none.
double WaitSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "0.5" gives 0.5, while "10s" stops at the "s" and gives -1.
  // The empty text needs its own test because strtod then stops at the end mark, as it does after
  // a good number. Infinity and NaN are refused, since HoldGame could never reach such a limit.
  if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) return -1;
  return seconds;
}

}  // namespace

int RunLeague(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              Clock& clock) {
  std::string directory = ".";
  double wait_seconds = 10;
  Given given;
  OptionTable table("dustleague");
  table.Synopsis("[-d DIR] [--wait SECONDS] COMMAND [ARGUMENTS]")
      .Description(
          "A Dustmarrow town's part in a league of towns on other boards; a mailer carries the\n"
          "packets between the folders.\n")
      .HelpText("this help; COMMAND --help tells about one command")
      .Version(std::string("dustleague (Dustmarrow) ") + kProductVersion, "the version")
      .Epilogue(kToolEpilogue);
  table.Text(directory, {"directory", 'd', "DIR",
                         "the game directory (default: the current directory)", "a directory"});
  // Not a whole number: the wait may be a fraction of a second.
  table.Value({"wait", 0, "SECONDS", "wait up to SECONDS for the callers in the door (default 10)",
               "a number of seconds"},
              [&](std::string_view option, const std::string& value) -> std::optional<std::string> {
                wait_seconds = WaitSeconds(value);
                // A zero wait is allowed. The negative answer of WaitSeconds becomes an error text
                // for the parser.
                if (wait_seconds >= 0) return std::nullopt;
                return ShownArgument(option) + " needs a number of seconds";
              });
  // Every command's options are declared before parsing, as the command is not known until then.
  // They all point into the one Given above.
  for (const Command& command : kCommands) {
    command.declare(table.Command(std::string(command.name), std::string(command.summary)), given);
  }
  const ParsedCommandLine parsed = table.Parse(arguments);
  // Help, the version and command line errors end here, before the game directory is looked at, so
  // --help works from any folder.
  if (parsed.ask != ParsedCommandLine::Ask::kRun) return Respond(parsed, out, err);
  const Command* command = nullptr;
  for (const Command& candidate : kCommands) {
    if (candidate.name == parsed.command) command = &candidate;
  }
  // The options table holds references into given, so it is moved out only now that parsing is
  // done.
  Context context{directory, std::move(given), out, err, clock, wait_seconds};
  std::error_code error;
  // Checked once for all commands, before any of them reads or writes a file. The error code form
  // does not throw, which matters because this stands outside the try block.
  if (!std::filesystem::is_directory(context.directory, error)) {
    err << "dustleague: " << context.directory.string() << " is not a game directory\n";
    return kCannotRead;
  }
  // Catches what the commands do not handle themselves, such as a failed read or write. A game
  // lock held by the command has been released by the time the handler runs.
  try {
    return command->run(context);
  } catch (const std::exception& failure) {
    // Output already given is flushed first, so that it stands before the error message when both
    // streams go to one terminal.
    out.flush();
    err << "dustleague " << command->name << ": " << failure.what() << '\n';
    return kCannotRead;
  }
}

}  // namespace dustmarrow::league
