#include "maint/run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/errors.h"
#include "common/news.h"
#include "maint/indian_attacks.h"
#include "maint/scratch.h"
#include "tests/maint/fixtures.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow::maint {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::Letter;
using testing::Night;
using testing::NightOutput;
using testing::Records;
using testing::ScriptedRandom;

const CivilTime kToday{2026, 3, 20, 2, 0, 0};
constexpr const char* kTodayText = "03-20-2026";
constexpr const char* kFresh = "03-18-2026";
constexpr const char* kOld = "03-01-2026";

// What the packing does to a cowboy it keeps.
PlayerRecord Paid(PlayerRecord r) {
  r.Bank = r.Bank + r.Bank / 20;
  r.Strength = r.Strength + r.Strength / 10 + 1;
  return r;
}

TEST(Console, ColoursAndClearingOnlyOnATerminal) {
  for (const bool terminal : {true, false}) {
    std::ostringstream out;
    Console console(out, terminal);
    console.ClearScreen();
    console.Line(14, "yellow");
    console.Colour(10);
    console.Text("green ");
    console.Line(15, "white");
    console.Line(9, "blue");
    console.Line(11, "cyan");
    console.Finish();
    EXPECT_EQ(out.str(), terminal ? "\x1b[2J\x1b[H\x1b[1;33;40myellow\n\x1b[1;32;40mgreen "
                                    "\x1b[1;37;40mwhite\n\x1b[1;34;40mblue\n\x1b[1;36;40mcyan\n"
                                    "\x1b[0m"
                                  : "yellow\ngreen white\nblue\ncyan\n");
  }
}

TEST(RunMaintenance, InAnEmptyDirectoryCreatesTheFiveFilesEmpty) {
  Night night(kToday);
  night.Run();
  EXPECT_EQ(night.out.str(), NightOutput("", ""));
  for (const char* name : {"player.dat", "mess.dat", "temp.dat", "temper.dat", "news.txt"}) {
    EXPECT_TRUE(night.dir.Exists(name)) << name;
    EXPECT_EQ(night.dir.Read(name), "") << name;
  }
}

TEST(RunMaintenance, ANewspaperWithLinesIsDeletedAnEmptyOneStays) {
  Night with_lines(kToday);
  with_lines.dir.Write(kNewsFile, "Tex Ritter rode into town.\r\n");
  with_lines.Run();
  EXPECT_FALSE(with_lines.dir.Exists(kNewsFile));

  Night empty(kToday);
  empty.dir.Write(kNewsFile, "");
  empty.Run();
  EXPECT_TRUE(empty.dir.Exists(kNewsFile));
}

TEST(RunMaintenance, AWholeNight) {
  PlayerRecord victim =
      Cowboy("Billy", "Kid", kOld);  // away too long, but the attack refreshes LastOn
  victim.IndiansHired = 1;
  const PlayerRecord gone = Cowboy("Gone", "Fishing", kOld);
  const PlayerRecord stays = Cowboy("Tex", "Ritter", kFresh);
  const MailRecord old_letter = Letter("Anna", "Tex", "Ritter", kOld);
  const MailRecord letter = Letter("Anna", "Gone", "Fishing", kFresh);  // outlives its addressee
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({victim, gone, FreeSlot(kFresh), stays}));
  night.dir.Write(kMailFile, Records({old_letter, letter, FreedMail()}));
  night.dir.Write(kNewsFile, "yesterday\r\n");
  ScriptedRandom random{0.5};  // r = 5: 10 + 25 + 5
  night.Run(random);

  EXPECT_EQ(night.out.str(), NightOutput("Indians Attacking Billy Kid and hit for 40 Strength!!\n",
                                         "            Deleting Gone Fishing\n"));
  PlayerRecord victim_after = victim;
  victim_after.IndiansHired = 0;
  victim_after.LastOn = kTodayText;
  victim_after.Strength = 5;
  // The notice takes the old letter's record only if it is free before the packing: it is not,
  // so the free record after the letter is used.
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter, IndianNotice(victim, 40, kTodayText)}));
  EXPECT_EQ(night.dir.Read(kPlayerFile), Records({Paid(victim_after), Paid(stays)}));
  EXPECT_FALSE(night.dir.Exists("temp.dat"));
  EXPECT_FALSE(night.dir.Exists("temper.dat"));
  EXPECT_FALSE(night.dir.Exists(kNewsFile));
}

TEST(RunMaintenance, TheUnseededSourceDrawsTheSameEveryNight) {
  std::string output[2];
  for (std::string& out : output) {
    PlayerRecord victim = Cowboy("Billy", "Kid", kFresh);
    victim.IndiansHired = 1;
    Night night(kToday);
    night.dir.Write(kPlayerFile, Records({victim, victim, victim}));
    night.Run();
    out = night.out.str();
  }
  EXPECT_EQ(output[0], output[1]);
  EXPECT_NE(output[0].find("Indians Attacking Billy Kid"), std::string::npos);
}

TEST(RunMaintenance, AScratchFileOfAnInterruptedRunTakesTheFilesPlace) {
  // An earlier run removed both files and was stopped before renaming its packed copies.
  const PlayerRecord tex = Cowboy("Tex", "Ritter", kFresh);
  PlayerRecord victim = Cowboy("Billy", "Kid", kFresh);
  victim.IndiansHired = 1;
  const MailRecord letter = Letter("Anna", "Tex", "Ritter", kFresh);
  for (const bool file_left_empty : {false, true}) {
    Night night(kToday);
    night.dir.Write("temp.dat", Records({tex, victim}));
    night.dir.Write("temper.dat", Records({letter}));
    if (file_left_empty) {
      night.dir.Write(kPlayerFile, "");
      night.dir.Write(kMailFile, "");
    }
    ScriptedRandom random{0.0};
    night.Run(random);
    // The order in the copy is carried out, and its notice goes after the copy's letter.
    PlayerRecord victim_after = victim;
    victim_after.IndiansHired = 0;
    victim_after.LastOn = kTodayText;
    victim_after.Strength = 30;
    EXPECT_EQ(night.dir.Read(kPlayerFile), Records({Paid(tex), Paid(victim_after)}));
    EXPECT_EQ(night.dir.Read(kMailFile), Records({letter, IndianNotice(victim, 15, kTodayText)}));
    EXPECT_FALSE(night.dir.Exists("temp.dat"));
    EXPECT_FALSE(night.dir.Exists("temper.dat"));
  }
}

TEST(RunMaintenance, AScratchFileBesideAWholeFileIsStaleAndEmptiedFirst) {
  // A run stopped while it filled the scratch files: the files themselves are still whole.
  const PlayerRecord tex = Cowboy("Tex", "Ritter", kFresh);
  const PlayerRecord half_copied = Cowboy("Half", "Copied", kFresh);
  const MailRecord letter = Letter("Anna", "Tex", "Ritter", kFresh);
  const MailRecord stale_letter = Letter("Stale", "Tex", "Ritter", kFresh);
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({tex}));
  night.dir.Write("temp.dat", Records({half_copied}) + "partial");
  night.dir.Write(kMailFile, Records({letter}));
  night.dir.Write("temper.dat", Records({stale_letter, stale_letter}));
  night.Run();
  EXPECT_EQ(night.dir.Read(kPlayerFile), Records({Paid(tex)}));
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter}));
}

TEST(RecoverScratch, LeavesAMissingOrEmptyScratchAlone) {
  testing::TempDir dir;
  RecoverScratch(dir / "player.dat", dir / "temp.dat");
  EXPECT_FALSE(dir.Exists("temp.dat"));
  EXPECT_FALSE(dir.Exists("player.dat"));
  dir.Write("temp.dat", "");
  RecoverScratch(dir / "player.dat", dir / "temp.dat");
  EXPECT_TRUE(dir.Exists("temp.dat"));
  EXPECT_FALSE(dir.Exists("player.dat"));
}

// Runs the night expecting it to fail on `name`; gives the failure's text.
std::string FailingRun(Night& night, std::string_view name) {
  try {
    night.Run();
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "the run ended as if nothing had failed";
  return "";
}

TEST(RunMaintenance, AStageThatFailsLeavesItsFileAsItWas) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
  const std::string players =
      Records({Cowboy("Tex", "Ritter", kFresh), Cowboy("Gone", "Away", kOld)});
  Night night(kToday);
  night.dir.Write(kPlayerFile, players);
  night.dir.Write(kMailFile, Records({Letter("Anna", "Tex", "Ritter", kOld)}));
  // The player file's scratch is a disk that is always full.
  std::filesystem::create_symlink("/dev/full", night.dir / "temp.dat");
  EXPECT_NE(FailingRun(night, "temp.dat").find("No space left on device"), std::string::npos);
  EXPECT_EQ(night.dir.Read(kPlayerFile), players);
  EXPECT_EQ(night.dir.Read(kMailFile), "") << "the mail stage had finished and stays done";
  EXPECT_EQ(night.out.str().find("maintenance now complete"), std::string::npos);
}

TEST(RunMaintenance, AFileThatCannotBeOpenedStopsTheRunBeforeAnyStage) {
  const std::string players = Records({Cowboy("Tex", "Ritter", kFresh)});
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", kOld)});
  for (const char* blocked : {"mess.dat", "temper.dat", "news.txt"}) {
    Night night(kToday);
    night.dir.Write(kPlayerFile, players);
    if (std::string_view(blocked) != kMailFile) night.dir.Write(kMailFile, mail);
    if (std::string_view(blocked) != kNewsFile) night.dir.Write(kNewsFile, "yesterday\r\n");
    std::filesystem::create_directories(night.dir / blocked / "in the way");
    FailingRun(night, blocked);
    EXPECT_EQ(night.dir.Read(kPlayerFile), players) << blocked;
    if (std::string_view(blocked) != kMailFile) {
      EXPECT_EQ(night.dir.Read(kMailFile), mail) << blocked;
    }
    if (std::string_view(blocked) != kNewsFile) {
      EXPECT_TRUE(night.dir.Exists(kNewsFile)) << blocked;
    }
  }
}

}  // namespace
}  // namespace dustmarrow::maint
