// mail: the letters listed, one freed, all removed, on mail files written by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// A letter, a delivered one, and the Indians' notice, whose first line is blank.
std::string ThreeLetters() {
  // The fields not set here, the date among them, keep the defaults of LetterBytes, the letter
  // from Doc Holliday that stands first.
  LetterBytes notice;
  notice.from_first = "Chief";
  notice.from_last = "Indian";
  notice.to_user_first = "Sysop";
  // A name of one word has an empty last name; the listing must then show Sysop without a blank
  // after it.
  notice.to_user_last = "";
  notice.to_cowboy_first = "Sysop";
  notice.to_cowboy_last = "";
  notice.lines[0] = "";
  // The nine blanks in front and the one behind matter: the table drops them all, while JSON keeps
  // those in front.
  notice.lines[1] = "         Somebody has hired us to try to kill YOU!!! ";
  return Join<LetterBytes>({LetterBytes(), FreeLetter(), notice});
}

TEST(ListMail, TheLettersWaitingWithTheirFirstLineOfText) {
  GameDir game;
  game.Write("mess.dat", ThreeLetters());
  const AdminResult listed = game.Run({"mail"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The notice has a blank first line, so its second is shown. The free record is left out but
  // still counts in the numbering, which goes from 1 to 3, so the numbers fit mail --remove.
  EXPECT_EQ(
      listed.out,
      "#  To                             From          Date        First line\n"
      "1  Kid Calloway (Jesse Calloway)  Doc Holliday  12-22-2026  Meet me at noon.\n"
      "3  Sysop (Sysop)                  Chief Indian  12-22-2026  Somebody has hired us to try "
      "to kill YOU!!!\n"
      "\n"
      "2 letters waiting; 1 free record for the nightly run to pack.\n");
}

TEST(ListMail, JsonHasEveryRecordUnderTheRecordsFieldNames) {
  GameDir game;
  game.Write("mess.dat", ThreeLetters());
  const nlohmann::json list = nlohmann::json::parse(game.Run({"mail", "--json"}).out);
  // Unlike the table, JSON includes the free record, so position 1 in the array is letter 2 of the
  // file.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["Free"], false);
  EXPECT_EQ(list[0]["FromFirst"], "Doc");
  EXPECT_EQ(list[0]["ToUserLast"], "Calloway");
  EXPECT_EQ(list[0]["Line1"], "Meet me at noon.");
  EXPECT_EQ(list[0]["Line2"], "");
  EXPECT_EQ(list[1]["Free"], true);
  EXPECT_EQ(list[2]["Line2"], "         Somebody has hired us to try to kill YOU!!!");
  EXPECT_EQ(list[2]["SentOn"], "12-22-2026");
}

TEST(RemoveLetter, FreesItAsDeliveringItDoesAndKeepsTheRecordsPlace) {
  GameDir game;
  const std::string before = ThreeLetters();
  game.Write("mess.dat", before);
  const AdminResult removed = game.Run({"mail", "--remove", "3"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "Removed letter 3 to Sysop (Sysop).\n");
  // A letter is 540 bytes, so the first 1080 are letters 1 and 2, which stay as they were; the
  // third becomes a free record and the file keeps its length.
  EXPECT_EQ(game.Read("mess.dat"), before.substr(0, 1080) + FreeLetter().Bytes());
}

TEST(PurgeMail, LeavesAnEmptyMailFile) {
  GameDir game;
  game.Write("mess.dat", ThreeLetters());
  const AdminResult purged = game.Run({"mail", "--purge"});
  ASSERT_EQ(purged.status, 0) << purged.err;
  // Purging empties the file but must not delete it, so its presence is checked apart from its
  // content.
  EXPECT_TRUE(game.Exists("mess.dat"));
  EXPECT_EQ(game.Read("mess.dat"), "");
}

TEST(MailCommand, RefusalsWriteNothing) {
  // Status 1 means the letter asked for is free or does not exist, 64 that the command line is
  // wrong. The number may follow --remove as the next word or after an equals sign, and -1 is
  // taken as a bad number rather than as an option.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } kCases[] = {
      {{"mail", "--remove", "2"}, 1, "record 2 is free already"},
      {{"mail", "--remove", "4"}, 1, "there is no letter 4: mess.dat holds 3 records"},
      {{"mail", "--remove", "-1"}, 64, "'-1' is not a letter's number"},
      {{"mail", "--remove=abc"}, 64, "'abc' is not a letter's number"},
      {{"mail", "--remove"}, 64, "--remove needs a letter's number"},
      {{"mail", "--purge", "--remove", "1"}, 64, "one at a time"},
      {{"mail", "--purge", "--json"}, 64, "one at a time"},
      {{"mail", "everything"}, 64, "'everything' is not an option"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.back());
    GameDir game;
    game.Write("mess.dat", ThreeLetters());
    const auto before = Snapshot(game.Path());
    const AdminResult result = game.Run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // For the cases that combine two actions this shows that neither was carried out before the
    // refusal.
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

}  // namespace
}  // namespace dustmarrow::testing
