/*
 * Turns the bytes of a BBSDEV.DRP into a DoorInfo, or into a refusal that says what is wrong.
 * SplitBbsdevLines cuts the bytes into lines and refuses bad encoding, control characters and
 * excess length; Reader then checks the version, the line count and the fields, and after that
 * fills info_, noting where values came from and letting options replace them. info_ lives inside
 * the shared reader, which also takes the refusals and gives the result, so a step that refuses
 * has only to stop.
 */
#include "door/bbsdev_drop.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "common/clock.h"
#include "common/cp437.h"
#include "common/text.h"
#include "common/whole_number.h"
#include "door/drop_reading.h"

namespace dustmarrow {
namespace {

const std::string kFile = "BBSDEV.DRP";
// More than any board writes; the same bounds as the other drop files.
constexpr std::size_t kLargestFile = 64 * 1024;
// In bytes of UTF-8, line end not counted. It doubles as the digit limit for the access level, so
// a number that fits on a line is not refused for its length.
constexpr std::size_t kLongestLine = 1024;
// The lines of format version 1.0; a later 1.x may add more after them.
constexpr std::size_t kLines = 19;
constexpr long kHighestNode = 99999;
// The game's screen: smaller, and its pages and boxes break.
constexpr long kGameColumns = 80;
constexpr long kGameRows = 24;

// What each line holds, as the refusals name it.
constexpr std::array<const char*, kLines> kLineNames = {
    "the format version", "the comm type",      "the comm parameter", "the caller's alias",
    "the caller's key",   "the screen width",   "the screen height",  "ANSI available",
    "RIP available",      "the terminal",       "the deadline",       "the character set",
    "the language",       "the board software", "the board's name",   "the sysop's alias",
    "the access level",   "the node number",    "the local display",
};

using drop_files::Quoted;

std::string Where(std::size_t number) {
  return kFile + " line " + std::to_string(number);
}

// Decimal digits and nothing else (no sign, no blank), at most `most` of them, as a number. Only
// the access level may have more digits than a long holds: it reads as the largest long then.
std::optional<long> Digits(std::string_view text, std::size_t most = 9) {
  // Too many digits give nothing, not the largest long. The default of nine digits stays below
  // 2,147,483,647, so with it the cap is out of reach.
  constexpr long kLargest = std::numeric_limits<long>::max();
  const WholeReading reading = ReadWholeNumber(text, 0, kLargest, {.most_digits = most});
  if (reading.fault == WholeFault::kAbove) return kLargest;
  if (!reading.value) return std::nullopt;
  return static_cast<long>(*reading.value);
}

// "YYYY-MM-DDTHH:MM:SSZ" as an epoch second; nothing for any other form or an impossible date.
// A leap second (:60) is the moment after :59.
std::optional<std::int64_t> UtcMoment(std::string_view text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  // Each field must be digits through its whole width: " 5" or "+5" for a month gives nothing.
  const auto field = [&](std::size_t at, std::size_t length) {
    return Digits(text.substr(at, length), length);
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The month has to be in range before it picks an entry of kDays below.
  if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // For 2023-02-29 the limit is 28 and the date is refused; 2024 is a leap year, so its limit is
  // 29.
  if (*day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) return std::nullopt;
  const std::int64_t days =
      DaysFromCivil(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
  // 23:59:60 comes to 82800 + 3540 + 60 = 86400 seconds, the same moment as the next midnight.
  return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::string UtcText(std::int64_t moment) {
  const CivilTime t = CivilFromEpoch(moment);
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + "T" + two(t.hour) + ":" +
         two(t.minute) + ":" + two(t.second) + "Z";
}

// UTF-8 text as the game's code page 437: a character it lacks becomes "?". The file's text was
// checked whole before, so nothing here is malformed.
std::string GameText(std::string_view utf8) {
  std::string text;
  Utf8ToCp437 converter;
  for (const char c : utf8) converter.Add(static_cast<unsigned char>(c), text);
  return text;
}

// The character set of line 12 as the door sends it; nothing for a name the door does not know.
std::optional<Charset> CharsetOf(std::string_view name) {
  // Letter case does not count, but blanks do: the line comes here untrimmed, so "UTF-8" with a
  // blank after it is an unknown name.
  const std::string upper = Upper(name);
  if (upper == "UTF-8" || upper == "UTF8") return Charset::kUtf8;
  if (upper == "IBM437" || upper == "CP437" || upper == "IBM-437" || upper == "437") {
    return Charset::kCp437;
  }
  return std::nullopt;
}

// The format's own rules are here; where the caller is (standard I/O, a socket, the options that
// win over the file) is the shared reader's, as for every board file.
class Reader {
 public:
  // The time is fixed once for the whole reading, so the deadline check and the minutes left
  // agree.
  Reader(const std::vector<std::string>& lines, const DoorOptions& options,
         const DescriptorProbe& probe, std::int64_t now)
      : lines_(lines),
        options_(options),
        now_(now),
        shared_(DropType::kBbsdev, lines, options, probe) {}

  DoorInfoResult Read() {
    if (Format()) Take();
    return shared_.Result();
  }

 private:
  // Numbers count from 1, as in the messages, and are not checked here; Format makes sure that the
  // lines exist before Take asks for them.
  const std::string& Line(std::size_t number) const { return lines_[number - 1]; }
  bool Refuse(const std::string& text) {
    shared_.Refuse(text);
    return false;
  }
  bool Refuse(std::size_t number, const std::string& what) {
    return Refuse(Where(number) + ": " + what);
  }
  void Note(const std::string& text) { shared_.Note(text); }

  // Line 1 and the count of lines that version has.
  bool Format() {
    if (lines_.empty()) return Refuse(kFile + " is empty: line 1 should hold the format version");
    const std::string& version = Line(1);
    // Split at the first dot, so "1.2.3" leaves "2.3" as the minor part, which is not all digits
    // and is refused.
    const std::size_t dot = version.find('.');
    const std::optional<long> major =
        dot == std::string::npos ? std::nullopt : Digits(std::string_view(version).substr(0, dot));
    const std::optional<long> minor =
        dot == std::string::npos ? std::nullopt : Digits(std::string_view(version).substr(dot + 1));
    if (!major || !minor) {
      return Refuse(1, "the format version " + Quoted(version) + " is not MAJOR.MINOR");
    }
    if (*major != 1) {
      return Refuse(1, "format version " + version +
                           (*major > 1 ? " is newer than" : " is not one") +
                           " the door reads (it reads 1.x)");
    }
    if (lines_.size() < kLines) {
      // The first absent line is named: with 17 lines, missing is 18 and kLineNames[17] gives "the
      // node number".
      const std::size_t missing = lines_.size() + 1;
      return Refuse(kFile + " has no line " + std::to_string(missing) + " (" +
                    kLineNames[missing - 1] + "): format version " + version + " has " +
                    std::to_string(kLines) + " lines");
    }
    if (*minor == 0 && lines_.size() > kLines) {
      return Refuse(kLines + 1, "one line too many: format version 1.0 has exactly " +
                                    std::to_string(kLines) + " lines");
    }
    return true;
  }

  bool NotEmpty(std::size_t number) {
    if (!Trim(Line(number)).empty()) return true;
    return Refuse(number, std::string(kLineNames[number - 1]) + " is empty");
  }
  // Exactly one capital letter: "y", or "Y" with a blank after it, is refused.
  bool YesNo(std::size_t number) {
    if (Line(number) == "Y" || Line(number) == "N") return true;
    return Refuse(number, std::string(kLineNames[number - 1]) + " " + Quoted(Line(number)) +
                              " is not Y or N");
  }
  std::optional<long> ScreenSize(std::size_t number) {
    const std::optional<long> size = Digits(Line(number));
    if (size && *size >= 1 && *size <= 65535) return size;
    Refuse(number, std::string(kLineNames[number - 1]) + " " + Quoted(Line(number)) +
                       " is not a number from 1 to 65535");
    return std::nullopt;
  }

  void Take() {
    // Every line is checked before anything is taken from one: the first rule broken is the one
    // the sysop hears of.
    const std::string& comm = Line(2);
    const bool hardware =
        comm == "serial" || comm == "winserial" || comm == "uart" || comm == "fossil";
    if (comm != "local" && comm != "stdio" && comm != "socket" && !hardware) {
      Refuse(2, "the comm type " + Quoted(comm) +
                    " is not local, stdio, socket, serial, winserial, uart or fossil");
      return;
    }
    std::optional<long> socket;
    if (comm == "socket") {
      socket = Digits(Line(3), 5);
      if (!socket || *socket > 65535) {
        Refuse(3, "the socket " + Quoted(Line(3)) + " is not a descriptor number");
        return;
      }
    } else if (!hardware && !Line(3).empty()) {
      Refuse(3, Quoted(Line(3)) + " for " + comm + ", which takes no comm parameter");
      return;
    }
    if (!NotEmpty(4) || !NotEmpty(5)) return;
    const std::optional<long> columns = ScreenSize(6);
    if (!columns) return;
    const std::optional<long> rows = ScreenSize(7);
    if (!rows || !YesNo(8) || !YesNo(9)) return;
    std::optional<std::int64_t> deadline;
    if (!Line(11).empty()) {
      deadline = UtcMoment(Line(11));
      if (!deadline) {
        Refuse(11, "the deadline " + Quoted(Line(11)) +
                       " is not a time in UTC as YYYY-MM-DDTHH:MM:SSZ");
        return;
      }
      // A deadline equal to now counts as passed, so what goes on to Minutes is at least one
      // second away.
      if (*deadline <= now_) {
        Refuse(11, "the deadline " + Line(11) + " has passed (it is " + UtcText(now_) + ")");
        return;
      }
    }
    for (const std::size_t number : {12, 13, 14, 15, 16}) {
      if (!NotEmpty(number)) return;
    }
    const std::string& access = Line(17);
    if (!Digits(access, kLongestLine) && access != "sysop" && access != "cosysop") {
      Refuse(17, "the access level " + Quoted(access) + " is not a whole number, sysop or cosysop");
      return;
    }
    const std::optional<long> node = Digits(Line(18));
    if (!node || *node > kHighestNode) {
      Refuse(18, "the node number " + Quoted(Line(18)) + " is not a whole number from 0 to " +
                     std::to_string(kHighestNode));
      return;
    }
    if (!YesNo(19)) return;

    // Of the steps from here to the screen note only Caller can refuse. The others still run after
    // that, but the refused() tests below keep CallerLine and Telnet from adding a second refusal.
    Caller();
    Minutes(deadline);
    const bool colour = Line(8) == "Y";
    info_.GraphicsMode = colour ? "COLOR" : "MONO";
    Note(std::string(colour ? "ANSI colour" : "plain text") + " (" + Where(8) + " " +
         Quoted(Line(8)) + ")");
    Board();
    Node(*node);
    CharacterSet();
    // Either side being short is enough: 132 by 20 is small, 80 by 24 is not.
    info_.small_screen = *columns < kGameColumns || *rows < kGameRows;
    Note("screen: " + std::to_string(*columns) + " by " + std::to_string(*rows) + " (" + Where(6) +
         " and 7)" + (info_.small_screen ? ", smaller than 80 by 24: the caller is warned" : ""));
    if (!shared_.refused()) CallerLine(comm, hardware, socket);
    // Has to follow CallerLine, which settles the kind of line that Telnet looks at.
    if (!shared_.refused()) Telnet(comm == "socket");
  }

  void Caller() {
    if (options_.name_key == DoorOptions::NameKey::kRealName) {
      Refuse("--real-name: " + kFile + " gives only the caller's alias");
      return;
    }
    const std::string_view alias = Trim(Line(4));
    info_.CallerName = GameText(alias);
    Note("caller: " + Quoted(alias) + " (" + Where(4) + ", the alias)");
    // Kept byte for byte, neither trimmed nor converted to code page 437, where different
    // characters could both become "?" and make two keys equal.
    info_.caller_key = Line(5);
    Note("caller's key: " + Quoted(info_.caller_key) + " (" + Where(5) + ")");
  }

  void Minutes(std::optional<std::int64_t> deadline) {
    if (!deadline) {
      info_.minutes_left = std::to_string(kLongestBbsdevVisit);
      Note("minutes left: " + info_.minutes_left + ", the door's longest visit (no deadline on " +
           Where(11) + ")");
      return;
    }
    // Whole minutes, rounded down: 119 seconds give 1 and 59 seconds give 0.
    const std::int64_t minutes = (*deadline - now_) / 60;
    info_.minutes_left = std::to_string(std::min<std::int64_t>(minutes, kLongestBbsdevVisit));
    Note("minutes left: " + info_.minutes_left + " (" + Where(11) + ", " + Line(11) +
         (minutes > kLongestBbsdevVisit ? ", held to the door's longest visit)" : ")"));
  }

  void Board() {
    const std::string_view software = Trim(Line(14));
    info_.board_software = GameText(software);
    Note("board software: " + Quoted(software) + " (" + Where(14) + ")");
    if (options_.bbs_name) {
      info_.BbsName = *options_.bbs_name;
      Note("board: " + Quoted(info_.BbsName) + " (--bbs)");
      return;
    }
    const std::string_view name = Trim(Line(15));
    info_.BbsName = GameText(name);
    Note("board: " + Quoted(name) + " (" + Where(15) + ")");
  }

  void Node(long node) {
    if (options_.node) {
      info_.node = *options_.node;
      Note("node: " + std::to_string(info_.node) + " (--node)");
      return;
    }
    info_.node = static_cast<int>(node);
    Note("node: " + std::to_string(info_.node) + " (" + Where(18) + ")");
  }

  void CharacterSet() {
    if (options_.charset_given) {
      Note("character set: as --charset says, not " + Quoted(Line(12)) + " of " + Where(12));
      return;
    }
    const std::optional<Charset> charset = CharsetOf(Line(12));
    info_.charset = charset.value_or(Charset::kCp437);
    const std::string name = info_.charset == Charset::kUtf8 ? "UTF-8" : "code page 437";
    Note("character set: " + name + ", no probe (" + Where(12) + " " + Quoted(Line(12)) +
         (charset ? ")" : ", which the door does not know)"));
  }

  // An explicit option wins; else the file's comm type.
  void CallerLine(const std::string& comm, bool hardware, std::optional<long> socket) {
    // True ends the matter before the comm type is looked at, so a file that says fossil is still
    // usable with a line option.
    if (shared_.LineOption()) return;
    const std::string says = Where(2) + " says " + comm;
    if (hardware) {
      Refuse(2, "the comm type " + Quoted(comm) +
                    " is a hardware line, which the door does not take (it takes local, stdio and "
                    "socket)");
    } else if (comm == "socket") {
      Socket(static_cast<int>(*socket), says + " on line 3's descriptor");
    } else if (comm == "local") {
      // The board's own terminal, but the one at it is a caller like any other: the sysop's keys
      // belong only to a game he starts himself (LOCAL).
      Stdio(says + ": a caller at the board's terminal, without the sysop's keys");
    } else {
      Stdio(says);
    }
  }

  void Stdio(const std::string& why) { shared_.Stdio(why); }
  void Socket(int descriptor, const std::string& why) { shared_.Socket(descriptor, why); }

  // The file's socket is raw, as the format says: telnet only with --telnet. The --socket option
  // keeps its own default, telnet on.
  void Telnet(bool file_socket) {
    const bool option_socket = options_.line == DoorOptions::Line::kSocket;
    // Taken from the line as settled, not from the comm type, because an option may have put
    // another line in the file's place.
    const bool socket = info_.line.kind == LineRequest::Kind::kSocket;
    // With neither --telnet nor --no-telnet, a socket from the file gives false and one from
    // --socket gives true; either option overrides both.
    info_.line.telnet = options_.telnet.value_or(option_socket);
    // On the file's socket --negotiate therefore needs --telnet beside it.
    if (options_.negotiate && (!socket || !info_.line.telnet)) {
      Refuse("--negotiate: only the door's own telnet socket (a socket with telnet) is negotiated");
      return;
    }
    info_.line.negotiate = options_.negotiate;
    Note(std::string(info_.line.telnet ? "telnet on the line" : "no telnet on the line") +
         (options_.telnet ? " (" + std::string(*options_.telnet ? "--telnet" : "--no-telnet") + ")"
          : file_socket && !option_socket ? " (" + kFile + "'s socket is raw)"
                                          : std::string(" (the default for this line)")) +
         (info_.line.negotiate ? ", the door negotiates (--negotiate)" : ""));
  }

  const std::vector<std::string>& lines_;
  const DoorOptions& options_;
  const std::int64_t now_;
  drop_files::FileReader shared_;
  // Must stay declared after shared_: members are initialised in the order of declaration, and
  // this one refers into it.
  DoorInfo& info_ = shared_.info();
};

}  // namespace

// Lines come out still in UTF-8, without their line ends. On a refusal the lines read so far are
// dropped, so a caller gets lines or a refusal, not both. An empty file gives neither and is left
// for Format to refuse.
BbsdevLinesResult SplitBbsdevLines(std::string_view bytes) {
  BbsdevLinesResult result;
  const auto refuse = [&](const std::string& text) {
    result.lines.clear();
    result.refusal = text;
    return result;
  };
  if (bytes.size() > kLargestFile) {
    return refuse(kFile + " is larger than " + std::to_string(kLargestFile / 1024) +
                  " KiB: not a drop file a board writes");
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    return refuse(Where(1) + " begins with a byte-order mark, which " + kFile + " must not have");
  }
  Utf8Decoder decoder;
  std::string line;
  // Tells a last line without LF from nothing after the last LF: "1.0", LF, "local" gives two
  // lines, and one more LF at the end does not add a third.
  bool open_line = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t number = result.lines.size() + 1;
    const auto c = static_cast<unsigned char>(bytes[i]);
    // In the middle of a character there may be no piece to check yet. The tests here see code
    // points; the raw bytes join the line further down.
    for (const Utf8Decoder::Piece& piece : decoder.Add(c)) {
      if (piece.malformed) return refuse(Where(number) + " is not valid UTF-8");
      const char32_t code = piece.code_point;
      if (code == '\r') {
        // A CR is dropped only right before LF; the LF itself then ends the line.
        if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
          return refuse(Where(number) + " ends in a CR without its LF");
        }
        continue;
      }
      if (code == '\n') {
        result.lines.push_back(std::move(line));
        line.clear();
        open_line = false;
        continue;
      }
      // C0, DEL and C1: none belongs in a field, and each could reach a terminal as a control.
      if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        // A tab is refused here too. C1 takes two bytes in UTF-8 (U+0085 is C2 85), so it has to
        // be told by its code point.
        return refuse(Where(number) + " holds control characters: not a drop file a board writes");
      }
    }
    // The continue statements above end only a turn of the loop over pieces, so line ends are kept
    // out of the line here.
    if (c == '\r' || c == '\n') continue;
    if (line.size() >= kLongestLine) {
      return refuse(Where(number) + " is longer than " + std::to_string(kLongestLine) +
                    " bytes: not a drop file a board writes");
    }
    line += static_cast<char>(c);
    open_line = true;
  }
  if (decoder.Pending()) return refuse(Where(result.lines.size() + 1) + " is not valid UTF-8");
  if (open_line) result.lines.push_back(std::move(line));
  return result;
}

// For lines already split: their version and count are still checked, but not their encoding or
// length.
DoorInfoResult DoorInfoFromBbsdevLines(const std::vector<std::string>& lines,
                                       const DoorOptions& options, const DescriptorProbe& probe,
                                       std::int64_t now) {
  return Reader(lines, options, probe, now).Read();
}

DoorInfoResult DoorInfoFromBbsdev(std::string_view bytes, const DoorOptions& options,
                                  const DescriptorProbe& probe, std::int64_t now) {
  const BbsdevLinesResult split = SplitBbsdevLines(bytes);
  if (!split.refusal.empty()) return {std::nullopt, split.refusal};
  return DoorInfoFromBbsdevLines(split.lines, options, probe, now);
}

}  // namespace dustmarrow
