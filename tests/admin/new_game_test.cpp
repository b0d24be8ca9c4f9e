// new-game: a new game directory laid out from the default data, never over anything that is
// there already, and nothing made when the data cannot be read whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// Binary mode and the raw buffer iterators keep every byte, CR, NUL and blanks included, so a copy
// can be compared exactly. A file that cannot be opened reads as an empty string; since no default
// file is empty, a missing copy still fails the comparison.
std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same names that WriteData writes. Both the copy and mode checks walk this list, and its size
// is the exact number of entries a new game may hold, so a name added here needs data there too.
constexpr const char* kData[] = {"guns.dat", "DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC"};

// Default data whose bytes differ from file to file, with the bytes a text copy would change.
void WriteData(const TempDir& data) {
  // The explicit length of 13 keeps the NULs inside the literal; without it the string would stop
  // after the 9 letters of the name. With 35 blanks the file comes to 48 bytes.
  data.Write("guns.dat", std::string("Derringer\0\x32\x00\xff", 13) + std::string(35, ' '));
  data.Write("DUSTM.TXT", "How to play\r\n\x1a");
  data.Write("OPEN1.ANS", "\x1b[1;33m\xdb\xb2\xb1\r\n");
  data.Write("OPEN1.ASC", "Dustmarrow\r\n");
}

TEST(NewGame, CopiesTheDefaultDataIntoANewOrEmptyDirectory) {
  // First the tool has to make the directory itself, then it finds an empty one waiting; both must
  // end in the same game.
  for (const bool made_beforehand : {false, true}) {
    SCOPED_TRACE(made_beforehand);
    GameDir tool;
    TempDir data;
    WriteData(data);
    TempDir parent;
    const std::filesystem::path game = parent.Path() / "dustmarrow";
    if (made_beforehand) std::filesystem::create_directory(game);
    const AdminResult result =
        tool.Run({"new-game", game.string(), "--data", data.Path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "A new game in " + game.string() + ", with the default data of " +
                              data.Path().string() + ".\n");
    for (const char* name : kData) EXPECT_EQ(ReadFileBytes(game / name), data.Read(name)) << name;
    // Only the data: the door makes its own files at the first visit.
    EXPECT_EQ(Snapshot(game).size(), std::size(kData));
  }
}

// Under the usual umask as under none, the new game is its owner's alone: another local user could
// otherwise read the cowboys' files or hold the game's locks.
TEST(NewGame, TheGameIsItsOwnersWhateverTheUmask) {
  // Neither mask can produce the expected modes by chance: 022 would turn the customary 0777 and
  // 0666 into 0755 and 0644, and 0 would leave them whole.
  for (const mode_t umask_value : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE(umask_value);
    GameDir tool;
    TempDir data;
    WriteData(data);
    TempDir parent;
    const std::filesystem::path game = parent.Path() / "dustmarrow";
    // The umask belongs to the whole process, so it is changed only around the run and put back
    // before the first ASSERT, which could otherwise leave the test early with the mask still set.
    const mode_t before = ::umask(umask_value);
    const AdminResult result =
        tool.Run({"new-game", game.string(), "--data", data.Path().string()});
    ::umask(before);
    ASSERT_EQ(result.status, 0) << result.err;
    // The keyword struct is needed because stat also names the function called below.
    struct stat status {};
    ASSERT_EQ(::stat(game.c_str(), &status), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one of
    // those fails the test as well.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    for (const char* name : kData) {
      ASSERT_EQ(::stat((game / name).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
  }
}

TEST(NewGame, NeverLaysAGameOverWhatIsThere) {
  const struct {
    const char* what;
    void (*plant)(const std::filesystem::path& game);
  } kCases[] = {
      {"a game",
       [](const std::filesystem::path& game) {
         std::filesystem::create_directory(game);
         std::ofstream(game / "player.dat") << "a cowboy";
       }},
      {"a file", [](const std::filesystem::path& game) { std::ofstream(game) << "notes"; }},
      {"a link to an empty directory",
       [](const std::filesystem::path& game) {
         // The target is empty, so a check that followed the link would accept it; the link itself
         // must be enough for a refusal.
         std::filesystem::create_directory(game.string() + ".elsewhere");
         std::filesystem::create_directory_symlink(game.string() + ".elsewhere", game);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    GameDir tool;
    TempDir data;
    WriteData(data);
    TempDir parent;
    const std::filesystem::path game = parent.Path() / "game";
    c.plant(game);
    // Taken of the parent, not of the game path alone, so that something left beside the game
    // shows up too, as does a file written through the link into its target.
    const auto before = Snapshot(parent.Path());
    const AdminResult result =
        tool.Run({"new-game", game.string(), "--data", data.Path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is not an empty directory"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(parent.Path()), before);
  }
}

TEST(NewGame, MakesNothingWhenTheDataCannotBeReadWhole) {
  const struct {
    const char* what;
    void (*spoil)(const TempDir& data);
    const char* reason;
  } kCases[] = {
      {"a file missing", [](const TempDir& data) { data.Remove("OPEN1.ASC"); },
       "No such file or directory"},
      {"a link",
       [](const TempDir& data) {
         data.Remove("DUSTM.TXT");
         // The target is normally a readable regular file, so following the link would succeed and
         // put foreign text in the game.
         std::filesystem::create_symlink("/etc/passwd", data / "DUSTM.TXT");
       },
       "DUSTM.TXT: "},
      {"a FIFO",
       [](const TempDir& data) {
         data.Remove("OPEN1.ANS");
         // Opening a FIFO for reading normally waits for a writer, and none comes here, so the
         // tool has to turn it down without such a wait. A failed ASSERT leaves only this lambda,
         // not the test around it.
         ASSERT_EQ(::mkfifo((data / "OPEN1.ANS").c_str(), 0600), 0);
       },
       "not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    GameDir tool;
    TempDir data;
    WriteData(data);
    c.spoil(data);
    TempDir parent;
    const std::filesystem::path game = parent.Path() / "game";
    const AdminResult result =
        tool.Run({"new-game", game.string(), "--data", data.Path().string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // The other three files are still good in each case, yet not even the directory may appear.
    EXPECT_FALSE(std::filesystem::exists(game));
  }
}

TEST(NewGame, TakesOneDirectory) {
  // In turn: no directory, two of them, --data without its value, and an option that new-game does
  // not take.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"new-game"},
                                             {"new-game", "a", "b"},
                                             {"new-game", "a", "--data"},
                                             {"new-game", "a", "--force"}}) {
    GameDir tool;
    EXPECT_EQ(tool.Run(arguments).status, 64) << arguments.size();
  }
}

}  // namespace
}  // namespace dustmarrow::testing
