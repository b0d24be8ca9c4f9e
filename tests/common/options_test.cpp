// The option table: command lines read into the bound variables, every refusal in its exact
// words, help and version winning over what else is wrong, commands with tables of their own, and
// the --help page made from the declarations.
#include "common/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dustmarrow {
namespace {

using Arguments = std::vector<std::string>;
using Ask = ParsedCommandLine::Ask;
using Kind = UsageFault::Kind;

// A --colour value is reached through the name-to-value list given to Choice, so an enumerator
// added here cannot be chosen until it is given a name there.
enum class Colour { kRed, kGreen };

// A small program with an option of every kind.
struct Program {
  bool json = false;
  bool plain = false;
  bool fancy = false;
  std::string directory = ".";
  std::vector<std::string> tags;
  int node = 0;
  std::optional<Colour> colour;
  std::string host;
  std::string file;
  std::string second;
  // The table writes into the members above while it parses, and the host reader captures this. A
  // copied Program would therefore still store its host in the object it was copied from.
  OptionTable table{"prog"};

  Program() {
    table.Version("prog 1.0");
    table.Flag(json, {"json", 0, "", "as JSON"});
    table.Flag(plain, {"plain", 0, "", "no colours"});
    table.Flag(fancy, {"fancy", 0, "", "all colours"});
    // The last string completes the message for a missing value: "-d needs a directory". An option
    // without one, such as node, gets "--node needs a value".
    table.Text(directory, {"directory", 'd', "DIR", "the directory", "a directory"});
    table.Texts(tags, {"tag", 't', "TAG", "a tag; may be given again"});
    // The accepted range is 1 to 99999, so the initial 0 can only mean that no node was given;
    // "--node 0" itself is refused.
    table.Whole(node, {"node", 0, "N", "the node"}, 1, 99999, "not a node number");
    // The optional keeps "no colour given" apart from kRed, the first enumerator. A refusal is
    // built from the names in their order here: "not red or green".
    table.Choice(colour, {"colour", 0, "C", "the colour"},
                 {{"red", Colour::kRed}, {"green", Colour::kGreen}}, true);
    // The reader gets the option's name with its hyphens and the value. It returns nullopt to
    // accept, or the whole text of the refusal, to which the table adds nothing in fault.text.
    table.Value(
        {"host", 0, "HOST", "the host"},
        [this](std::string_view option, const std::string& value) -> std::optional<std::string> {
          if (value.find('.') == std::string::npos) {
            return std::string(option) + " wants a dotted name";
          }
          // Stored only after the check, so a refused value leaves host as it was.
          host = value;
          return std::nullopt;
        });
    // The text starts with a space because it is joined straight to the names: "--plain and
    // --fancy" followed by " contradict each other". The names come in the order the user gave
    // them, not in the order listed here.
    table.Exclusive({"plain", "fancy"}, " contradict each other");
    // Positionals are filled in the order of declaration. FILE is required, so its absence gives
    // "needs FILE", while SECOND is shown in brackets in the usage line and may be left out.
    table.Positional(file, "FILE");
    table.OptionalPositional(second, "SECOND");
  }
};

TEST(OptionTable, ReadsEveryKindOfOptionIntoItsVariable) {
  Program p;
  // Options and positionals are mixed on purpose: a.sys stands between options and b.sys after the
  // last, yet they become the first and second positional. Values come both as the next argument
  // and after an equals sign, and "GREEN" matches the declared "green".
  const ParsedCommandLine parsed =
      p.table.Parse({"--json", "-d", "/games", "a.sys", "--tag=x", "-t", "y", "--node=7",
                     "--colour", "GREEN", "--host", "bbs.example", "b.sys"});
  // Stops here with the refusal printed, since the variables mean little after a failed parse.
  ASSERT_EQ(parsed.ask, Ask::kRun) << parsed.text;
  EXPECT_TRUE(p.json);
  EXPECT_FALSE(p.plain);
  EXPECT_EQ(p.directory, "/games");
  EXPECT_EQ(p.tags, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(p.node, 7);
  EXPECT_EQ(p.colour, Colour::kGreen);
  EXPECT_EQ(p.host, "bbs.example");
  EXPECT_EQ(p.file, "a.sys");
  EXPECT_EQ(p.second, "b.sys");
  // Given takes the long name without hyphens, whichever spelling was used: the directory came in
  // as -d.
  EXPECT_TRUE(parsed.Given("node"));
  EXPECT_TRUE(parsed.Given("directory"));
  EXPECT_FALSE(parsed.Given("plain"));
}

TEST(OptionTable, WhatIsNotGivenKeepsItsDefault) {
  Program p;
  ASSERT_EQ(p.table.Parse({"a.sys"}).ask, Ask::kRun);
  EXPECT_EQ(p.directory, ".");
  // The default is not held to the range 1 to 99999; only a value from the command line is.
  EXPECT_EQ(p.node, 0);
  EXPECT_EQ(p.colour, std::nullopt);
  EXPECT_EQ(p.second, "");
}

TEST(OptionTable, ArgumentsThatLookLikeOptionsAndAreNot) {
  // Each case lists the arguments, then what FILE, SECOND and the directory must hold. In "-d
  // --json a", the directory becomes "--json" and the flag is not set off by it, which leaves "a"
  // as FILE.
  const struct {
    Arguments arguments;
    const char* file;
    const char* second;
    const char* directory;
  } kCases[] = {
      // After "--" everything is a positional argument.
      {{"--", "-odd.sys"}, "-odd.sys", "", "."},
      {{"--json", "--", "--node", "2"}, "--node", "2", "."},
      // A lone hyphen is an argument (standard input, by custom).
      {{"-", "b"}, "-", "b", "."},
      // The value is the next argument, whatever it looks like.
      {{"-d", "--json", "a"}, "a", "", "--json"},
      {{"--directory=", "a"}, "a", "", ""},
      {{"--directory=x=y", "a"}, "a", "", "x=y"},
  };
  for (const auto& c : kCases) {
    // A fresh Program for each case, because parsed values stay in the bound variables and would
    // show up in the next one.
    Program p;
    const ParsedCommandLine parsed = p.table.Parse(c.arguments);
    ASSERT_EQ(parsed.ask, Ask::kRun) << c.arguments[0] << ": " << parsed.text;
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.second, c.second);
    EXPECT_EQ(p.directory, c.directory);
  }
}

TEST(OptionTable, RefusesAWrongCommandLineInOneExactLine) {
  // A refusal names the option as typed, so "-d x --directory y" blames --directory, the second
  // spelling. A bad value follows after a space even if it was joined by an equals sign. The
  // twenty nines exceed what 64 bits can hold, so they test overflow in the number reader and not
  // just the upper limit. Control bytes are echoed as a backslash, x and two upper-case hex
  // digits, so the expected strings double the backslash.
  const struct {
    Arguments arguments;
    Kind kind;
    const char* text;
  } kCases[] = {
      {{"--frob", "a"}, Kind::kUnknownOption, "unknown option '--frob'"},
      {{"--frob=1", "a"}, Kind::kUnknownOption, "unknown option '--frob'"},
      {{"-x", "a"}, Kind::kUnknownOption, "unknown option '-x'"},
      {{"-dx", "a"}, Kind::kUnknownOption, "unknown option '-dx'"},  // no values glued on
      {{"--j", "a"}, Kind::kUnknownOption, "unknown option '--j'"},  // no abbreviations
      {{"a", "--node"}, Kind::kMissingValue, "--node needs a value"},
      {{"a", "-d"}, Kind::kMissingValue, "-d needs a directory"},
      {{"a", "--directory"}, Kind::kMissingValue, "--directory needs a directory"},
      {{"--json=yes", "a"}, Kind::kUnwantedValue, "--json takes no value"},
      {{"--node", "2", "--node=3", "a"}, Kind::kGivenTwice, "--node is given twice"},
      {{"-d", "x", "--directory", "y", "a"}, Kind::kGivenTwice, "--directory is given twice"},
      {{"--json", "--json", "a"}, Kind::kGivenTwice, "--json is given twice"},
      {{"--node", "0", "a"}, Kind::kBadValue, "--node 0: not a node number"},
      {{"--node", "+5", "a"}, Kind::kBadValue, "--node +5: not a node number"},
      {{"--node", " 5", "a"}, Kind::kBadValue, "--node  5: not a node number"},
      {{"--node=99999999999999999999", "a"},
       Kind::kBadValue,
       "--node 99999999999999999999: not a node number"},
      {{"--colour", "blue", "a"}, Kind::kBadValue, "--colour blue: not red or green"},
      {{"--host", "localhost", "a"}, Kind::kBadValue, "--host wants a dotted name"},
      {{"--plain", "--fancy", "a"}, Kind::kConflict, "--plain and --fancy contradict each other"},
      {{"--fancy", "a", "--plain"}, Kind::kConflict, "--fancy and --plain contradict each other"},
      {{}, Kind::kMissingArgument, "needs FILE"},
      {{"--json"}, Kind::kMissingArgument, "needs FILE"},
      {{"a", "b", "c"}, Kind::kExtraArgument, "takes only FILE SECOND, not 'c'"},
      // What the refusal echoes cannot drive the terminal that shows it.
      {{"--\x1b[2J", "a"}, Kind::kUnknownOption, "unknown option '--\\x1B[2J'"},
      {{"--node", "1\x07", "a"}, Kind::kBadValue, "--node 1\\x07: not a node number"},
      {{"a", "b", "\x7f\r"}, Kind::kExtraArgument, "takes only FILE SECOND, not '\\x7F\\x0D'"},
      // The first fault is the one reported.
      {{"--frob", "--node", "0"}, Kind::kUnknownOption, "unknown option '--frob'"},
  };
  for (const auto& c : kCases) {
    // One case has no arguments at all, so arguments[0] may only be read after this check.
    SCOPED_TRACE(c.arguments.empty() ? "(nothing)" : c.arguments[0]);
    Program p;
    const ParsedCommandLine parsed = p.table.Parse(c.arguments);
    // A failed ASSERT leaves the whole test, so the cases after it do not run; the two checks
    // below let the loop go on.
    ASSERT_EQ(parsed.ask, Ask::kUsageError);
    EXPECT_EQ(parsed.fault.kind, c.kind);
    EXPECT_EQ(parsed.fault.text, c.text);
  }
}

TEST(OptionTable, TheRefusalNamesTheUsageAndWhereToReadMore) {
  Program p;
  const ParsedCommandLine parsed = p.table.Parse({"--frob"});
  // The report is the program's name and the fault text, then the usage, then the pointer to
  // --help. The fault text alone has neither the name nor a line end.
  EXPECT_EQ(parsed.text,
            "prog: unknown option '--frob'\n"
            "usage: prog [OPTIONS] FILE [SECOND]\n"
            "Try 'prog --help'.\n");
  EXPECT_EQ(parsed.fault.option, "--frob");
  std::ostringstream out;
  std::ostringstream err;
  // A refusal goes to the error stream, leaving standard output empty for whoever pipes it. 64 is
  // EX_USAGE of sysexits.h.
  EXPECT_EQ(Respond(parsed, out, err), 64);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), parsed.text);
}

TEST(OptionTable, HelpAndVersionAnswerWhateverElseIsWrong) {
  // Parsing has to read on after a fault to find a later --help or --version: "--frob -h" is help,
  // not an unknown option. Help also beats a version asked for before it. In "-d --help" the
  // second word is taken as the directory, so no help is asked for and the line fails because FILE
  // is missing.
  const struct {
    Arguments arguments;
    Ask ask;
  } kCases[] = {
      {{"--help"}, Ask::kHelp},
      {{"-h"}, Ask::kHelp},
      {{"a", "--help"}, Ask::kHelp},
      {{"--frob", "-h"}, Ask::kHelp},
      {{"a", "b", "c", "--help"}, Ask::kHelp},
      {{"--version"}, Ask::kVersion},
      {{"--node", "0", "--version"}, Ask::kVersion},
      {{"--version", "--help"}, Ask::kHelp},
      // A value is a value, even "--help".
      {{"-d", "--help"}, Ask::kUsageError},
      // After "--" it is a file of that name.
      {{"--", "--help"}, Ask::kRun},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments[0]);
    Program p;
    const ParsedCommandLine parsed = p.table.Parse(c.arguments);
    EXPECT_EQ(parsed.ask, c.ask);
    std::ostringstream out;
    std::ostringstream err;
    // Only the two answers are put through Respond here: they go to standard output with status 0,
    // unlike a refusal.
    if (c.ask == Ask::kHelp || c.ask == Ask::kVersion) {
      EXPECT_EQ(Respond(parsed, out, err), 0);
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(out.str(), c.ask == Ask::kHelp ? p.table.HelpPage() : "prog 1.0\n");
    }
  }
  // A program that declares no version has no --version.
  OptionTable bare("bare");
  EXPECT_EQ(bare.Parse({"--version"}).fault.text, "unknown option '--version'");
}

TEST(OptionTable, TheHelpPageComesFromTheDeclarations) {
  bool json = false;
  std::string directory;
  int wait = 0;
  std::string file;
  OptionTable table("tool");
  // Description and Epilogue are printed as given, before and after the option list, and bring
  // their own line ends.
  table.Description("Does the tool's work.\n").Epilogue("Exit status: 0 done, 64 a wrong line.\n");
  table.Version("tool 2.0", "the tool's version");
  table.Flag(json, {"json", 0, "", "one JSON object per record"});
  table.Text(directory, {"directory", 'd', "DIR", "the game directory (default: this one)"});
  // No refusal text is passed here, as the test reads only the page and parses nothing.
  table.Whole(wait,
              {"wait-for-the-others", 0, "SECONDS",
               "wait up to SECONDS for the visits in progress to end, then give up and "
               "change nothing at all"},
              0, 3600);
  table.Positional(file, "FILE");
  // Descriptions start at column 23, two blanks after "  -d, --directory DIR". The first directory
  // line is 56 wide, and " one)" would make it 61, so the word moves down. The option with SECONDS
  // is too long for the column and gets a line to itself, with its description below.
  table.WrapAt(60);
  // The usage line shows the short letter where there is one, brackets what is optional, and
  // leaves out help and version, which close the option list instead.
  EXPECT_EQ(table.HelpPage(),
            "usage: tool [--json] [-d DIR] [--wait-for-the-others SECONDS] FILE\n"
            "\n"
            "Does the tool's work.\n"
            "\n"
            "Options:\n"
            "  --json               one JSON object per record\n"
            "  -d, --directory DIR  the game directory (default: this\n"
            "                       one)\n"
            "  --wait-for-the-others SECONDS\n"
            "                       wait up to SECONDS for the visits in\n"
            "                       progress to end, then give up and\n"
            "                       change nothing at all\n"
            "  -h, --help           this help\n"
            "  --version            the tool's version\n"
            "\n"
            "Exit status: 0 done, 64 a wrong line.\n");
}

// A program of commands, each with its own table, as dustguns is.
struct Commands {
  bool verbose = false;
  std::string list_file;
  bool list_all = false;
  std::string build_text;
  std::string build_data;
  OptionTable table{"guns"};

  Commands() {
    table.Flag(verbose, {"verbose", 'v', "", "say more"});
    // Command hands back the new command's own table. It must be held by reference: declarations
    // made on a copy would not reach the table that parses.
    OptionTable& list = table.Command("list", "the list of a file");
    list.Flag(list_all, {"all", 0, "", "every record"});
    list.Positional(list_file, "DAT");
    OptionTable& build = table.Command("build", "a file from a list");
    // The order of these two calls decides which argument is the text and which the data.
    build.Positional(build_text, "TXT");
    build.Positional(build_data, "DAT");
  }
};

TEST(OptionTable, ACommandReadsWhatFollowsItWithItsOwnTable) {
  Commands c;
  // The outer table reads -v, takes the first word that is no option as the command, and leaves
  // the rest to that command's table. So --all is known only after "list".
  const ParsedCommandLine parsed = c.table.Parse({"-v", "list", "--all", "guns.dat"});
  ASSERT_EQ(parsed.ask, Ask::kRun) << parsed.text;
  EXPECT_EQ(parsed.command, "list");
  EXPECT_TRUE(c.verbose);
  EXPECT_TRUE(c.list_all);
  EXPECT_EQ(c.list_file, "guns.dat");

  // A second object, so that nothing from the first parse is left in the variables.
  Commands b;
  ASSERT_EQ(b.table.Parse({"build", "a.txt", "a.dat"}).command, "build");
  EXPECT_EQ(b.build_text, "a.txt");
  EXPECT_EQ(b.build_data, "a.dat");
}

TEST(OptionTable, ACommandLineOfCommandsThatCannotBeRight) {
  // The program field tells which table refused: "guns" before a command is recognised, "guns
  // list" or "guns build" after it. The outer usage has a line for each command with the outer
  // options in it; a command's own usage leaves those out. A null report means that only the
  // program is compared.
  const struct {
    Arguments arguments;
    const char* program;
    const char* report;
  } kCases[] = {
      {{},
       "guns",
       "guns: needs a command\n"
       "usage: guns [-v] list [--all] DAT\n"
       "       guns [-v] build TXT DAT\n"
       "Try 'guns --help'.\n"},
      {{"sell", "guns.dat"},
       "guns",
       "guns: 'sell' is not a command\n"
       "usage: guns [-v] list [--all] DAT\n"
       "       guns [-v] build TXT DAT\n"
       "Try 'guns --help'.\n"},
      // Asking for help does not make a command of a file name.
      {{"--help", "guns.dat"}, "guns", nullptr},
      // The tool's options stand before the command, the command's after it.
      {{"list", "-v", "guns.dat"}, "guns list", nullptr},
      {{"--all", "list", "guns.dat"}, "guns", nullptr},
      {{"build", "a.txt"},
       "guns build",
       "guns build: needs DAT\n"
       "usage: guns build TXT DAT\n"
       "Try 'guns build --help'.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? "(nothing)" : c.arguments[0]);
    Commands commands;
    const ParsedCommandLine parsed = commands.table.Parse(c.arguments);
    EXPECT_EQ(parsed.ask, Ask::kUsageError);
    EXPECT_EQ(parsed.program, c.program);
    // Guards the comparison, since some cases give no report text.
    if (c.report != nullptr) {
      EXPECT_EQ(parsed.text, c.report);
    }
  }
}

// An option given twice is refused as such, and its second value is not read as the command.
TEST(OptionTable, AnOptionGivenTwiceStillTakesItsValue) {
  std::string directory;
  std::string file;
  OptionTable table("tool");
  table.Text(directory, {"directory", 'd', "DIR", "the directory"});
  table.Command("list", "the list").Positional(file, "DAT");
  // In the second line the first "list" is the value of the repeated --directory and the second is
  // the command. Were the value not consumed, "b" in the first line would be tried as a command.
  for (const Arguments& arguments : {Arguments{"-d", "a", "-d", "b", "list", "x"},
                                     Arguments{"-d", "a", "--directory", "list", "list", "x"}}) {
    const ParsedCommandLine parsed = table.Parse(arguments);
    EXPECT_EQ(parsed.fault.kind, Kind::kGivenTwice) << parsed.text;
    // The outer table's name shows that the fault was found before the command took over.
    EXPECT_EQ(parsed.program, "tool");
  }
}

TEST(OptionTable, HelpIsTheHelpOfTheTableItStandsIn) {
  Commands c;
  const ParsedCommandLine tool = c.table.Parse({"--help"});
  ASSERT_EQ(tool.ask, Ask::kHelp);
  EXPECT_EQ(tool.text,
            "usage: guns [-v] list [--all] DAT\n"
            "       guns [-v] build TXT DAT\n"
            "\n"
            "Commands:\n"
            "  list   the list of a file\n"
            "  build  a file from a list\n"
            "\n"
            "Options:\n"
            "  -v, --verbose  say more\n"
            "  -h, --help     this help\n");
  // The -h stands before the command, so the page is the tool's and not that of build.
  EXPECT_EQ(c.table.Parse({"-h", "build"}).text, tool.text);

  // Here --help follows the command and so belongs to it, and the unknown option after it does not
  // spoil the answer.
  const ParsedCommandLine list = c.table.Parse({"list", "--help", "--frob"});
  ASSERT_EQ(list.ask, Ask::kHelp);
  EXPECT_EQ(list.program, "guns list");
  EXPECT_EQ(list.text,
            "usage: guns list [--all] DAT\n"
            "\n"
            "Options:\n"
            "  --all       every record\n"
            "  -h, --help  this help\n");
}

TEST(OptionTable, AProgramRefusesInTheSameFormWhatOnlyItCanCheck) {
  std::string wait;
  OptionTable table("dustmaint");
  // Each Synopsis call adds one usage line, with the program's name put in front. Later lines are
  // indented by the width of the label, seven columns for "Usage: ".
  table.UsageLabel("Usage:").Synopsis("[--wait SECONDS]").Synopsis("--help");
  table.Text(wait, {"wait", 0, "SECONDS", "how long", "a number of seconds"});
  EXPECT_EQ(table.Parse({"--wait"}).text,
            "dustmaint: --wait needs a number of seconds\n"
            "Usage: dustmaint [--wait SECONDS]\n"
            "       dustmaint --help\n"
            "Try 'dustmaint --help'.\n");
  // RefusalReport gives a fault found by the program itself the same frame as a parse fault, with
  // no parse needed.
  EXPECT_EQ(table.RefusalReport("callers are in the door"),
            "dustmaint: callers are in the door\n"
            "Usage: dustmaint [--wait SECONDS]\n"
            "       dustmaint --help\n"
            "Try 'dustmaint --help'.\n");
  EXPECT_EQ(ShownArgument("a\tb\x1b"), "a\\x09b\\x1B");
  EXPECT_EQ(ShownArgument("caf\xc3\xa9"), "caf\xc3\xa9");  // UTF-8 stays as it is
}

TEST(OptionTable, SynopsisLinesGivenReplaceTheMadeOnes) {
  std::vector<std::string> rest;
  OptionTable table("dustadmin mail");
  table.Synopsis("[--json]").Synopsis("--remove N").Synopsis("--purge");
  // Without a minimum, any number of arguments is accepted, including none.
  table.Positionals(rest, "N");
  EXPECT_EQ(table.UsageLines(),
            "usage: dustadmin mail [--json]\n"
            "       dustadmin mail --remove N\n"
            "       dustadmin mail --purge\n");
  ASSERT_EQ(table.Parse({"1", "2"}).ask, Ask::kRun);
  EXPECT_EQ(rest, (std::vector<std::string>{"1", "2"}));
  std::vector<std::string> some;
  OptionTable least("t");
  // With a minimum of 1 the usage shows the name followed by dots, and an empty line is refused
  // with the bare name.
  least.Positionals(some, "FIELD=VALUE", 1);
  EXPECT_EQ(least.UsageLines(), "usage: t FIELD=VALUE...\n");
  EXPECT_EQ(least.Parse({}).fault.text, "needs FIELD=VALUE");
  // A table with no positionals declared refuses the first stray argument instead of ignoring it.
  OptionTable none("t");
  EXPECT_EQ(none.Parse({"x"}).fault.text, "takes no arguments");
}

}  // namespace
}  // namespace dustmarrow
