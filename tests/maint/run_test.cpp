/*
 * Runs the nightly maintenance against a throwaway directory and compares the printed text and the
 * files left behind with expected ones, byte for byte. A Night holds the directory and the
 * captured output, so each case that builds its own starts clean. The expectations fix the order
 * of the stages: leftover scratch files go first, then the Indians attack, then the mail is
 * packed, then the players. The failure tests lean on that order to tell which files must be
 * unchanged when a run stops part way. Console and RemoveLeftoverScratch are also tested directly.
 */
#include "maint/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <sstream>

#include "common/errors.h"
#include "common/league_files.h"
#include "common/news.h"
#include "maint/indian_attacks.h"
#include "maint/scratch.h"
#include "tests/maint/fixtures.h"
#include "tests/support/file_faults.h"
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

// The four dates move together: kTodayText is this day in the records' form, kFresh lies 2 days
// before it and kOld 19. The run keeps records dated kFresh and drops those dated kOld, so
// changing one date alone can turn a kept record into a deleted one.
const CivilTime kToday{2026, 3, 20, 2, 0, 0};
constexpr const char* kTodayText = "03-20-2026";
constexpr const char* kFresh = "03-18-2026";
constexpr const char* kOld = "03-01-2026";

// What the packing does to a cowboy it keeps.
PlayerRecord Paid(PlayerRecord r) {
  // Both gains are worked out from the value before packing: a twentieth of the bank, and a tenth
  // of the strength plus one. Expected records must have any attack damage applied first, because
  // the packing pays what the attack left.
  r.Bank = r.Bank + r.Bank / 20;
  r.Strength = r.Strength + r.Strength / 10 + 1;
  return r;
}

TEST(Console, ColoursAndClearingOnlyOnATerminal) {
  for (const bool terminal : {true, false}) {
    std::ostringstream out;
    Console console(out, terminal);
    console.ClearScreen();
    // Colour numbers and terminal codes run in different orders, which is why several are tried:
    // 14 (yellow) gives 33, 10 (green) 32, 9 (blue) 34 and 11 (cyan) 36.
    console.Line(14, "yellow");
    console.Colour(10);
    // Text ends no line, so "green " and "white" share one in the expected output, with a colour
    // change between them on a terminal.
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
  // With nothing to pack, the scratch files stay behind empty. That is an ordinary ending, and the
  // reason an empty scratch file is later removed without a word.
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

TEST(RunMaintenance, InALeagueYesterdaysPaperIsKeptForTheExport) {
  Night night(kToday);
  // The league file's presence is the only difference in set-up from a night outside a league,
  // where a paper with lines is simply deleted.
  night.dir.Write(kLeagueConfigFile, "{}");
  night.dir.Write(kLeagueNewsFile, "the night before's paper\r\n");
  night.dir.Write(kNewsFile, "Tex Ritter Wasted Billy Kid in gunfight! \r\n");
  night.Run();
  EXPECT_FALSE(night.dir.Exists(kNewsFile));
  // Yesterday's paper replaces the older league copy instead of being added to it: the night
  // before's line must be gone.
  EXPECT_EQ(night.dir.Read(kLeagueNewsFile), "Tex Ritter Wasted Billy Kid in gunfight! \r\n");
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
  // The free slot carries a fresh date, so it can only be dropped for being free, not for its age.
  // The two cowboys kept must close up in their old order.
  night.dir.Write(kPlayerFile, Records({victim, gone, FreeSlot(kFresh), stays}));
  night.dir.Write(kMailFile, Records({old_letter, letter, FreedMail()}));
  night.dir.Write(kNewsFile, "yesterday\r\n");
  // One draw is enough because only Billy Kid has Indians hired against him.
  ScriptedRandom random{0.5};  // r = 5: 10 + 25 + 5
  night.Run(random);

  EXPECT_EQ(night.out.str(), NightOutput("Indians Attacking Billy Kid and hit for 40 Strength!!\n",
                                         "            Deleting Gone Fishing\n"));
  // The attack's effects are applied by hand: the order is used up, the date becomes today and the
  // strength falls to 5. Today's date is what saves a cowboy last seen 19 days ago from the
  // packing that follows.
  PlayerRecord victim_after = victim;
  victim_after.IndiansHired = 0;
  victim_after.LastOn = kTodayText;
  victim_after.Strength = 5;
  // The notice takes the old letter's record only if it is free before the packing: it is not,
  // so the free record after the letter is used.
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter, IndianNotice(victim, 40, kTodayText)}));
  // Paid is applied to the record after the attack, so this fails if the players are packed before
  // the Indians ride.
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
    // Three victims make the run draw several times, so the two nights must agree on a sequence
    // and not just on one lucky number.
    night.dir.Write(kPlayerFile, Records({victim, victim, victim}));
    night.Run();
    out = night.out.str();
  }
  EXPECT_EQ(output[0], output[1]);
  // Two nights without an attack would also print the same text, so the attack itself has to be
  // seen.
  EXPECT_NE(output[0].find("Indians Attacking Billy Kid"), std::string::npos);
}

// The line a night prints for a scratch file it found and removed.
std::string Removed(std::string_view name) {
  return "          Removed " + std::string(name) + ", left over from an interrupted run\n";
}

TEST(RunMaintenance, AScratchFileBesideAMissingOrEmptyFileIsRemovedNotRestored) {
  // The sysop removed both files to start afresh; a killed run had left half-made copies.
  PlayerRecord victim = Cowboy("Billy", "Kid", kFresh);
  // This order sits only in the scratch copy. If temp.dat were taken for the player file, the
  // Indians would attack and the output would show it.
  victim.IndiansHired = 1;
  for (const bool file_left_empty : {false, true}) {
    Night night(kToday);
    night.dir.Write("temp.dat", Records({Cowboy("Tex", "Ritter", kFresh), victim}));
    night.dir.Write("temper.dat", Records({Letter("Anna", "Tex", "Ritter", kFresh)}));
    if (file_left_empty) {
      night.dir.Write(kPlayerFile, "");
      night.dir.Write(kMailFile, "");
    }
    night.Run();
    EXPECT_EQ(night.out.str(), NightOutput(Removed("temp.dat") + Removed("temper.dat"), ""));
    for (const char* name : {"player.dat", "mess.dat", "temp.dat", "temper.dat"}) {
      EXPECT_EQ(night.dir.Read(name), "") << name << (file_left_empty ? ", empty" : ", missing");
    }
  }
}

TEST(RunMaintenance, AScratchFileBesideAWholeFileIsRemovedAndTheFileIsPacked) {
  // A run stopped while it filled the scratch files: the files themselves are still whole.
  const PlayerRecord tex = Cowboy("Tex", "Ritter", kFresh);
  const PlayerRecord half_copied = Cowboy("Half", "Copied", kFresh);
  const MailRecord letter = Letter("Anna", "Tex", "Ritter", kFresh);
  const MailRecord stale_letter = Letter("Stale", "Tex", "Ritter", kFresh);
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({tex}));
  // The extra text leaves the scratch file ending in the middle of a record, as a copy cut short
  // would.
  night.dir.Write("temp.dat", Records({half_copied}) + "partial");
  night.dir.Write(kMailFile, Records({letter}));
  // Two stale letters make this scratch file longer than the packed mail. If it were reused
  // without being emptied, the second would survive behind the one real letter.
  night.dir.Write("temper.dat", Records({stale_letter, stale_letter}));
  night.Run();
  EXPECT_EQ(night.out.str(), NightOutput(Removed("temp.dat") + Removed("temper.dat"), ""));
  EXPECT_EQ(night.dir.Read(kPlayerFile), Records({Paid(tex)}));
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter}));
}

TEST(RunMaintenance, LinksPlantedAsScratchFilesAreRemovedAndNeverWrittenThrough) {
  const PlayerRecord tex = Cowboy("Tex", "Ritter", kFresh);
  const MailRecord letter = Letter("Anna", "Tex", "Ritter", kFresh);
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({tex}));
  night.dir.Write(kMailFile, Records({letter}));
  night.dir.Write("precious", "the sysop's own file");
  // The two links fail in different ways if followed: this one would overwrite an existing file,
  // while the next, whose target does not exist, would create it.
  std::filesystem::create_symlink(night.dir / "precious", night.dir / "temp.dat");
  std::filesystem::create_symlink(night.dir / "nothing yet", night.dir / "temper.dat");
  night.Run();
  EXPECT_EQ(night.out.str(), NightOutput(Removed("temp.dat") + Removed("temper.dat"), ""));
  EXPECT_EQ(night.dir.Read("precious"), "the sysop's own file");
  EXPECT_FALSE(night.dir.Exists("nothing yet"));
  EXPECT_EQ(night.dir.Read(kPlayerFile), Records({Paid(tex)}));
  EXPECT_EQ(night.dir.Read(kMailFile), Records({letter}));
  for (const char* name : {"player.dat", "mess.dat"}) {
    // Moving a planted link into place would leave the data file itself a link, although reading
    // it could still give the right records.
    EXPECT_FALSE(std::filesystem::is_symlink(night.dir / name)) << name;
  }
}

TEST(RemoveLeftoverScratch, TellsOfEverythingButAnEmptyScratch) {
  struct {
    const char* what;
    std::function<void(const testing::TempDir&)> make;
    bool told;
  } const kCases[] = {
      {"nothing", [](const testing::TempDir&) {}, false},
      {"an empty file", [](const testing::TempDir& dir) { dir.Write("temp.dat", ""); }, false},
      {"records", [](const testing::TempDir& dir) { dir.Write("temp.dat", "records"); }, true},
      {"a link",
       [](const testing::TempDir& dir) {
         dir.Write("empty", "");
         // The link's target is empty, yet the removal must be told: the entry itself is judged,
         // not the size of the file it leads to.
         std::filesystem::create_symlink(dir / "empty", dir / "temp.dat");
       },
       true},
  };
  for (const auto& c : kCases) {
    testing::TempDir dir;
    c.make(dir);
    EXPECT_EQ(RemoveLeftoverScratch(dir / "temp.dat"), c.told) << c.what;
    // symlink_status looks at the name without following it, so a link left behind would count
    // even if its target were gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "temp.dat")))
        << c.what;
  }
}

// Runs the night expecting it to fail on `name`; gives the failure's text.
std::string FailingRun(Night& night, std::string_view name) {
  // Only a FileError is expected here; other exceptions go on to the test framework. A run that
  // does not fail is recorded as a failure and gives an empty text, so callers that search the
  // text for a reason fail as well.
  try {
    night.Run();
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "the run ended as if nothing had failed";
  return "";
}

TEST(RunMaintenance, AFullDiskStopsTheRunAndLosesNothing) {
  PlayerRecord victim = Cowboy("Billy", "Kid", kFresh);
  const MailRecord kept = Letter("Anna", "Billy", "Kid", kFresh);
  // One letter is due for deletion and one is kept, so packed and unpacked mail differ and the
  // check can tell whether the mail stage finished.
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", kOld), kept});
  struct {
    const char* fills;  // the file being written when the disk fills
    bool order;         // the Indians were hired against Billy Kid
    bool mail_packed;   // the mail stage had finished before
  } const kCases[] = {
      {"mess.dat", true, false},     // the Indians' notice
      {"temper.dat", false, false},  // packing the mail
      {"temp.dat", false, true},     // packing the players
  };
  for (const auto& c : kCases) {
    // Only the first case hires Indians. In the others their notice would be added to the mail and
    // spoil the comparison with the letters written here.
    victim.IndiansHired = c.order ? 1 : 0;
    const std::string players = Records({Cowboy("Tex", "Ritter", kFresh), victim});
    Night night(kToday);
    night.dir.Write(kPlayerFile, players);
    night.dir.Write(kMailFile, mail);
    testing::FileFaults faults;
    // The first write gets 100 bytes in and the next finds the disk full, so the file is caught
    // part-written. For mess.dat this means the piece of the notice already written must be taken
    // out again.
    faults.On(FileCall::kWrite, c.fills,
              {testing::FileFaults::Short(100), testing::FileFaults::Fail(ENOSPC)});
    EXPECT_NE(FailingRun(night, c.fills).find("No space left on device"), std::string::npos);
    // In the first case these bytes still hold the unused order against Billy Kid: when his notice
    // cannot be written, his record must not change either.
    EXPECT_EQ(night.dir.Read(kPlayerFile), players) << c.fills;
    if (c.mail_packed) {
      EXPECT_EQ(night.dir.Read(kMailFile), Records({kept})) << c.fills;
    } else {
      EXPECT_EQ(night.dir.Read(kMailFile), mail) << c.fills;
    }
    EXPECT_EQ(night.out.str().find("maintenance now complete"), std::string::npos) << c.fills;
    // mess.dat is the real mail file and must stay; the other two names are scratch files.
    if (std::string_view(c.fills) != kMailFile) {
      EXPECT_FALSE(night.dir.Exists(c.fills))
          << "the half-filled scratch file gives its space back";
    }
  }
}

TEST(RunMaintenance, ADataFileThatIsALinkIsRefusedBeforeAnythingChanges) {
  // Both the cowboy and the letter are old enough to be deleted, so a run that got as far as
  // packing would empty the files, and the check for non-empty contents below would catch it.
  const std::string players = Records({Cowboy("Gone", "Away", kOld)});
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", kOld)});
  for (const std::string_view linked : {kPlayerFile, kMailFile, kNewsFile}) {
    Night night(kToday);
    night.dir.Write(kPlayerFile, players);
    night.dir.Write(kMailFile, mail);
    night.dir.Write(kNewsFile, "yesterday\r\n");
    std::filesystem::rename(night.dir / linked, night.dir / "elsewhere");
    // The data stays readable through the link, so the refusal comes from the link itself and not
    // from a missing file.
    std::filesystem::create_symlink(night.dir / "elsewhere", night.dir / linked);
    EXPECT_NE(FailingRun(night, linked).find("is a symbolic link"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(night.dir / linked));
    for (const std::string_view name : {kPlayerFile, kMailFile, kNewsFile}) {
      EXPECT_NE(night.dir.Read(name), "") << name << " with " << linked << " linked";
    }
    EXPECT_FALSE(night.dir.Exists("temp.dat")) << linked;
    // Even the night's opening text must not appear, which puts the refusal ahead of the first
    // thing printed.
    EXPECT_EQ(night.out.str(), "") << linked;
  }
}

TEST(RunMaintenance, PackedFilesKeepTheirOwnerGroupAndMode) {
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({Cowboy("Tex", "Ritter", kFresh)}));
  night.dir.Write(kMailFile, Records({Letter("Anna", "Tex", "Ritter", kFresh)}));
  // Run as root, the files stay the door's user's; any user keeps their mode.
  const bool root = ::geteuid() == 0;
  for (const std::string_view name : {kPlayerFile, kMailFile}) {
    // 0620 is not a mode a newly created file would normally get, so finding it afterwards shows
    // it was carried over to the packed file.
    ASSERT_EQ(::chmod((night.dir / name).c_str(), 0620), 0);
    if (root) {
      // Only root may give files away. The numbers need not belong to real accounts, since
      // ownership is stored as plain numbers.
      ASSERT_EQ(::chown((night.dir / name).c_str(), 4321, 4322), 0);
    }
  }
  night.Run();
  for (const std::string_view name : {kPlayerFile, kMailFile}) {
    struct stat status {};
    ASSERT_EQ(::stat((night.dir / name).c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permission bits
    // with set-id and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0620u) << name;
    if (root) {
      EXPECT_EQ(status.st_uid, 4321u) << name;
      EXPECT_EQ(status.st_gid, 4322u) << name;
    }
  }
}

// Run as root in a directory of the door's user, with the mail file and the paper missing (as
// every night after a paper with lines): what the run creates is the door's user's, or the next
// visit could not open it.
TEST(RunMaintenance, FilesItCreatesBelongToTheGameDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  Night night(kToday);
  night.dir.Write(kPlayerFile, Records({Cowboy("Tex", "Ritter", kFresh)}));
  // Only the directory changes hands. player.dat, written by the test as root, stays root's, which
  // separates files the run creates from one it replaces.
  ASSERT_EQ(::chown(night.dir.Path().c_str(), 4321, 4322), 0);
  night.Run();
  const struct {
    std::string_view name;
    uid_t owner;
    gid_t group;
  } kFiles[] = {
      {kMailFile, 4321, 4322},
      {kNewsFile, 4321, 4322},
      {kMailScratchFile, 4321, 4322},  // left behind, empty, beside the empty mail file
      {kPlayerFile, 0, 0},             // there already, and root's: replaced as it was
  };
  for (const auto& file : kFiles) {
    struct stat status {};
    ASSERT_EQ(::stat((night.dir / file.name).c_str(), &status), 0) << file.name;
    EXPECT_EQ(status.st_uid, file.owner) << file.name;
    EXPECT_EQ(status.st_gid, file.group) << file.name;
  }
}

TEST(RunMaintenance, AFileThatCannotBeOpenedStopsTheRunBeforeAnyStage) {
  const std::string players = Records({Cowboy("Tex", "Ritter", kFresh)});
  const std::string mail = Records({Letter("Anna", "Tex", "Ritter", kOld)});
  for (const char* blocked : {"mess.dat", "temper.dat", "news.txt"}) {
    Night night(kToday);
    night.dir.Write(kPlayerFile, players);
    if (std::string_view(blocked) != kMailFile) night.dir.Write(kMailFile, mail);
    if (std::string_view(blocked) != kNewsFile) night.dir.Write(kNewsFile, "yesterday\r\n");
    // A directory holding another directory takes the file's name: it cannot be opened for
    // writing, nor removed as an empty one could be. The real file is not written in that case
    // because the name is taken.
    std::filesystem::create_directories(night.dir / blocked / "in the way");
    FailingRun(night, blocked);
    // A packed Tex Ritter would have been paid, so unchanged bytes show that the player stage
    // never ran. The old letter and the paper with lines serve the same purpose for their stages.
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
