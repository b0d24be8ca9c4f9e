// A command line read by an option table with an option of every kind and a command, the way every
// program reads its arguments (a zero byte ends one argument), and the same bytes read as a whole
// number.
//
// Beyond not crashing: the parse is one of its four answers; a refusal is one line naming no
// control byte and ends by pointing to --help; a number taken lies in its range; and a whole
// number read strictly is the number its digits say.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/options.h"
#include "common/whole_number.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

namespace {

bool HasControlBytes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

void ParseArguments(const std::vector<std::string>& arguments) {
  using namespace dustmarrow;
  bool flag = false;
  bool other = false;
  std::string text;
  std::vector<std::string> texts;
  int number = -1;
  std::optional<int> choice;
  std::string file;
  std::vector<std::string> rest;
  std::string listed;
  OptionTable table("prog");
  table.Version("prog 1");
  table.Flag(flag, {"flag", 'f', "", "a flag"});
  table.Flag(other, {"other", 0, "", "another"});
  table.Exclusive({"flag", "other"}, " contradict each other");
  table.Text(text, {"text", 't', "TEXT", "a text"});
  table.Texts(texts, {"many", 'm', "TEXT", "texts"});
  table.Whole(number, {"number", 'n', "N", "a number"}, 1, 99999);
  table.Choice(choice, {"choice", 0, "WORD", "a word"}, {{"one", 1}, {"two", 2}}, true);
  OptionTable& run = table.Command("run", "run");
  run.Positional(file, "FILE");
  run.Positionals(rest, "MORE");
  OptionTable& list = table.Command("list", "list");
  list.OptionalPositional(listed, "FILE");

  const ParsedCommandLine parsed = table.Parse(arguments);
  switch (parsed.ask) {
    case ParsedCommandLine::Ask::kRun:
      Require(parsed.command == "run" || parsed.command == "list", "a run has its command");
      Require(number == -1 || (number >= 1 && number <= 99999), "a number taken is in range");
      Require(!(flag && other), "exclusive options are never both taken");
      break;
    case ParsedCommandLine::Ask::kUsageError:
      Require(!parsed.fault.text.empty(), "a refusal says why");
      Require(!HasControlBytes(parsed.fault.text), "a refusal shows no control byte");
      Require(parsed.text.ends_with(" --help'.\n"), "a refusal points to --help");
      break;
    case ParsedCommandLine::Ask::kHelp:
    case ParsedCommandLine::Ask::kVersion:
      Require(!parsed.text.empty() && parsed.text.back() == '\n', "an answer is whole lines");
      break;
  }
}

void ReadWhole(std::string_view text) {
  using namespace dustmarrow;
  const std::optional<std::int64_t> value = WholeNumber(text);
  if (!value) return;
  // Digits only: the number is its digits without the leading zeros.
  std::string_view digits = text;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  Require(std::to_string(*value) == digits, "a whole number is the number its digits say");
  const std::optional<std::int64_t> signed_value =
      WholeNumber("-" + std::string(text), INT64_MIN, INT64_MAX, {.sign = true});
  Require(signed_value && *signed_value == -*value, "a minus sign negates it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start <= bytes.size() && arguments.size() < 64) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    arguments.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (bytes.empty()) arguments.clear();
  ParseArguments(arguments);
  ReadWhole(bytes);
  return 0;
}
