// What the readers of the board's files share, inside the door only: the small line and number
// helpers, and FileReader, which gathers one file's DoorInfo, its refusal and its --verbose notes.
// The fields every file has somewhere are read here (drop_fields.cpp); where the caller is, once
// a reader knows what its file says, is chosen here too (line_choice.cpp), so every format takes
// the same rules for standard I/O, sockets, serial ports, telnet and the options that win over
// the file. Each format's own reader is a function of its own file (door32_sys.cpp,
// door_sys.cpp, dorinfo_def.cpp, own_door_files.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.h"

namespace dustmarrow::drop_files {

// Longer than any line a board writes into a drop file; a longer one means the file is not one.
constexpr std::size_t kLongestDropLine = 1024;

std::string Quoted(std::string_view text);
const std::string* LineAt(const std::vector<std::string>& lines, std::size_t number);
// The line `number` (from 1), empty when the file has no such line.
std::string LineOf(const std::vector<std::string>& lines, std::size_t number);
// A whole number written alone on its line (blanks around it allowed), or nothing.
std::optional<long> WholeNumber(std::string_view text);
// The colour table's entries for an ANSI caller, the plain text's for the others.
std::string Graphics(bool colour);
// The port number of "COM0" to "COM99" (a trailing colon allowed, as DOOR.SYS writes it).
std::optional<int> ComNumber(std::string_view text);
// The register addresses of a PC's four standard serial ports: base plus 4 and plus 6.
void StandardAddresses(int port, DoorInfo& info);

class FileReader {
 public:
  FileReader(DropType type, const std::vector<std::string>& lines, const DoorOptions& options,
             const DescriptorProbe& probe)
      : name_(DropTypeName(type)), lines_(lines), options_(options), probe_(probe) {
    info_.type = type;
  }

  DoorInfo& info() { return info_; }
  bool refused() const { return !refusal_.empty(); }
  DoorInfoResult Result();

  void Refuse(const std::string& text);
  void Note(const std::string& text) { info_.chosen.push_back(text); }

  std::string Where(std::size_t number) const { return name_ + " line " + std::to_string(number); }

  // ---- The fields (drop_fields.cpp) ----
  // A line the door cannot do without.
  const std::string* Required(std::size_t number, std::string_view what);

  // The fields every board file has somewhere: each reads the line `number` of the file.
  void Minutes(std::size_t number);
  void Speed(std::size_t number);
  void Node(std::size_t number);

  // The board's name: --bbs, else the file's (`number`, 0 for none), else "the BBS".
  void BbsName(std::size_t number);

  // The board program's name (`number`), which the line sending the caller back names.
  void BoardSoftware(std::size_t number);

  // The caller's name from the real-name line and the handle line (0 when the file has none).
  void CallerName(std::string real_name, std::size_t real_line, std::size_t handle_line);

  void Colour(bool colour, const std::string& why);

  // ---- Where the caller is (line_choice.cpp) ----
  // The caller on a serial port the file names.
  void Serial(int port, std::size_t port_line, std::size_t speed_line);

  // A board's file that says the caller is local. Boards write that for a remote caller on the
  // pseudo-terminal they made for the door, which is a terminal like the sysop's own: were it read
  // as a game at the sysop's keyboard, the caller would have the sysop's keys, the shell among
  // them. So it is the caller on standard I/O, without those keys, whatever standard input is; a
  // local game is only ever the sysop's explicit LOCAL.
  void Local(const std::string& why);

  void Stdio(const std::string& why);
  void Socket(int descriptor, const std::string& why);

  // --stdio, --socket or --connect: an explicit option always wins over the file.
  bool LineOption();

  // Telnet on a socket the board handed down, off elsewhere, unless the options say.
  void Telnet();

  const std::vector<std::string>& lines() const { return lines_; }
  const DescriptorProbe& probe() const { return probe_; }

 private:
  std::string name_;
  const std::vector<std::string>& lines_;
  const DoorOptions& options_;
  const DescriptorProbe& probe_;
  DoorInfo info_;
  std::string refusal_;
};

// One reader per board format, each filling `r` from the file's lines.
void ReadDoor32(FileReader& r);
void ReadDoorSys(FileReader& r);
void ReadDorInfo(FileReader& r);

}  // namespace dustmarrow::drop_files
