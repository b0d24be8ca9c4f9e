// The built door on a disk that really fills up: a small tmpfs of its own, in a user and mount
// namespace (skipped where the system allows none), filled to its last page while the caller
// looks at the stats card, so that what the duel's outcome writes meets a disk with no space.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/mail.h"
#include "common/player.h"
#include "tests/support/door_process.h"
#include "tests/support/program_command.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::DateToday;
using testing::DoorProcess;
using testing::TempDir;

// Mounts the tmpfs, lays the game out in it, fills the disk once the test asks for it, plays the
// door, and copies the files out before the namespace (and its mount) goes.
constexpr const char* kScript = R"(
mount -t tmpfs -o size=1m tmpfs "$GAME" || exit 99
cp "$SEED"/* "$GAME"/ && cd "$GAME" || exit 98
( while [ ! -e "$OUT/fill" ]; do sleep 0.02; done
  dd if=/dev/zero of=filler bs=4096 2>/dev/null
  : > "$OUT/filled" ) &
filling=$!
eval "$DOOR door.inf"
status=$?
kill $filling 2>/dev/null
cp player.dat mess.dat "$OUT"/
[ -f news.txt ] && cp news.txt "$OUT"/
exit $status
)";

PlayerRecord Fighter(const std::string& user_first, const std::string& cowboy_first,
                     const std::string& cowboy_last, std::int32_t gold, const std::string& gun,
                     std::int32_t gun_strength) {
  PlayerRecord r;
  r.LastOn = DateToday();
  r.UserFirst = user_first;
  r.UserLast = "Smith";
  r.CowboyFirst = cowboy_first;
  r.CowboyLast = cowboy_last;
  r.Gold = gold;
  r.Quickness = 2;
  r.GunName = gun;
  r.Strength = 45;
  r.GunStrength = gun_strength;
  r.Bank = 50;
  return r;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"seed", "game", "out"}) std::filesystem::create_directory(dir / sub);
    const std::string probe = "unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs " +
                              (dir / "game").string() + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no user and mount namespace here";
    attacker = Fighter("John", "Wild", "Bill", 500, "Colt", 3);
    opponent = Fighter("Mary", "Calamity", "Jane", 300, "Winchester", 8);
    Seed("player.dat", EncodePlayer(attacker) + EncodePlayer(opponent));
    Seed("OPEN1.ASC", "The plain picture\r\n");
    std::string drop;
    for (int line = 1; line <= 35; ++line) {
      drop += line == 1    ? "John Smith"
              : line == 2  ? "0"
              : line == 5  ? "60"
              : line == 6  ? "MONO"
              : line == 27 ? "8"
              : line == 29 ? "COM1"
                           : "";
      drop += "\r\n";
    }
    Seed("DROP.DAT", drop);
    Seed("door.inf",
         "Boothollow\r\n\r\n\r\n" + (dir / "game" / "DROP.DAT").string() + "\r\nNO\r\n");
  }

  void Seed(const std::string& name, const std::string& bytes) { dir.Write("seed/" + name, bytes); }

  // Plays Wild Bill's duel against Calamity Jane up to its shot, the disk filled just before it;
  // true when the duel was won.
  bool Duel(DoorProcess& door) {
    EXPECT_TRUE(Answer(door, "[ Enter To Start ] ", ""));
    EXPECT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));
    EXPECT_TRUE(Answer(door, " Command? ", "f"));
    EXPECT_TRUE(Answer(door, "-=> ", "d"));
    EXPECT_TRUE(Answer(door, "Enter Cowboy NUMBER to Attack? ", "2"));
    EXPECT_TRUE(door.WaitForCaller("Attack This Cowboy [y/n]: ")) << door.CallerBytes();
    dir.Write("out/fill", "");
    for (int i = 0; i < 500 && !dir.Exists("out/filled"); ++i) ::usleep(10'000);
    EXPECT_TRUE(dir.Exists("out/filled"));
    door.CallerTypes("y\r");
    EXPECT_TRUE(Answer(door, "-=> ", "f"));
    // "Looks Like You Loose This Duel" or "Looks like you win, this duel..".
    EXPECT_TRUE(door.WaitForCaller("Looks ") && door.WaitForCaller("uel")) << door.CallerBytes();
    return door.CallerBytes().find("Looks like you win") != std::string::npos;
  }

  DoorProcess::Options Options() {
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.program = "/usr/bin/unshare";
    options.arguments = {"-rm", "/bin/sh", "-c", kScript};
    options.caller_line = true;
    options.environment = {
        {"GAME", (dir / "game").string()},
        {"SEED", (dir / "seed").string()},
        {"OUT", (dir / "out").string()},
        {"DOOR", testing::ShellCommand((testing::ProgramDirectory() / "dustmarrow").string())}};
    return options;
  }

  std::string Stored(int n) const {
    return dir.Read("out/player.dat").substr((n - 1) * kPlayerRecordLength, kPlayerRecordLength);
  }

  TempDir dir;
  PlayerRecord attacker, opponent;
};

// A mail file of seven letters, 3780 bytes: the notice, appended, needs a page the disk lacks.
TEST_F(FullDisk, AFightWhoseNoticeCannotBeWrittenStoresNeitherSide) {
  std::string letters;
  for (int i = 0; i < 7; ++i) {
    MailRecord letter;
    letter.SentOn = DateToday();
    letter.FromFirst = letter.ToCowboyFirst = "Doc";
    letter.FromLast = letter.ToCowboyLast = "Holliday";
    letter.ToUserFirst = "Henry";
    letter.ToUserLast = "Jones";
    letter.Line1 = "letter " + std::to_string(i + 1);
    letters += EncodeMail(letter);
  }
  Seed("mess.dat", letters);
  Seed("news.txt", "Yesterday's news\r\n");
  DoorProcess door(Options());
  const bool won = Duel(door);
  EXPECT_TRUE(door.WaitForCaller("Error  61 in line  0")) << door.CallerBytes();
  EXPECT_EQ(door.WaitForExit(), 1);

  EXPECT_EQ(dir.Read("out/mess.dat"), letters);
  EXPECT_EQ(Stored(2), EncodePlayer(opponent));
  // The error trap stores him as the shot left him: his own gold and gun, and no spoils.
  PlayerRecord before_the_outcome = attacker;
  if (!won) before_the_outcome.Strength = 0;
  EXPECT_EQ(Stored(1), EncodePlayer(before_the_outcome)) << (won ? "won" : "lost");
  const std::string news = dir.Read("out/news.txt");
  EXPECT_EQ(news.find("gunfight"), std::string::npos) << news;
}

// The paper's page full to its last byte once the log-on line is in: the fight's line finds no
// room, and the fight stands without it.
TEST_F(FullDisk, AFightWhoseNewsLineCannotBeWrittenStandsWhole) {
  Seed("mess.dat", EncodeMail(FreedMail()));
  // The log-on line is "mm-dd-yyyy hh:mm:ss Wild Bill Logged On.... " and CR LF: 46 bytes.
  const std::string old_news = std::string(4048, 'x') + "\r\n";
  Seed("news.txt", old_news);
  DoorProcess door(Options());
  const bool won = Duel(door);
  EXPECT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));
  if (won) {
    EXPECT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));
    EXPECT_TRUE(Answer(door, " Command? ", "q"));
    EXPECT_TRUE(Answer(door, "Are you Sure [y/n] ", "y"));
  } else {
    EXPECT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));
  }
  EXPECT_EQ(door.WaitForExit(), 0) << door.CallerBytes();

  const PlayerRecord winner = DecodePlayer(Stored(won ? 1 : 2));
  const PlayerRecord loser = DecodePlayer(Stored(won ? 2 : 1));
  EXPECT_EQ(winner.Gold, 800) << (won ? "won" : "lost");
  EXPECT_EQ(loser.Gold, 15);
  const MailRecord notice = DecodeMail(dir.Read("out/mess.dat"));
  EXPECT_EQ(notice.FromFirst.substr(0, 10), "Dustmarrow");
  EXPECT_EQ(notice.ToUserFirst.substr(0, 4), "Mary");
  const std::string news = dir.Read("out/news.txt");
  EXPECT_EQ(news.size(), 4096u);
  EXPECT_EQ(news.substr(0, old_news.size()), old_news);
  EXPECT_EQ(news.find("gunfight"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
