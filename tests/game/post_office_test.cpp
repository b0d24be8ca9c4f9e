/*
 * Plays whole visits to the post office and compares both what the caller sees and the bytes left
 * in the mail file. Keys are queued first, then SendMail or DeliverMail runs until it returns or
 * the visit ends. Expected records are built here field by field, apart from the game's own
 * encoder, so a shifted field shows up as a difference. The mail file outlives a restart of the
 * visit within a test, so tests that loop over cases must reset it themselves wherever it matters.
 */
#include "game/post_office.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/file_faults.h"
#include "tests/support/game_harness.h"
#include "tests/support/padded.h"
#include "tests/support/screen_texts.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::GameHarness;
using testing::kClear;
using testing::kPressEnter;
using testing::Padded;
using testing::StartRemote;

// A first and last name without padding; LetterBytes widens each to the field it goes into, which
// is 25 for cowboys and 15 for board users.
struct Names {
  std::string first;
  std::string last;
};

// A mail record written out field by field at its offsets.
std::string LetterBytes(const Names& from, const Names& to_user, const Names& to_cowboy,
                        const std::vector<std::string>& lines,
                        const std::string& date = "12-21-1989") {
  // The fields before the text take 10 + 25 + 25 + 15 + 15 + 25 + 25 = 140 bytes; with five lines
  // of 80 the record is 540 bytes long.
  std::string bytes = Padded(date, 10) + Padded(from.first, 25) + Padded(from.last, 25) +
                      Padded(to_user.first, 15) + Padded(to_user.last, 15) +
                      Padded(to_cowboy.first, 25) + Padded(to_cowboy.last, 25);
  // Lines not given are stored as 80 blanks, so {"hi"} still fills all five.
  for (std::size_t k = 0; k < 5; ++k) bytes += Padded(k < lines.size() ? lines[k] : "", 80);
  return bytes;
}

// A delivered letter: "@" in every field.
std::string FreedBytes() {
  std::string bytes;
  // The same widths in the same order as in LetterBytes; the two must be changed together.
  for (const std::size_t width : {10, 25, 25, 15, 15, 25, 25, 80, 80, 80, 80, 80}) {
    bytes += Padded("@", width);
  }
  return bytes;
}

// Wild Bill and Calamity Jane are cowboy names, John Smith and Mary Ann Smith the board names of
// their riders. A letter names its sender by cowboy only, but its receiver by both.
const Names kWildBill{"Wild", "Bill"};
const Names kJohnSmith{"John", "Smith"};
const Names kCalamityJane{"Calamity", "Jane"};
const Names kMaryAnnSmith{"Mary", "Ann Smith"};

// Ends without a line break, because the typed choice is echoed right behind the question.
const std::string kPostOffice = kClear +
                                "                   Mail to Another Cowboy\r\n"
                                "\r\n"
                                "                 [S]end Mail [L]ist Cowboys? ";
const std::string kAskNumber = "\r\n\r\n     Cowboy Number to Send Mail To? ";
// Includes the line break that follows the Enter answering the pause.
const std::string kDoesntExist = "\r\n\r\n That Cowboy doesn't exist!!\r\n" + kPressEnter + "\r\n";

// John Smith (Wild Bill, record 1) at the post office, a remote plain-text caller; Mary Ann
// Smith (Calamity Jane) is record 2 and record 3 is free.
class PostOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override { Start("MONO"); }
  // Begins a new visit with the same three players, so a test can call it once for each case. The
  // mail file is left alone: what a test wrote there before the call is still there during the
  // visit.
  void Start(const std::string& graphics) {
    h.platform.line.incoming.clear();  // nothing left over from an earlier visit
    h.dir.Remove(kPlayerFile);
    h.AddPlayers({Cowboy("John", "Smith", "Wild", "Bill"),
                  Cowboy("Mary", "Ann Smith", "Calamity", "Jane"), FreeSlot()});
    // A failure here returns from Start only, not from the test that called it.
    ASSERT_TRUE(StartRemote(h, 1, graphics));
  }
  // All keys are queued before the screen runs. The result is true when the screen returns and
  // false when the visit ends inside it, for example because the keys ran out at a question.
  bool Run(void (*screen)(Visit&), const std::string& keys) {
    h.Type(keys);
    return h.Play([screen](Visit& v) { screen(v); });
  }
  std::string MailBytes() const { return h.dir.Read(kMailFile); }
  GameHarness h;
};

TEST_F(PostOfficeTest, ALetterIntoAnEmptyFile) {
  // The echo shows all 80 characters, but only 76 are stored: the 70 x's and "ABCDEF". The letters
  // at the end make the place of the cut visible.
  const std::string long_line = std::string(70, 'x') + "ABCDEFGHIJ";  // 80 typed
  ASSERT_TRUE(Run(SendMail, "s\r2\r" + long_line + "\rHowdy, Jane\r\r\rbye\ry\r"));
  EXPECT_EQ(h.Caller(), kPostOffice + "s\r\n" + kAskNumber +
                            "2\r\n"
                            "\r\n"
                            " Date: 12-21-1989\r\n"
                            " From: Wild Bill\r\n"
                            " To:   Calamity Jane\r\n"
                            "                *** MAXIMUM of 76 characters per line ***\r\n"
                            "\r\n\r\n"
                            "1: " +
                            long_line +
                            "\r\n"
                            "2: Howdy, Jane\r\n"
                            "3: \r\n"
                            "4: \r\n"
                            "5: bye\r\n"
                            "\r\n Send this message [y/n]? y\r\n"
                            "\r\n Message Sent....\r\n\r\n");
  EXPECT_EQ(MailBytes(), LetterBytes(kWildBill, kMaryAnnSmith, kCalamityJane,
                                     {long_line.substr(0, 76), "Howdy, Jane", "", "", "bye"}));
}

TEST_F(PostOfficeTest, TheScreenInColour) {
  Start("COLOR");
  // After the 2 come seven Enters: one for the number, five for empty lines and one for the send
  // question, which an empty answer accepts.
  ASSERT_TRUE(Run(SendMail, "s\r2\r\r\r\r\r\r\r"));
  const std::string red = "\x1b[1;31;40m", yellow = "\x1b[1;33;40m", blue = "\x1b[1;34;40m",
                    green = "\x1b[1;32;40m", cyan = "\x1b[1;36;40m", white = "\x1b[1;37;40m";
  // The choice "s" is echoed in the yellow of its question, while the number is typed in red after
  // a white question.
  EXPECT_NE(h.Caller().find(
                red + "                 [" + yellow + "S" + red + "]" + yellow + "end Mail " + red +
                "[" + yellow + "L" + red + "]" + yellow + "ist Cowboys? s\r\n\r\n\r\n" + white +
                "     Cowboy Number to Send Mail To? " + red + "2\r\n\r\n" + blue + " Date" +
                green + ": " + cyan + "12-21-1989\r\n" + blue + " From" + green + ": " + cyan +
                "Wild Bill\r\n" + blue + " To" + green + ":   " + cyan + "Calamity Jane\r\n" + red +
                "                *** MAXIMUM of 76 characters per line ***\r\n\r\n"
                "\r\n" +
                yellow + "1:" + white + " \r\n"),
            std::string::npos);
  EXPECT_NE(h.Caller().find("\r\n\r\n" + red + " Send this message [y/n]? \r\n\r\n" +
                            "\x1b[1;35;40m Message Sent....\r\n\r\n"),
            std::string::npos);
}

TEST_F(PostOfficeTest, ALetterTakesTheFirstFreeRecordElseGoesAtTheEnd) {
  // Neither this letter nor half_free may be taken for free, so both must come through unchanged.
  const std::string to_mary = LetterBytes(kCalamityJane, kMaryAnnSmith, kCalamityJane, {"hi"});
  // Only both sender names make a record free.
  const std::string half_free = LetterBytes({"@", "Kid"}, kJohnSmith, kWildBill, {"odd"});
  const struct {
    std::string before;
    // The record, counted from 1, where the new letter must land. In the first case nothing is
    // free and it becomes the third; in the second, records 2 and 4 are free and the lower one is
    // used.
    std::int64_t record;
    // Set when a free record is reused: the caller then gets an extra pause, and the keys need one
    // more Enter.
    bool pause;
  } kCases[] = {
      {to_mary + half_free, 3, false},
      {to_mary + FreedBytes() + half_free + FreedBytes(), 2, true},
  };
  const std::string letter = LetterBytes(kWildBill, kMaryAnnSmith, kCalamityJane, {"a letter"});
  for (const auto& c : kCases) {
    h.dir.Write(kMailFile, c.before);
    Start("MONO");
    ASSERT_TRUE(
        Run(SendMail, c.pause ? "s\r2\ra letter\r\r\r\r\r\ry\r" : "s\r2\ra letter\r\r\r\r\ry\r"));
    // The pause comes after the fifth line, before the question.
    const std::string tail = "5: \r\n" + (c.pause ? kPressEnter + "\r\n" : std::string()) +
                             "\r\n Send this message [y/n]? y\r\n";
    EXPECT_NE(h.Caller().find(tail), std::string::npos) << c.record;
    std::string expected = c.before;
    // Record 2 starts at 1 * 540 = 540. In the first case record 3 starts at 1080, which is the
    // end of the two records there, so the letter is appended.
    const std::size_t at = static_cast<std::size_t>(c.record - 1) * kMailRecordLength;
    if (at == expected.size()) {
      expected += letter;
    } else {
      expected.replace(at, kMailRecordLength, letter);
    }
    // Comparing the whole file also shows that no neighbouring record was touched and that the
    // later free record stayed free.
    EXPECT_EQ(MailBytes(), expected) << c.record;
  }
}

TEST_F(PostOfficeTest, ALetterWrittenAsTheDiskFillsIsNotSentAndLeavesNoTrace) {
  const std::string to_mary = LetterBytes(kCalamityJane, kMaryAnnSmith, kCalamityJane, {"hi"});
  const struct {
    std::string before;
    const char* keys;
  } kCases[] = {
      {"", "s\r2\ra letter\r\r\r\r\ry\r"},                                  // appended
      {to_mary + FreedBytes() + to_mary, "s\r2\ra letter\r\r\r\r\r\ry\r"},  // over a free one
  };
  for (const auto& c : kCases) {
    // Written before the faults are set up, so that they strike the game's write and not this one.
    h.dir.Write(kMailFile, c.before);
    Start("MONO");
    // Lives for one case only, so each case starts with fresh faults.
    testing::FileFaults faults;
    // The first write stores just 200 bytes of the 540 and the next one fails for lack of space,
    // which leaves a letter cut off in the middle unless the game undoes it.
    faults.On(FileCall::kWrite, kMailFile,
              {testing::FileFaults::Short(200), testing::FileFaults::Fail(ENOSPC)});
    EXPECT_FALSE(Run(SendMail, c.keys));
    // The visit ends as a program failure, with status 1, instead of going back to the menu.
    EXPECT_EQ(h.status, 1);
    const std::string caller = h.Caller();
    EXPECT_EQ(caller.find("Message Sent"), std::string::npos);
    EXPECT_NE(caller.find("Send this message [y/n]? y\r\n"
                          "Please notify SYSOP: Pgm failure in Dustmarrow\r\n"
                          "Error  61 in line  0\r\n"),
              std::string::npos)
        << caller;
    // An appended piece must be gone again, and a reused record must once more hold the free marks
    // it had, or later visits would read a broken letter.
    EXPECT_EQ(MailBytes(), c.before) << "a torn letter";
  }
}

TEST_F(PostOfficeTest, OnlyALoneNCancelsTheLetter) {
  const struct {
    const char* answer;
    bool sent;
  } kCases[] = {{"n", false}, {"N", false}, {"no", true}, {"", true}, {" n", true}, {"y", true}};
  // The answer is compared whole: "no" and " n" send the letter just as an empty answer does, and
  // only "n" in either case drops it.
  for (const auto& c : kCases) {
    h.dir.Remove(kMailFile);
    Start("MONO");
    ASSERT_TRUE(Run(SendMail, std::string("s\r2\r\r\r\r\r\r") + c.answer + "\r")) << c.answer;
    const std::string question = "\r\n Send this message [y/n]? " + std::string(c.answer) + "\r\n";
    const std::string ending = c.sent ? question + "\r\n Message Sent....\r\n\r\n" : question;
    const std::string caller = h.Caller();
    // Without this check a shorter output would make the subtraction below wrap around and substr
    // throw.
    ASSERT_GE(caller.size(), ending.size());
    EXPECT_EQ(caller.substr(caller.size() - ending.size()), ending) << c.answer;
    if (c.sent) {
      // A letter with no text is still a full record, with five blank lines.
      EXPECT_EQ(MailBytes(), LetterBytes(kWildBill, kMaryAnnSmith, kCalamityJane, {})) << c.answer;
    } else {
      EXPECT_EQ(MailBytes(), "") << c.answer;
    }
  }
}

TEST_F(PostOfficeTest, TheChoiceIsTheLastCharacter) {
  const struct {
    const char* choice;
    bool sends;
  } kCases[] = {{"xs", true}, {"S", true}, {"sx", false}, {"", false}, {"q", false}};
  for (const auto& c : kCases) {
    Start("MONO");
    // A choice that ends in s goes on to ask for a number, so it needs a second Enter; the empty
    // number then leads back to the menu.
    ASSERT_TRUE(Run(SendMail, std::string(c.choice) + (c.sends ? "\r\r" : "\r"))) << c.choice;
    const std::string expected =
        kPostOffice + c.choice + "\r\n" + (c.sends ? kAskNumber + "\r\n" : std::string());
    EXPECT_EQ(h.Caller(), expected) << c.choice;
  }
  // Nothing in the loop resets the mail file, so this one check covers all five choices.
  EXPECT_EQ(MailBytes(), "");
}

TEST_F(PostOfficeTest, ListCowboysThenBackToTheMenu) {
  // The second Enter answers the pause below the list. SendMail then returns without showing the
  // post office again, and the free record 3 is not listed.
  ASSERT_TRUE(Run(SendMail, "l\r\r"));
  EXPECT_EQ(h.Caller(), kPostOffice + "l\r\n" + kClear +
                            "#     Name            Quickness    Power\r\n"
                            "\r\n"
                            "1     Wild Bill          1          45\r\n"
                            "2     Calamity Jane      1          45\r\n"
                            "\r\n" +
                            kPressEnter + "\r\n");
}

TEST_F(PostOfficeTest, CowboyNumbers) {
  // A number that comes to 0 goes quietly back to the menu: "0.4" rounds to 0 and "abc" counts as
  // 0. Other numbers outside 1 to 3, however large, are refused as nobody. Those from 1 to 3 open
  // a letter, even when the record is free.
  enum class Outcome { kBackToMenu, kNobody, kLetterToMary, kLetterToFreeSlot };
  const struct {
    std::string number;
    Outcome outcome;
  } kCases[] = {
      {"", Outcome::kBackToMenu},
      {"0", Outcome::kBackToMenu},
      {"abc", Outcome::kBackToMenu},
      {"0.4", Outcome::kBackToMenu},
      {"4", Outcome::kNobody},
      {"-1", Outcome::kNobody},
      {"40000", Outcome::kNobody},
      {"99999999999", Outcome::kNobody},
      {"1e40", Outcome::kNobody},
      {"-1e40", Outcome::kNobody},
      {std::string(255, '9'), Outcome::kNobody},
      {"2.5", Outcome::kLetterToMary},  // a half to the even neighbour
      {"1.5", Outcome::kLetterToMary},
      {"3", Outcome::kLetterToFreeSlot},  // not checked: stored like any other
  };
  for (const auto& c : kCases) {
    h.dir.Remove(kMailFile);
    Start("MONO");
    const bool writes =
        c.outcome == Outcome::kLetterToMary || c.outcome == Outcome::kLetterToFreeSlot;
    // A letter needs its five lines and the send question; after a refusal the post office
    // comes again, and an empty choice leaves it.
    const std::string rest = writes                          ? "\r\r\r\r\r\r\r"
                             : c.outcome == Outcome::kNobody ? "\r\r\r"
                                                             : "\r";
    // The first Enter in rest ends the number itself. A letter thus takes 1 + 5 + 1 = 7 Enters and
    // a refusal 1 + 1 + 1 = 3.
    ASSERT_TRUE(Run(SendMail, "s\r" + c.number + rest)) << c.number;
    const std::string asked = kPostOffice + "s\r\n" + kAskNumber + c.number + "\r\n";
    switch (c.outcome) {
      case Outcome::kBackToMenu:
        EXPECT_EQ(h.Caller(), asked) << c.number;
        EXPECT_EQ(MailBytes(), "") << c.number;
        break;
      case Outcome::kNobody:
        EXPECT_EQ(h.Caller(), asked + kDoesntExist + kPostOffice + "\r\n") << c.number;
        EXPECT_EQ(MailBytes(), "") << c.number;
        break;
      case Outcome::kLetterToMary:
        EXPECT_EQ(MailBytes(), LetterBytes(kWildBill, kMaryAnnSmith, kCalamityJane, {}))
            << c.number;
        break;
      case Outcome::kLetterToFreeSlot:
        // The receiver's names are the free marks of the empty slot, but the sender is real, so
        // this mail record does not count as free.
        EXPECT_EQ(MailBytes(), LetterBytes(kWildBill, {"@", "@"}, {"@", "@"}, {})) << c.number;
        break;
    }
  }
}

// John Smith's letters at records 1, 4 and 6 among others.
class DeliveryTest : public PostOfficeTest {
 protected:
  // Replaces the base SetUp, which is not called; Start does all of its work. The mail is written
  // first so that it is waiting when the visit begins.
  void SetUp() override {
    first_ = LetterBytes(kCalamityJane, kJohnSmith, kWildBill,
                         {"Meet me at noon.", "", "", "", "  -- C.J."}, "12-19-1989");
    to_mary_ = LetterBytes(kWildBill, kMaryAnnSmith, kCalamityJane, {"for Mary"});
    // Addressed to the right cowboy but to a board name in capitals. It must not be delivered,
    // which shows that the board name decides and that its case counts.
    shouting_ = LetterBytes(kCalamityJane, {"JOHN", "SMITH"}, kWildBill, {"not his"});
    second_ = LetterBytes(kCalamityJane, kJohnSmith, kWildBill, {"second"});
    third_ = LetterBytes({"Black", "Bart"}, kJohnSmith, kWildBill, {"You were shot."});
    // Record 5 is already free and lies between two of his letters, so delivery must pass over it
    // and go on.
    h.dir.Write(kMailFile, first_ + to_mary_ + shouting_ + second_ + FreedBytes() + third_);
    Start("MONO");
  }
  std::string first_, to_mary_, shouting_, second_, third_;
};

TEST_F(DeliveryTest, ThreeLettersInRecordOrderThenFreed) {
  // The first letter waits for one Enter, each later one for two.
  ASSERT_TRUE(Run(DeliverMail, "\r\r\r\r\r"));
  // The text lines are shown at their full stored width of 80, blanks included, while the names
  // above them are trimmed.
  const std::string blank_line(80, ' ');
  const std::string first_letter = kClear +
                                   "\r\n"
                                   "           From The Dustmarrow Mail # 1\r\n"
                                   "\r\n"
                                   " Date : 12-19-1989\r\n"
                                   " From : Calamity Jane\r\n"
                                   " To    : Wild Bill\r\n"
                                   "\r\n" +
                                   Padded("Meet me at noon.", 80) + "\r\n" + blank_line + "\r\n" +
                                   blank_line + "\r\n" + blank_line + "\r\n" +
                                   Padded("  -- C.J.", 80) + "\r\n" + "\r\n" + kPressEnter + "\r\n";
  const std::string caller = h.Caller();
  EXPECT_EQ(caller.substr(0, first_letter.size()), first_letter);
  const std::string second_end = "\r\n" + kPressEnter + "\r\n" + kPressEnter + "\r\n";
  // The number counts the letters shown, not the records: this one is record 4 of the file.
  EXPECT_NE(caller.find("Mail # 2\r\n\r\n Date : 12-21-1989\r\n"), std::string::npos);
  EXPECT_NE(caller.find(Padded("second", 80) + "\r\n" + blank_line + "\r\n" + blank_line + "\r\n" +
                        blank_line + "\r\n" + blank_line + "\r\n" + second_end + kClear),
            std::string::npos);
  EXPECT_NE(caller.find("Mail # 3\r\n\r\n Date : 12-21-1989\r\n From : Black Bart\r\n"),
            std::string::npos);
  // The output ends with the third letter's second pause, so nothing more is shown after the last
  // letter.
  EXPECT_EQ(caller.substr(caller.size() - second_end.size()), second_end);
  EXPECT_EQ(caller.find("Mail # 4"), std::string::npos);
  EXPECT_EQ(caller.find("not his"), std::string::npos);

  // Records 1, 4 and 6 are freed in place. The file keeps its length, and the letters for others
  // stay where they were.
  EXPECT_EQ(MailBytes(),
            FreedBytes() + to_mary_ + shouting_ + FreedBytes() + FreedBytes() + FreedBytes());

  // Nothing is left for the next visit.
  h.ClearCaller();
  // With no letters there is no pause, so the screen returns without needing a key.
  ASSERT_TRUE(Run(DeliverMail, ""));
  EXPECT_EQ(h.Caller(), "");
}

TEST_F(DeliveryTest, TheCounterIsInColourSix) {
  Start("COLOR");
  ASSERT_TRUE(Run(DeliverMail, "\r\r\r\r\r"));
  // The counter has its own colour sequence, 1;43;40, and keeps the blank in front of its number.
  EXPECT_NE(h.Caller().find("\x1b[1;34;40m           From The Dustmarrow Mail #"
                            "\x1b[1;43;40m 1\r\n\r\n"
                            "\x1b[1;34;40m Date \x1b[1;32;40m: \x1b[1;36;40m12-19-1989\r\n"),
            std::string::npos);
}

TEST_F(DeliveryTest, ALetterNotYetAnsweredStaysForTheNextVisit) {
  // The caller leaves at the first letter's pause: it is shown again next time.
  EXPECT_FALSE(Run(DeliverMail, ""));
  // A letter is freed only once its pause has been answered. Were it freed when shown, a caller
  // cut off while reading would lose it.
  EXPECT_EQ(MailBytes().substr(0, kMailRecordLength), first_);
}

// Here there is no mail file at all: delivery must treat that as no letters and leave nothing
// written.
TEST_F(PostOfficeTest, NoMailNoOutput) {
  ASSERT_TRUE(Run(DeliverMail, ""));
  EXPECT_EQ(h.Caller(), "");
  EXPECT_EQ(MailBytes(), "");
}

}  // namespace
}  // namespace dustmarrow
