/*
 * Tests the file helpers on real files in a temporary directory, with FileFaults making chosen
 * system calls fail or move fewer bytes than asked. Most tests follow one path: put a known file
 * in place, script the faults, run the operation through FailureOf() to get its error number, then
 * read the directory back. What they hold the helpers to is that a failed change leaves the old
 * contents and no stray file, and that links are not followed.
 */
#include "common/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/news.h"
#include "common/record_file.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::FileFaults;
using testing::TempDir;

// The error number of the FileError that `steps` throw; 0 when they throw none.
template <typename Steps>
int FailureOf(Steps steps) {
  // Only FileError is turned into a number; any other exception leaves the function and fails the
  // test. An operation that wrongly succeeds shows up as 0 against the expected error.
  try {
    steps();
  } catch (const FileError& error) {
    return error.ErrorNumber();
  }
  return 0;
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared. A
  // scratch file left behind appears here as an extra name.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(File, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
  const std::string before = "0123456789";
  struct {
    const char* what;
    std::int64_t offset;
    std::string bytes;
    int flags;
    int error;
  } const kCases[] = {
      {"appended at the end", 10, "abcdefgh", O_RDWR, ENOSPC},
      {"over the middle", 2, "abcdef", O_RDWR, EIO},
      {"over the end and past it", 6, "abcdefgh", O_RDWR, ENOSPC},
      {"to a file opened for appending", 0, "abcdefgh", O_WRONLY | O_APPEND, ENOSPC},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    dir.Write("data", before);
    File file(dir / "data", c.flags);
    FileFaults faults;
    // Three bytes really reach the file before the error. Writing at offset 2 would leave
    // "01abc56789" if the old bytes were not put back.
    faults.On(FileCall::kWrite, "data", {FileFaults::Short(3), FileFaults::Fail(c.error)});
    // Under O_APPEND the bytes land at the end whatever the offset says, and a write-only
    // descriptor cannot read old bytes back. Undoing that case therefore rests on the old length,
    // not on offset 0.
    EXPECT_EQ(FailureOf([&] { file.WriteAt(c.offset, c.bytes); }), c.error) << c.what;
    EXPECT_EQ(dir.Read("data"), before) << c.what;
  }
}

// The cut back to the old length is what undoes the part of a failed write past the end; an
// interruption must not leave that part behind.
TEST(File, AnInterruptedCutBackStillUndoesAFailedWritePastTheEnd) {
  TempDir dir;
  dir.Write("data", "0123456789");
  File file(dir / "data", O_RDWR);
  FileFaults faults;
  faults.On(FileCall::kWrite, "data", {FileFaults::Short(3), FileFaults::Fail(ENOSPC)});
  faults.On(FileCall::kTruncate, "data", {FileFaults::Fail(EINTR), FileFaults::Fail(EINTR)});
  // The three bytes written at offset 8 make the file "01234567abc", 11 long. Undoing needs both
  // steps: bytes 8 and 9 put back, and the length cut to 10.
  EXPECT_EQ(FailureOf([&] { file.WriteAt(8, "abcdefgh"); }), ENOSPC);
  EXPECT_EQ(dir.Read("data"), "0123456789");
  // Two interrupted attempts and the one that succeeds make three.
  EXPECT_EQ(faults.Count(FileCall::kTruncate, "data"), 3);
}

TEST(File, AFailedWriteOfARecordOrANewsLineLeavesNoTrace) {
  TempDir dir;
  const std::string records = std::string(142, 'a') + std::string(142, 'b');
  dir.Write("player.dat", records);
  dir.Write("news.txt", "Tex Ritter Logged On.... \r\n");
  RecordFile players(dir / "player.dat", 142);
  FileFaults faults;
  // Sixty of a record's 142 bytes get in before the failure, enough to leave a record part new and
  // part old if they stayed.
  faults.On(FileCall::kWrite, "player.dat", {FileFaults::Short(60), FileFaults::Fail(ENOSPC)},
            true);
  faults.On(FileCall::kWrite, "news.txt", {FileFaults::Short(5), FileFaults::Fail(ENOSPC)});
  EXPECT_EQ(FailureOf([&] { players.Write(2, std::string(142, 'c')); }), ENOSPC);
  EXPECT_EQ(FailureOf([&] { players.Write(3, std::string(142, 'c')); }), ENOSPC);
  EXPECT_EQ(FailureOf([&] { AppendNews(dir.Path(), "Billy Kid Committed Suicide"); }), ENOSPC);
  EXPECT_EQ(dir.Read("player.dat"), records);
  EXPECT_EQ(dir.Read("news.txt"), "Tex Ritter Logged On.... \r\n");
}

TEST(File, InterruptedCallsAreMadeAgain) {
  // Close is not in this list: on Linux the descriptor is already released when close reports
  // EINTR, and a second attempt could close one opened meanwhile by another thread.
  const FileCall kCalls[] = {FileCall::kOpen, FileCall::kRead, FileCall::kWrite, FileCall::kSync,
                             FileCall::kStatus};
  for (const FileCall call : kCalls) {
    TempDir dir;
    dir.Write("data", "old");
    // The faults are set before the file is opened, so that the interrupted open is met as well.
    FileFaults faults;
    faults.On(call, "data", {FileFaults::Fail(EINTR), FileFaults::Fail(EINTR)});
    File file(dir / "data", O_RDWR);
    file.WriteAt(0, "new bytes");
    char read[9];
    EXPECT_EQ(file.ReadAt(0, read, sizeof read), sizeof read);
    file.Sync();
    EXPECT_EQ(file.Length(), 9);
    file.Close();
    EXPECT_EQ(std::string(read, sizeof read), "new bytes") << static_cast<int>(call);
    EXPECT_EQ(dir.Read("data"), "new bytes") << static_cast<int>(call);
    // At least three, not exactly: two interruptions and a success are the minimum, and some calls
    // may be needed more than once in this sequence.
    EXPECT_GE(faults.Count(call, "data"), 3) << static_cast<int>(call);
  }
}

TEST(File, ShortReadsAndWritesAreCarriedOn) {
  TempDir dir;
  FileFaults faults;
  faults.On(FileCall::kWrite, "data", {FileFaults::Short(1)}, true);
  faults.On(FileCall::kRead, "data", {FileFaults::Short(2)}, true);
  File file(dir / "data", O_RDWR | O_CREAT);
  file.WriteAt(0, "howdy");
  EXPECT_EQ(file.ReadAll(), "howdy");
  // At one byte a call, the five letters take five writes, each carrying on where the last one
  // stopped.
  EXPECT_EQ(faults.Count(FileCall::kWrite, "data"), 5);
}

TEST(File, AWriteThatMovesNothingFailsInsteadOfSpinning) {
  TempDir dir;
  File file(dir / "data", O_RDWR | O_CREAT);
  FileFaults faults;
  faults.On(FileCall::kWrite, "data", {FileFaults::Short(0)}, true);
  // Since a short write is carried on with the rest, a write of zero bytes would repeat for ever
  // unless it counted as an error.
  EXPECT_EQ(FailureOf([&] { file.WriteAt(0, "x"); }), EIO);
}

TEST(File, CloseReportsItsFailure) {
  TempDir dir;
  File file(dir / "data", O_RDWR | O_CREAT);
  FileFaults faults;
  faults.On(FileCall::kClose, "data", {FileFaults::Fail(EIO)});
  EXPECT_EQ(FailureOf([&] { file.Close(); }), EIO);
  // Even a failed close gives up the descriptor, so nothing may try to close that number again.
  EXPECT_FALSE(file.IsOpen());
}

TEST(File, OpeningWithoutFollowingSaysALinkIsALink) {
  TempDir dir;
  dir.Write("elsewhere", "x");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "player.dat");
  try {
    File file(dir / "player.dat", O_RDWR | O_NOFOLLOW);
    FAIL() << "opened through a link";
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), ELOOP);
    // The system's own text for ELOOP speaks of too many levels of links, which would mislead
    // here, so the message must name the link itself.
    EXPECT_EQ(std::string(error.what()),
              "open " + (dir / "player.dat").string() + ": is a symbolic link, not followed");
  }
}

TEST(CreateNewFile, RefusesAFileOrALinkAlreadyThere) {
  TempDir dir;
  dir.Write("temp.dat", "stale");
  std::filesystem::create_symlink(dir / "victim", dir / "temper.dat");  // dangling
  EXPECT_EQ(FailureOf([&] { CreateNewFile(dir / "temp.dat"); }), EEXIST);
  // Opening with O_CREAT alone would go through the dangling link and make `victim`. The link
  // itself has to count as a file already there.
  EXPECT_EQ(FailureOf([&] { CreateNewFile(dir / "temper.dat"); }), EEXIST);
  EXPECT_EQ(dir.Read("temp.dat"), "stale");
  EXPECT_FALSE(dir.Exists("victim")) << "created through the link";
  File made = CreateNewFile(dir / "fresh.dat");
  EXPECT_EQ(made.Length(), 0);
}

TEST(RemoveFile, RemovesALinkAndNotWhatItPointsTo) {
  TempDir dir;
  dir.Write("victim", "keep me");
  std::filesystem::create_symlink(dir / "victim", dir / "temp.dat");
  ASSERT_TRUE(LinkStatus(dir / "temp.dat").has_value());
  EXPECT_TRUE(S_ISLNK(LinkStatus(dir / "temp.dat")->st_mode));
  EXPECT_TRUE(RemoveFile(dir / "temp.dat"));
  // A name that is already gone is an ordinary answer, false, and not an exception.
  EXPECT_FALSE(RemoveFile(dir / "temp.dat"));
  EXPECT_FALSE(LinkStatus(dir / "temp.dat").has_value());
  EXPECT_EQ(dir.Read("victim"), "keep me");
}

TEST(ReplaceFileAtomically, TheNewFileTakesThePlaceOwnerGroupAndModeOfTheOld) {
  TempDir dir;
  dir.Write("player.dat", "old records");
  ASSERT_EQ(::chmod((dir / "player.dat").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  // Only root can give a file to somebody else; as root, the door's user is played by a stranger.
  if (root) {
    ASSERT_EQ(::chown((dir / "player.dat").c_str(), 4321, 4322), 0);
  }
  // The replacement is a new file under the old name, so owner, group and mode are lost unless
  // they are copied onto it.
  ReplaceFileAtomically(dir / "player.dat", "new records");
  EXPECT_EQ(dir.Read("player.dat"), "new records");
  const struct stat status = *LinkStatus(dir / "player.dat");
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"player.dat"});
}

// Of the old file's mode only the read and write bits are taken over: a data file planted with
// the set-user bit or made executable does not hand those to the game's new file.
TEST(ReplaceFileAtomically, TakesOnlyTheReadAndWriteBitsOfTheOld) {
  for (const mode_t old : {mode_t{04755}, mode_t{02770}, mode_t{0751}}) {
    SCOPED_TRACE(old);
    TempDir dir;
    dir.Write("player.dat", "old records");
    ASSERT_EQ(::chmod((dir / "player.dat").c_str(), old), 0);
    ReplaceFileAtomically(dir / "player.dat", "new records");
    // Masking with 0666 turns 04755 into 0644, 02770 into 0660 and 0751 into 0640.
    EXPECT_EQ(LinkStatus(dir / "player.dat")->st_mode & 07777, old & 0666);
  }
}

// A file the programs create is never the umask's: nothing for other users (the usual 022 would
// leave them reading it, and an OFD read lock needs no more), the group's only where the game
// directory is shared with a group.
// A game file is opened only as a plain file of its own: whatever else has the name is refused
// with a number that says what it is, and a pipe is never waited on, for reading or for writing.
TEST(OpenGameFile, RefusesLinksPipesAndDirectoriesWithoutWaiting) {
  enum class Plant { kLink, kLinkToNothing, kPipe, kDirectory };
  struct Case {
    const char* name;
    Plant plant;
    int flags;
    int error;
  } const kCases[] = {
      {"a link, read", Plant::kLink, O_RDONLY, ELOOP},
      {"a link, appended to", Plant::kLink, O_WRONLY | O_APPEND | O_CREAT, ELOOP},
      {"a dangling link, created", Plant::kLinkToNothing, O_RDWR | O_CREAT, ELOOP},
      {"a pipe, read", Plant::kPipe, O_RDONLY, EINVAL},
      {"a pipe, appended to", Plant::kPipe, O_WRONLY | O_APPEND | O_CREAT, EINVAL},
      {"a pipe, read and written", Plant::kPipe, O_RDWR | O_CREAT, EINVAL},
      {"a directory", Plant::kDirectory, O_RDWR | O_CREAT, EISDIR},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("elsewhere", "not ours");
    const std::filesystem::path path = dir / "news.txt";
    switch (c.plant) {
      case Plant::kLink:
        std::filesystem::create_symlink(dir / "elsewhere", path);
        break;
      case Plant::kLinkToNothing:
        std::filesystem::create_symlink(dir / "nothing", path);
        break;
      case Plant::kPipe:
        // Nobody holds the other end of this pipe, so a plain open for reading or writing would
        // block and the test would hang instead of failing.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Plant::kDirectory:
        std::filesystem::create_directory(path);
        break;
    }
    // A non-blocking open for writing on a pipe without a reader fails with ENXIO by itself; the
    // table expects EINVAL for a pipe in every mode.
    EXPECT_EQ(FailureOf([&] { OpenGameFile(path, c.flags); }), c.error);
    EXPECT_EQ(dir.Read("elsewhere"), "not ours");
    // For the dangling link, O_CREAT must not have made the file it points to.
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing"));
  }
  // A plain file opens as ever.
  TempDir dir;
  dir.Write("news.txt", "a line\r\n");
  EXPECT_EQ(OpenGameFile(dir / "news.txt", O_RDONLY).ReadAll(), "a line\r\n");
}

TEST(ReplaceFileAtomically, AMissingFileIsCreatedWithAModeOfItsOwnWhateverTheUmask) {
  struct Case {
    mode_t umask;
    mode_t directory;
    mode_t file;
  } const kCases[] = {
      {022, 0755, 0600},
      {0, 0777, 0660},
      {077, 02770, 0660},
      {0, 0750, 0600},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.directory), 0);
    // The umask belongs to the whole process, so it is put back before the checks, where a failure
    // could otherwise carry it into other tests.
    const mode_t mask = ::umask(c.umask);
    ReplaceFileAtomically(dir / "guns.dat", "guns");
    File created = OpenGameFile(dir / "news.txt", O_WRONLY | O_APPEND | O_CREAT);
    ::umask(mask);
    EXPECT_EQ(dir.Read("guns.dat"), "guns");
    // The directory's group write bit decides: 0750 lets the group in but not write, so the file
    // gets 0600, while 02770 gives 0660. Under umask 077 a file merely created with 0660 would end
    // as 0600, so the mode has to be set apart from creation.
    EXPECT_EQ(LinkStatus(dir / "guns.dat")->st_mode & 07777, c.file);
    EXPECT_EQ(LinkStatus(dir / "news.txt")->st_mode & 07777, c.file);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"guns.dat", "news.txt"}));
  }
}

TEST(ReplaceFileAtomically, ALinkIsNeitherFollowedNorReplaced) {
  TempDir dir;
  dir.Write("elsewhere", "not ours");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "guns.dat");
  // A rename onto this name would replace the link, and a write through it would change
  // `elsewhere`. The checks below rule out both.
  EXPECT_EQ(FailureOf([&] { ReplaceFileAtomically(dir / "guns.dat", "guns"); }), ELOOP);
  EXPECT_TRUE(S_ISLNK(LinkStatus(dir / "guns.dat")->st_mode));
  EXPECT_EQ(dir.Read("elsewhere"), "not ours");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"elsewhere", "guns.dat"}));
}

TEST(ReplaceFileAtomically, AFailureOnTheWayLeavesTheOldFileAndNoScratch) {
  // Every one of these steps must succeed before the old file is given up; the rename comes last,
  // and its failure too must leave the old letters and remove the scratch file.
  const FileCall kCalls[] = {FileCall::kWrite, FileCall::kChangeOwner, FileCall::kSync,
                             FileCall::kClose, FileCall::kRename};
  for (const FileCall call : kCalls) {
    TempDir dir;
    dir.Write("mess.dat", "old letters");
    ASSERT_EQ(::chmod((dir / "mess.dat").c_str(), 0640), 0);  // a mode to give the new file
    FileFaults faults;
    // The fault applies to any file name, because the scratch file's name is not known to the
    // test.
    faults.On(call, "*", {FileFaults::Fail(EIO)});
    EXPECT_EQ(FailureOf([&] { ReplaceFileAtomically(dir / "mess.dat", "new letters"); }), EIO)
        << static_cast<int>(call);
    EXPECT_EQ(dir.Read("mess.dat"), "old letters") << static_cast<int>(call);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"mess.dat"}) << static_cast<int>(call);
  }
}

TEST(ReplaceFileAtomically, ADirectoryThatCannotBeFlushedDoesNotUndoTheReplacement) {
  TempDir dir;
  dir.Write("guns.dat", "old");
  FileFaults faults;
  // Only the flush of the directory itself is made to fail, chosen by the last part of its path;
  // syncing the new file's contents still works.
  faults.On(FileCall::kSync, dir.Path().filename().string(), {FileFaults::Fail(EIO)});
  ReplaceFileAtomically(dir / "guns.dat", "new");
  EXPECT_EQ(dir.Read("guns.dat"), "new");
  // By the time the directory is flushed the new file is already in place, so the failure is not
  // thrown. The count proves that the flush was tried at all.
  EXPECT_EQ(faults.Count(FileCall::kSync, dir.Path().filename().string()), 1);
}

}  // namespace
}  // namespace dustmarrow
