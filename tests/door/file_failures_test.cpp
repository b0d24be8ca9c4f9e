// Files failing under a visit: a full disk, too many open files, an I/O error, a path that is
// not a directory. Each ends in the error trap with its number, and the player file keeps every
// byte it had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "common/news.h"
#include "common/player.h"
#include "common/record_file.h"
#include "common/text_file.h"
#include "door/title.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::FileFaults;
using testing::VisitHarness;

// The caller's screen of the error trap for a failure with no class line of its own.
std::string TrapScreen(const std::string& code) {
  return "Please notify SYSOP: Pgm failure in Dustmarrow\r\n"
         "Error  " +
         code +
         " in line  0\r\n"
         "\r\n"
         "\xAE Closing the Dustmarrow Door and Returning to BBS -- Please Wait \xAF\r\n";
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find("\r\n") + 2);
}

TEST(FileFailures, EndInTheErrorTrapWithTheirNumbers) {
  struct {
    const char* what;
    FileCall call;
    const char* file;
    std::vector<CallOutcome> script;
    std::function<void(Visit&)> steps;
    const char* code;
    bool saved;  // the error trap's own save of the cowboy got through
  } const kCases[] = {
      {"the disk full as the cowboy is saved",
       FileCall::kWrite,
       "player.dat",
       // Every save gets 60 bytes on the disk, then no more; putting them back succeeds.
       {FileFaults::Short(60), FileFaults::Fail(ENOSPC), FileFaults::Pass()},
       [](Visit& v) { v.ExitToBBS(); },
       "61",
       false},
      {"too many files open for the newspaper",
       FileCall::kOpen,
       "news.txt",
       {FileFaults::Fail(EMFILE)},
       [](Visit& v) { AppendNews(v.GameDirectory(), "Howdy"); },
       "67",
       true},
      {"an I/O error reading a cowboy",
       FileCall::kRead,
       "player.dat",
       {FileFaults::Fail(EIO)},
       [](Visit& v) { v.Players->ReadPlayer(1); },
       "75",
       true},
      {"the picture's path through a file",
       FileCall::kOpen,
       "OPEN1.ASC",
       {FileFaults::Fail(ENOTDIR)},
       [](Visit& v) { OpeningScreen(v); },
       "76",
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    VisitHarness h;
    DropFile drop;
    drop.graphics = "MONO";
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    h.dir.Write("OPEN1.ASC", "a picture\r\n");
    h.LogOnWithUnsavedGold();
    const std::string before = h.dir.Read(kPlayerFile);
    h.ClearCaller();

    FileFaults faults;
    faults.On(c.call, c.file, c.script, true);
    EXPECT_FALSE(h.Play(c.steps));
    EXPECT_EQ(h.status, 1);
    const std::string shown = h.Caller();
    EXPECT_EQ(shown.substr(shown.find("Please notify")), TrapScreen(c.code));
    EXPECT_EQ(FirstLine(h.dir.Read("dustm.err")), std::string("Dustmarrow ERROR ") + c.code +
                                                      " at line 0 on 12-21-1989 at 16:34:05\r\n");
    EXPECT_TRUE(h.platform.line.dtr_raised);
    if (c.saved) {
      EXPECT_EQ(DecodePlayer(h.dir.Read(kPlayerFile)).Gold, 250);
    } else {
      EXPECT_EQ(h.dir.Read(kPlayerFile), before) << "a torn record";
    }
  }
}

// Whoever can write the game directory may plant a link or a named pipe under a game file's name:
// the door never writes or reads through the link, never waits on the pipe, and ends in the
// error trap as for a bad file name.
TEST(FileFailures, APlantedLinkOrPipeIsRefusedNeverFollowedOrWaitedOn) {
  enum class Plant { kLink, kPipe, kDirectory };
  struct {
    const char* file;
    Plant plant;
    const char* graphics;
    std::function<void(Visit&)> steps;
  } const kCases[] = {
      {"news.txt", Plant::kLink, "MONO", [](Visit& v) { AppendNews(v.GameDirectory(), "$(x)"); }},
      {"news.txt", Plant::kPipe, "MONO", [](Visit& v) { AppendNews(v.GameDirectory(), "$(x)"); }},
      {"OPEN1.ANS", Plant::kPipe, "COLOR", [](Visit& v) { OpeningScreen(v); }},
      {"OPEN1.ASC", Plant::kLink, "MONO", [](Visit& v) { OpeningScreen(v); }},
      {"player.dat", Plant::kLink, "MONO", [](Visit& v) { v.EnterTown(); }},
      {"mess.dat", Plant::kPipe, "MONO", [](Visit& v) { v.EnterTown(); }},
      {"dustmarrow.lck", Plant::kLink, "MONO", [](Visit& v) { v.EnterTown(); }},
      {"dustmarrow.lck", Plant::kDirectory, "MONO", [](Visit& v) { v.EnterTown(); }},
      // As the instructions screen and the gun shop open them.
      {"DUSTM.TXT", Plant::kPipe, "MONO",
       [](Visit& v) { TextReader instructions(v.InstallFile("DUSTM.TXT")); }},
      {"guns.dat", Plant::kLink, "MONO",
       [](Visit& v) { RecordFile guns(v.InstallFile("guns.dat"), 48); }},
      {"dustm.err", Plant::kLink, "MONO",
       [](Visit& v) { AppendNews(v.GameDirectory() / "no-such-directory", "x"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.plant)));
    VisitHarness h;
    DropFile drop;
    drop.graphics = c.graphics;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    h.LogOnWithUnsavedGold();
    h.ClearCaller();
    testing::TempDir outside;
    outside.Write("profile", "the board user's own file\n");
    std::filesystem::remove(h.dir / c.file);
    switch (c.plant) {
      case Plant::kLink:
        std::filesystem::create_symlink(outside / "profile", h.dir / c.file);
        break;
      case Plant::kPipe:
        ASSERT_EQ(::mkfifo((h.dir / c.file).c_str(), 0666), 0);
        break;
      case Plant::kDirectory:
        std::filesystem::create_directory(h.dir / c.file);
        break;
    }
    EXPECT_FALSE(h.Play(c.steps));
    EXPECT_EQ(h.status, 1);
    EXPECT_EQ(outside.Read("profile"), "the board user's own file\n");
    EXPECT_EQ(h.Caller().find("the board user's"), std::string::npos);
    if (std::string(c.file) != "dustm.err") {
      EXPECT_EQ(FirstLine(h.dir.Read("dustm.err")).substr(0, 21), "Dustmarrow ERROR 64 a");
    }
  }
}

}  // namespace
}  // namespace dustmarrow
