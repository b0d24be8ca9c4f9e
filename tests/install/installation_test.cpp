// cmake --install as a sysop runs it: the programs, the default data, the manual pages and the
// guide land where the guide says, and the installed gun tool reads the installed price list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/install/install_support.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BuildDirectory;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SourceDirectory;
using testing::TempDir;

// Installs the build once into a temporary prefix and checks the tree that lands there. Names
// returns a directory's entries as a sorted list, so comparing it with a literal list fails on a
// surplus file as well as on a missing one. Copied files are then compared byte for byte with the
// source tree, while guns.dat is checked last by running the installed dustguns on it. Each later
// step reads the same prefix, so the install has to succeed first.
std::vector<std::string> Names(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order. The sort is by character code, so capitals come first:
  // "OPEN1.ASC" stands before "guns.dat" in the lists below.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Installation, PutsEverythingASysopNeedsUnderThePrefix) {
  TempDir prefix;
  const ProgramResult installed = RunProgram(
      DUSTMARROW_CMAKE,
      {"--install", BuildDirectory().string(), "--prefix", prefix.Path().string()}, ".", 240);
  // An install that overruns its 240 seconds also stops here, since RunProgram then leaves the
  // status at -1.
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

  EXPECT_EQ(Names(prefix / "bin"),
            (std::vector<std::string>{"dustadmin", "dustguns", "dustleague", "dustmaint",
                                      "dustmarrow"}));
  for (const std::string& program : Names(prefix / "bin")) {
    struct stat status {};
    ASSERT_EQ(::stat((prefix / "bin" / program).c_str(), &status), 0);
    // The execute bit for others is the one that counts, because a caller may be neither the owner
    // nor in the file's group.
    EXPECT_TRUE(status.st_mode & S_IXOTH) << program;
  }

  const std::filesystem::path data = prefix / "share" / "dustmarrow";
  EXPECT_EQ(Names(data), (std::vector<std::string>{"DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC",
                                                   "guns.dat", "guns.txt"}));
  // guns.dat is left out here because it is read back through dustguns at the end.
  for (const char* name : {"DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC", "guns.txt"}) {
    EXPECT_EQ(ReadFileBytes(data / name), ReadFileBytes(SourceDirectory() / "data" / name)) << name;
  }
  EXPECT_EQ(Names(prefix / "share" / "man" / "man6"),
            (std::vector<std::string>{"dustguns.6", "dustmaint.6", "dustmarrow.6"}));
  EXPECT_EQ(Names(prefix / "share" / "man" / "man1"),
            (std::vector<std::string>{"dustadmin.1", "dustleague.1"}));
  // The pages name the places of this installation, not the usual prefix they are written for.
  for (const std::string& page : Names(prefix / "share" / "man" / "man6")) {
    SCOPED_TRACE(page);
    const std::string text = ReadFileBytes(prefix / "share" / "man" / "man6" / page);
    EXPECT_EQ(text.find("/usr/local"), std::string::npos);
    EXPECT_NE(text.find(prefix.Path().string() + "/"), std::string::npos);
  }
  EXPECT_NE(ReadFileBytes(prefix / "share" / "man" / "man6" / "dustguns.6")
                .find((data / "guns.txt").string()),
            std::string::npos);

  // Every link of the installed guide leads to an installed file.
  const std::filesystem::path doc = prefix / "share" / "doc" / "dustmarrow";
  const std::string guide = ReadFileBytes(doc / "README.md");
  int links = 0;
  // A Markdown target lies between "](" and the next ")". In "[a](b.md)" the match is at 2 and the
  // ")" at 8, so 8 - 2 - 2 = 4 characters are taken from 4: "b.md".
  for (std::size_t at = guide.find("]("); at != std::string::npos; at = guide.find("](", at + 2)) {
    const std::string target = guide.substr(at + 2, guide.find(')', at) - at - 2);
    // Web addresses and anchors within the guide name no installed file.
    if (target.find("://") != std::string::npos || target.front() == '#') continue;
    ++links;
    EXPECT_TRUE(std::filesystem::is_regular_file(doc / target)) << target;
  }
  // A lower bound on the links checked, so that a guide in which the loop finds nothing cannot
  // pass.
  EXPECT_GE(links, 5);
  // From share/doc/dustmarrow the two steps up reach share, so this target is the installed
  // share/dustmarrow/DUSTM.TXT.
  EXPECT_NE(guide.find("[DUSTM.TXT](../../dustmarrow/DUSTM.TXT)"), std::string::npos);
  for (const char* example :
       {"door-info.txt", "drop-file.txt", "COM3.DEF", "run-door.sh", "dustmaint.service",
        "dustmaint.timer", "synchronet-door.sh", "mystic-door.sh", "wwiv-door.sh", "enigma-door.sh",
        "enigma-menu.hjson", "generic-door.sh"}) {
    EXPECT_EQ(ReadFileBytes(doc / "examples" / example),
              ReadFileBytes(SourceDirectory() / "examples" / example))
        << example;
  }
  EXPECT_FALSE(std::filesystem::exists(doc / "examples" / ".gitattributes"));

  // The installed tool reads the installed list back as the text it was built from.
  const ProgramResult listed =
      RunProgram(prefix / "bin" / "dustguns", {"list", (data / "guns.dat").string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // GunLines drops comments, blank lines and a trailing carriage return on both sides, so only the
  // guns and their order are compared.
  EXPECT_EQ(testing::GunLines(listed.out), testing::GunLines(ReadFileBytes(data / "guns.txt")));
}

}  // namespace
}  // namespace dustmarrow
