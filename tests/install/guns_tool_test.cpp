// dustguns as a sysop runs it: guns.dat listed and built, a bad list refused without touching the
// file, and the file replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/install/install_support.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BuiltProgram;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;

// Runs the built dustguns program in a temporary directory and judges it by its exit status, its
// two output streams and the files it leaves. A test writes its input with TempDir, starts the
// tool through Guns(), and reads the results back from the same directory, which is why the cases
// can use bare file names. Entries() then shows whether a scratch file was left behind. Each test
// has a directory of its own, so their order does not matter. Status 0 means done, 1 a list or
// file refused, and 64 a wrong command line.
ProgramResult Guns(const std::vector<std::string>& arguments, const TempDir& directory) {
  return RunProgram(BuiltProgram("dustguns"), arguments, directory.Path());
}

// directory_iterator gives names in no fixed order, so they are sorted; the lists the tests
// compare with must be written in sorted order too.
std::vector<std::string> Entries(const TempDir& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Starts with #, so the reader takes it as a comment and a listing can be built again unedited.
constexpr char kHeading[] = "# Name                       Cost  Strength\n";

TEST(GunsTool, BuildsAListAndListsItBackInTheSameColumns) {
  TempDir dir;
  // CR LF line ends, a blank line, tabs and single blanks all in one list. A CR left on the last
  // word would make the strength "2\r", which is no whole number.
  dir.Write("guns.txt",
            "# My shop\r\n"
            "\r\n"
            "Pocket Derringer 60 2\r\n"
            "Navy Revolver\t400\t6\r\n"
            "Hand-Cranked Gatling Gun 15000 40\r\n");
  const ProgramResult built = Guns({"build", "guns.txt", "guns.dat"}, dir);
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  // Three guns of 48 bytes make 144; the comment and the blank line take no record.
  EXPECT_EQ(dir.Read("guns.dat").size(), 3u * 48);

  const ProgramResult listed = Guns({"list", "guns.dat"}, dir);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, std::string(kHeading) +
                            "Pocket Derringer               60         2\n"
                            "Navy Revolver                 400         6\n"
                            "Hand-Cranked Gatling Gun    15000        40\n");

  // What a sysop edits is what list printed: building it again gives the same bytes.
  dir.Write("listed.txt", listed.out);
  ASSERT_EQ(Guns({"build", "listed.txt", "again.dat"}, dir).status, 0);
  // Comparing bytes covers the padding of the names as well, which the listing does not show.
  EXPECT_EQ(dir.Read("again.dat"), dir.Read("guns.dat"));
}

TEST(GunsTool, ListsTheFieldsAtTheirOffsetsInTheRecord) {
  TempDir dir;
  // Two records written by hand: the name in bytes 0-39, blank-padded; the cost in 40-43 and the
  // strength in 44-47, little-endian.
  std::string bytes = "Test Gun" + std::string(32, ' ') + std::string("\x04\x03\x02\x01", 4) +
                      std::string("\x07\x00\x00\x00", 4);
  // The length 4 is given because the bytes hold zeros: a string made from the bare literal would
  // end at the first one. The name is 11 letters and 29 zeros, again 40 bytes.
  bytes += "Zero Padded" + std::string(29, '\0') + std::string("\xff\xff\xff\x7f", 4) +
           std::string("\x00\x01\x00\x00", 4);
  dir.Write("guns.dat", bytes);
  const ProgramResult listed = Guns({"list", "guns.dat"}, dir);
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The low byte comes first: 04 03 02 01 is 0x01020304, or 16909060, and 00 01 00 00 is 256. ff
  // ff ff 7f is 2147483647, the largest signed 32-bit number, and must not come out negative.
  EXPECT_EQ(listed.out, std::string(kHeading) +
                            "Test Gun                  16909060         7\n"
                            "Zero Padded               2147483647       256\n");
}

TEST(GunsTool, ListsADamagedFileAsTheShopCountsIt) {
  TempDir dir;
  // 100 bytes: two whole records and a scrap, which the shop's count (rounded) leaves out.
  std::string bytes;
  for (const char* name : {"First", "Second"}) {
    // Pads the name to 40 bytes; the next 8 are the cost (0x0a, so 10) and the strength (1).
    std::string record = std::string(name) + std::string(40 - std::string(name).size(), ' ');
    record += std::string("\x0a\x00\x00\x00\x01\x00\x00\x00", 8);
    bytes += record;
  }
  // 2 * 48 + 4 = 100 bytes, and 100 / 48 is about 2.08, which rounds to 2 records.
  bytes += "Scra";
  dir.Write("guns.dat", bytes);
  const ProgramResult listed = Guns({"list", "guns.dat"}, dir);
  // Damage is only warned of, so the sysop still gets the guns that can be read.
  ASSERT_EQ(listed.status, 0);
  EXPECT_EQ(listed.err, "guns.dat: warning: 100 bytes is not a whole number of 48-byte records\n");
  EXPECT_EQ(listed.out, std::string(kHeading) +
                            "First                          10         1\n"
                            "Second                         10         1\n");
}

TEST(GunsTool, RefusesABadListAndLeavesTheOldFileAsItWas) {
  TempDir dir;
  // The first line is good, so a tool that wrote records while it was still reading would already
  // have spoiled guns.dat before it met the bad lines.
  dir.Write("guns.txt", "Pocket Derringer 60 2\nNavy Revolver 400\nBig Iron 75 0\n");
  dir.Write("guns.dat", "the sysop's old price list");

  const ProgramResult built = Guns({"build", "guns.txt", "guns.dat"}, dir);
  EXPECT_EQ(built.status, 1);
  // The whole of standard error is compared: both bad lines are named in one run, in the form
  // file:line, and the last line says that nothing was written.
  EXPECT_EQ(built.err,
            "guns.txt:2: error: expected a name, a cost and a strength, found \"Navy Revolver "
            "400\"\n"
            "guns.txt:3: error: a gun of strength 0 cannot be fired in a fight\n"
            "dustguns: guns.dat not written\n");
  EXPECT_EQ(dir.Read("guns.dat"), "the sysop's old price list");
  // No scratch file may stay behind after a refusal.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"guns.dat", "guns.txt"}));

  // A fresh build that is refused leaves no file at all.
  const ProgramResult fresh = Guns({"build", "guns.txt", "new.dat"}, dir);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(dir.Exists("new.dat"));

  // check takes the text list alone, and finds the same errors without a guns.dat to write.
  const ProgramResult checked = Guns({"check", "guns.txt"}, dir);
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.err.find("guns.txt:3: error:"), std::string::npos);
}

TEST(GunsTool, ReplacesTheFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  dir.Write("guns.txt", "Pocket Derringer 60 2\nNavy Revolver 400 6\nNavy Carbine 500 6\n");
  // The old file is longer (240 bytes) than the new one (144), so writing over it without cutting
  // it off would leave a tail that the size check below catches.
  dir.Write("guns.dat", std::string(5 * 48, 'x'));
  // 0640 is neither the 0644 that a new file gets under the common umask 022 nor the 0600 of
  // mkstemp, so the mode has to be carried over from the old file.
  ASSERT_EQ(::chmod((dir / "guns.dat").c_str(), 0640), 0);
  // Root building the door user's file leaves it the door user's.
  const bool root = ::geteuid() == 0;
  // Only root may give a file to another user, so the owner is set and checked in a root run
  // alone. The numbers need no account behind them.
  if (root) {
    ASSERT_EQ(::chown((dir / "guns.dat").c_str(), 4321, 4322), 0);
  }

  const ProgramResult built = Guns({"build", "guns.txt", "guns.dat"}, dir);
  ASSERT_EQ(built.status, 0) << built.err;
  // The shared strength is legal, but the sysop is told what the shop will make of it.
  EXPECT_NE(built.err.find("guns.txt:3: warning: strength 6 is also that of \"Navy Revolver\""),
            std::string::npos)
      << built.err;
  EXPECT_EQ(dir.Read("guns.dat").size(), 3u * 48);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "guns.dat").c_str(), &status), 0);
  // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
  // also holds.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"guns.dat", "guns.txt"}));
}

TEST(GunsTool, RefusesToReplaceALink) {
  TempDir dir;
  dir.Write("guns.txt", "Pocket Derringer 60 2\n");
  dir.Write("shared.dat", "the shared list");
  // The target is relative, so the link resolves within the test's own directory.
  std::filesystem::create_symlink("shared.dat", dir / "guns.dat");
  const ProgramResult built = Guns({"build", "guns.txt", "guns.dat"}, dir);
  EXPECT_EQ(built.status, 1);
  EXPECT_EQ(built.err, "dustguns: replace guns.dat: is a symbolic link, not replaced\n");
  // Renaming a new file over the link would turn it into a plain file, and writing through it
  // would change the shared list; this check and the next rule out both.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "guns.dat"));
  EXPECT_EQ(dir.Read("shared.dat"), "the shared list");
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"guns.dat", "guns.txt", "shared.dat"}));
}

TEST(GunsTool, NamesWhatItCannotDo) {
  TempDir dir;
  dir.Write("guns.txt", "Pocket Derringer 60 2\n");
  // Here 64 is the usual EX_USAGE of sysexits.h, for a command line that cannot be understood,
  // while 1 is for a good command whose file could not be read or written.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } kCases[] = {
      {{}, 64, "usage: dustguns list GUNS.DAT"},
      {{"list"}, 64, "usage:"},
      {{"build", "guns.txt"}, 64, "usage:"},
      {{"sell", "guns.dat"}, 64, "usage:"},
      {{"list", "missing.dat"}, 1, "dustguns: open missing.dat: No such file or directory"},
      {{"build", "missing.txt", "guns.dat"}, 1, "dustguns: open missing.txt: No such file"},
      {{"build", "guns.txt", "no/such/directory/guns.dat"},
       1,
       "dustguns: create a scratch file in no/such/directory: No such file or directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const ProgramResult result = Guns(c.arguments, dir);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Messages stay off standard output, so a listing sent to a file never has one mixed into it.
    EXPECT_EQ(result.out, "");
  }
  // The cases share one directory, so this one look at the end shows that none of them made a
  // file, not even the build whose source was missing.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"guns.txt"}));
}

// A sysop who asks gets the usage on standard output and status 0; a file name beside the option
// is still a wrong command line (it is no command).
TEST(GunsTool, AnswersHelpOnStandardOutput) {
  TempDir dir;
  for (const std::string option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    const ProgramResult asked = Guns({option}, dir);
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.err, "");
    EXPECT_TRUE(asked.out.starts_with("usage: dustguns list GUNS.DAT\n")) << asked.out;
    // Another command's name shows that the usage goes on past its first line.
    EXPECT_NE(asked.out.find("build "), std::string::npos) << asked.out;
  }
  EXPECT_EQ(Guns({"--help", "guns.dat"}, dir).status, 64);
  EXPECT_TRUE(Entries(dir).empty());
}

// Each command tells about itself, and the tool gives its version, both as answers.
TEST(GunsTool, AnswersACommandsHelpAndTheVersion) {
  TempDir dir;
  const ProgramResult build = Guns({"build", "--help"}, dir);
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(build.err, "");
  // The command's own usage comes first here, not the general one, which begins with list.
  EXPECT_TRUE(build.out.starts_with("usage: dustguns build GUNS.TXT GUNS.DAT\n")) << build.out;

  const ProgramResult version = Guns({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(version.out.starts_with("dustguns (Dustmarrow) ")) << version.out;
  // The first line feed is the last byte, so the version is one full line.
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
  EXPECT_TRUE(Entries(dir).empty());
}

// A wrong command line names what is wrong before the usage, and writes nothing.
TEST(GunsTool, SaysWhatIsWrongWithTheCommandLine) {
  TempDir dir;
  const struct {
    std::vector<std::string> arguments;
    // The complete first line of standard error: the check below adds the line feed and the start
    // of the usage, so extra words at its end would fail.
    std::string first_line;
  } kCases[] = {
      {{}, "dustguns: needs a command"},
      {{"sell", "guns.dat"}, "dustguns: 'sell' is not a command"},
      {{"list"}, "dustguns list: needs GUNS.DAT"},
      {{"build", "guns.txt"}, "dustguns build: needs GUNS.DAT"},
      {{"check", "a.txt", "b.txt"}, "dustguns check: takes only GUNS.TXT, not 'b.txt'"},
      {{"list", "--all", "guns.dat"}, "dustguns list: unknown option '--all'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first_line);
    // The directory is empty and the files named do not exist, so the wrong command line must be
    // reported ahead of any failure to open them.
    const ProgramResult result = Guns(c.arguments, dir);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(c.first_line + "\nusage: dustguns")) << result.err;
  }
  EXPECT_TRUE(Entries(dir).empty());
}

}  // namespace
}  // namespace dustmarrow
