// dustguns: the sysop's tool for the gun shop's price list. It lists a guns.dat as text and builds
// a guns.dat from such text, so that the guns can be changed with any text editor.
//
//   dustguns list GUNS.DAT              the list on standard output, in the text form of gun_list.h
//   dustguns check GUNS.TXT             reports what is wrong with a list, writes nothing
//   dustguns build GUNS.TXT GUNS.DAT    writes GUNS.DAT from the list
//
// A list with any error is never written, and an existing GUNS.DAT is replaced only once the new
// one is complete on disk, so the door never finds half a price list. Exit status: 0 done, 1 a
// list or a file was refused, 64 the command line was wrong. -h or --help prints the usage.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/guns.h"
#include "common/options.h"
#include "common/record_file.h"
#include "common/text_file.h"
#include "dustmarrow_version.h"
#include "admin/gun_list.h"

namespace dustmarrow {
namespace {

constexpr int kRefused = 1;

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  TextReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

void Report(const std::string& file, const GunListProblem& problem, const char* kind) {
  std::cerr << file;
  if (problem.line > 0) std::cerr << ':' << problem.line;
  std::cerr << ": " << kind << ": " << problem.reason << '\n';
}

// Reads and checks a list, reporting every problem; the guns only when there was no error.
bool ReadGunList(const std::string& text_path, std::vector<GunRecord>& guns) {
  const GunList list = ParseGunList(ReadLines(text_path));
  for (const GunListProblem& problem : list.errors) Report(text_path, problem, "error");
  for (const GunListProblem& problem : list.warnings) Report(text_path, problem, "warning");
  if (!list.errors.empty()) return false;
  guns = list.guns;
  return true;
}

// The guns replace the file in one step, never half a list: see ReplaceFileAtomically.
void WriteGunsFile(const std::filesystem::path& path, const std::vector<GunRecord>& guns) {
  std::string bytes;
  for (const GunRecord& gun : guns) bytes += EncodeGun(gun);
  ReplaceFileAtomically(path, bytes);
}

int List(const std::filesystem::path& path) {
  // Read-only on purpose: an installed guns.dat is often not writable by the sysop who lists it.
  // As a game file: a link or a named pipe under the name is refused, never waited on.
  const std::string bytes = OpenGameFile(path, O_RDONLY).ReadAll();
  if (bytes.size() % kGunRecordLength != 0) {
    std::cerr << path.string() << ": warning: " << bytes.size()
              << " bytes is not a whole number of 48-byte records\n";
  }
  // The door counts the records the same way: the length over 48, rounded to the nearest.
  const auto count = static_cast<std::size_t>(
      RecordCount(static_cast<std::int64_t>(bytes.size()), kGunRecordLength));
  std::string out = GunListHeading() + "\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * kGunRecordLength;
    const std::string_view record =
        offset < bytes.size() ? std::string_view(bytes).substr(offset) : std::string_view();
    out += FormatGunLine(DecodeGun(record)) + "\n";
  }
  std::cout << out << std::flush;
  return std::cout ? 0 : kRefused;
}

int Check(const std::string& text_path) {
  std::vector<GunRecord> guns;
  return ReadGunList(text_path, guns) ? 0 : kRefused;
}

int Build(const std::string& text_path, const std::filesystem::path& guns_path) {
  std::vector<GunRecord> guns;
  if (!ReadGunList(text_path, guns)) {
    std::cerr << "dustguns: " << guns_path.string() << " not written\n";
    return kRefused;
  }
  WriteGunsFile(guns_path, guns);
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  std::string list_file;
  std::string check_file;
  std::string build_text;
  std::string build_file;
  OptionTable table("dustguns");
  table.HelpText("this text; COMMAND --help tells about one command")
      .Version(std::string("dustguns (Dustmarrow) ") + kProductVersion, "the tool's version")
      .Epilogue("Exit status: 0 done, 1 a list or a file refused, 64 a wrong command line.\n");
  OptionTable& list = table.Command(
      "list", "the price list of GUNS.DAT as text, one gun a line: name, cost, strength");
  list.Description(
      "The price list of GUNS.DAT on standard output, in the form that build reads.\n");
  list.Positional(list_file, "GUNS.DAT");
  OptionTable& check =
      table.Command("check", "what is wrong with the text list GUNS.TXT; writes nothing");
  check.Description("Reports the errors and warnings of the text list GUNS.TXT; writes nothing.\n");
  check.Positional(check_file, "GUNS.TXT");
  OptionTable& build = table.Command(
      "build",
      "GUNS.DAT from the text list, replaced whole, or not at all when the list has an error");
  build.Description(
      "Writes GUNS.DAT from the text list GUNS.TXT. A list with an error is not written, and an\n"
      "existing GUNS.DAT is replaced only once the new one is complete.\n");
  build.Positional(build_text, "GUNS.TXT");
  build.Positional(build_file, "GUNS.DAT");

  const ParsedCommandLine parsed = table.Parse(arguments);
  if (parsed.ask != ParsedCommandLine::Ask::kRun) {
    const int status = Respond(parsed, std::cout, std::cerr);
    return std::cout ? status : kRefused;
  }
  if (parsed.command == "list") return List(list_file);
  if (parsed.command == "check") return Check(check_file);
  return Build(build_text, build_file);
}

}  // namespace
}  // namespace dustmarrow

int main(int argc, char** argv) {
  try {
    return dustmarrow::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const dustmarrow::FileError& error) {
    std::cerr << "dustguns: " << error.what() << '\n';
    return dustmarrow::kRefused;
  }
}
