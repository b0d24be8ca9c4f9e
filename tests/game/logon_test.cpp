#include "game/logon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/owners.h"
#include "common/text.h"
#include "tests/support/game_harness.h"
#include "tests/support/padded.h"
#include "tests/support/screen_texts.h"

namespace dustmarrow {
namespace {

using namespace std::string_literals;
using testing::Cowboy;
using testing::DropFile;
using testing::FreeSlot;
using testing::GameHarness;
using testing::kClear;
using testing::kPressEnter;
using testing::Padded;

// A new cowboy's record as the door must write it on 12-21-1989, written out byte by byte.
std::string NewCowboyBytes(const std::string& user_first, const std::string& user_last,
                           const std::string& cowboy_first, const std::string& cowboy_last) {
  // The text fields take 10 + 15 + 15 + 25 + 25 = 90 bytes, the hired Indians 2, the gun name 30
  // and the five other numbers 4 each, 142 in all. Numbers are stored low byte first, so 100 is 64
  // 00 00 00 in hex. The s suffix is needed because a plain literal would end at its first zero
  // byte.
  return "12-21-1989"s + Padded(user_first, 15) + Padded(user_last, 15) + Padded(cowboy_first, 25) +
         Padded(cowboy_last, 25) +
         "\x00\x00"s             // IndiansHired 0
         "\x64\x00\x00\x00"s     // Gold 100
         "\x01\x00\x00\x00"s     // Quickness 1
         + Padded("none", 30) +  // GunName
         "\x2d\x00\x00\x00"s     // Strength 45
         "\x00\x00\x00\x00"s     // GunStrength 0
         "\x32\x00\x00\x00"s;    // Bank 50
}

// A remote plain-text caller whose bytes can be compared whole.
class LogOnTest : public ::testing::Test {
 protected:
  // Writes the door files for this caller and starts a visit. The player file is left alone, so a
  // second call in a test plays a later visit over the same records.
  bool Start(const std::string& caller, const std::string& graphics = "MONO") {
    DropFile drop;
    drop.caller = caller;
    drop.graphics = graphics;
    if (!h.Start(h.WriteDoorFiles(drop))) return false;
    // Drops what was sent during the start, so that the tests can compare LogOn's own output from
    // its first byte.
    h.ClearCaller();
    return true;
  }
  // With no keys, a true result also shows that LogOn asked nothing, since an unanswered question
  // runs into the inactivity limit and ends the visit.
  bool LogOnTyping(const std::string& keys) {
    h.Type(keys);
    return h.Play([](Visit& v) { LogOn(v); });
  }
  std::string PlayerBytes() const { return h.dir.Read(kPlayerFile); }

  GameHarness h;
};

TEST_F(LogOnTest, TheFirstCowboyIsGreetedAndEnrolledAsRecordOne) {
  ASSERT_TRUE(Start("John Smith", "COLOR"));
  // Without an alias the board name also becomes the cowboy's name, so John Smith appears twice in
  // the record below.
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_EQ(h.Caller(),
            "\x1b[2J\x1b[1;33;40m\x0c\r\n"
            "\r\n"
            "\r\n\r\n"
            "\x1b[1;37;40m Hello There New Cowboy!!! Welcome to the Ol' West! \r\n"
            "\r\n"
            "\x1b[1;34;40m                 Use an Alias [y/n]? n\r\n"
            "\r\n\r\n");
  EXPECT_EQ(PlayerBytes(), NewCowboyBytes("John", "Smith", "John", "Smith"));
  EXPECT_EQ(h.visit->CurrentRecord, 1);
  EXPECT_EQ(h.visit->CurrentPlayer.CowboyFirst, Padded("John", 25));
  EXPECT_EQ(h.visit->CurrentPlayer.GunName, Padded("none", 30));
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 100);
}

TEST_F(LogOnTest, TheSysopOfALocalGameHasABlankLastName) {
  ASSERT_TRUE(h.Start("LOCAL"));
  h.Type("N\r");
  ASSERT_TRUE(h.Play([](Visit& v) { LogOn(v); }));
  // The name has no blank to cut at, so the last name is a single blank, which fills its field
  // just as an empty one does.
  EXPECT_EQ(PlayerBytes(), NewCowboyBytes("Sysop", "", "Sysop", ""));
  EXPECT_NE(h.LocalText().find(" Hello There New Cowboy!!! Welcome to the Ol' West! "),
            std::string::npos);
  // A local game sends nothing down the line; the greeting is found in the local text instead.
  EXPECT_EQ(h.Caller(), "");
}

TEST_F(LogOnTest, AReturningCallerIsLoadedAndHisRecordLeftAsItWas) {
  PlayerRecord mine = Cowboy("John", "Smith", "Wild", "Bill");
  mine.Gold = 1234;
  // Record 4 has the same board name as record 3, and record 2 is free. The caller must get 3: the
  // lowest match, in preference to an earlier free slot.
  h.AddPlayers({Cowboy("Jim", "Smith"), FreeSlot(), mine, Cowboy("John", "Smith", "Other")});
  const std::string before = PlayerBytes();
  ASSERT_TRUE(Start("John Smith"));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.Caller(), kClear + "\r\n");
  EXPECT_EQ(h.visit->CurrentRecord, 3);
  EXPECT_EQ(h.visit->CurrentPlayer.CowboyFirst, Padded("Wild", 25));
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 1234);
  // Logging on reads a returning caller's record but writes nothing to the file.
  EXPECT_EQ(PlayerBytes(), before);
}

TEST(SplitCallerName, CutsAtTheFirstBlank) {
  const struct {
    const char* caller;
    const char* first;
    const char* last;
  } kCases[] = {
      {"John Smith", "John", "Smith"},
      {"Mary Ann Smith", "Mary", "Ann Smith"},
      {"Sysop", "Sysop", " "},
      {"Bart Abcdefghijklmnopqrst", "Bart", "Abcdefghijklmno"},
      {"Abcdefghijklmnopqrst Smith", "Abcdefghijklmno", "Smith"},
      {"Mary  Ann", "Mary", " Ann"},
      {" John", "", "John"},
  };
  for (const auto& c : kCases) {
    const CallerKey key = SplitCallerName(c.caller);
    EXPECT_EQ(key.first, c.first) << c.caller;
    EXPECT_EQ(key.last, c.last) << c.caller;
  }
}

TEST(FindCaller, TheLowestMatchElseTheFirstFreeSlot) {
  GameHarness h;
  // The vector counts from 0 and records from 1, so records[2] is record 3. Those not replaced
  // below stay Jim Smith, whom no case looks for.
  std::vector<PlayerRecord> records(7, Cowboy("Jim", "Smith"));
  records[2] = FreeSlot();                              // 3
  records[4] = FreeSlot();                              // 5
  records[5] = Cowboy("Bart", "Abcdefghijklmnopqrst");  // 6, stored cut to 15
  records[6] = Cowboy("John", "Smith");                 // 7
  records[0] = Cowboy("Jane", "Doe");                   // 1
  records[1] = Cowboy("Jane", "Doe", "Second");         // 2
  h.AddPlayers(records);
  ASSERT_TRUE(h.Start("LOCAL"));
  using Kind = SearchOutcome::Kind;
  const struct {
    const char* caller;
    Kind kind;
    std::int64_t number;
  } kCases[] = {
      {"John Smith", Kind::kFound, 7},  // past two free slots
      {"Jane Doe", Kind::kFound, 1},    // the lowest of two
      {"Bart Abcdefghijklmnopqrst", Kind::kFound, 6},
      {"Bart Abcdefghijklmnopqrsz", Kind::kFound, 6},  // alike in the stored 15 letters
      {"JOHN SMITH", Kind::kFreeSlot, 3},              // case counts
      {"Nobody Here", Kind::kFreeSlot, 3},
  };
  // The whole file has to be searched before a free slot is offered. Stopping at record 3 would
  // enrol John Smith a second time, although he is record 7.
  for (const auto& c : kCases) {
    const SearchOutcome outcome = FindCaller(*h.visit->Players, SplitCallerName(c.caller));
    EXPECT_EQ(outcome.kind, c.kind) << c.caller;
    EXPECT_EQ(outcome.number, c.number) << c.caller;
  }

  // With neither a match nor a free slot the outcome is kNone, the case in which a new record is
  // added at the end.
  GameHarness full;
  full.AddPlayers({Cowboy("Jim", "Smith")});
  ASSERT_TRUE(full.Start("LOCAL"));
  EXPECT_EQ(FindCaller(*full.visit->Players, SplitCallerName("John Smith")).kind, Kind::kNone);
}

TEST(AliasTaken, ComparesTrimmedNamesOfEveryRecordIgnoringCase) {
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith"), FreeSlot(),
                Cowboy("Bart", "Fitz", std::string(25, 'B'), "Fitzgerald")});
  ASSERT_TRUE(h.Start("LOCAL"));
  // Both names must match in their own places, so Smith John is not John Smith. A name is cut to
  // the field's 25 characters before the comparison: 25 letters b and ART equal the stored 25,
  // while 24 do not. Empty names are not taken here because no record has blank ones.
  const struct {
    std::string first;
    std::string last;
    bool taken;
  } kCases[] = {
      {"John", "Smith", true},
      {"jOHN", "smith", true},
      {"  John ", "Smith  ", true},
      {"John", "Smyth", false},
      {"Smith", "John", false},
      {"@", "@", true},  // a free slot's names
      {"", "", false},
      {std::string(25, 'b') + "ART", "fitzgerald", true},  // alike as the field would hold it
      {std::string(24, 'B'), "Fitzgerald", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AliasTaken(*h.visit->Players, c.first, c.last), c.taken)
        << "'" << c.first << "' '" << c.last << "'";
  }
}

TEST_F(LogOnTest, AFreeSlotIsReusedWithAnAliasAskedUntilItIsFree) {
  // The slot a suicide freed still holds the Indians hired against him; the new cowboy starts
  // without them.
  PlayerRecord suicided = FreeSlot();
  // Makes the old contents visible: if the slot were only partly overwritten, this 1 would survive
  // in the new record.
  suicided.IndiansHired = 1;
  h.AddPlayers(
      {Cowboy("John", "Smith", "Wild", "Bill"), suicided, Cowboy("Mary", "Ann Smith"), FreeSlot()});
  ASSERT_TRUE(Start("Jane Doe"));
  const std::string before = PlayerBytes();
  // "yes" ends in s: neither answer, so the question comes again.
  ASSERT_TRUE(LogOnTyping("yes\ry\rwild\r BILL \r\rCalamity\rJane\r"));
  // The greeting and the question are one block, repeated in full after an answer that is neither
  // y nor n.
  const std::string greeting =
      "\r\n\r\n Hello There New Cowboy!!! Welcome to the Ol' West\r\n\r\n\r\n"
      "                  Use an Alias [y/n]? ";
  // The typed wild and BILL match record 1 once case and outer blanks are ignored. The refusal
  // waits for the empty line among the keys, clears the screen and asks for both names again, but
  // not whether an alias is wanted.
  EXPECT_EQ(h.Caller(), kClear + "\r\n" + greeting + "yes\r\n" + greeting + "y\r\n" +
                            "\r\n\r\n   Cowboy's FIRST name? wild\r\n"
                            "   Cowboy's LAST name?  BILL \r\n"
                            "\r\n Somebody else is using that alias...use another\r\n"
                            "\r\n" +
                            kPressEnter + "\r\n" + kClear +
                            "\r\n\r\n   Cowboy's FIRST name? Calamity\r\n"
                            "   Cowboy's LAST name? Jane\r\n");
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  // Records are 142 bytes long, so record 2 fills bytes 142 to 283 and record 3 begins at 284.
  // Everything outside the reused slot must be unchanged, including the second free slot.
  EXPECT_EQ(PlayerBytes(), before.substr(0, 142) +
                               NewCowboyBytes("Jane", "Doe", "Calamity", "Jane") +
                               before.substr(284));
}

TEST_F(LogOnTest, ANewCallerPastTheLastRecordGetsTheOtherGreeting) {
  h.AddPlayers({Cowboy("John", "Smith")});
  ASSERT_TRUE(Start("Mary Ann Smith", "COLOR"));
  const std::string before = PlayerBytes();
  // The last character of the answer decides and its case does not matter, so xN counts as no.
  ASSERT_TRUE(LogOnTyping("xN\r"));
  EXPECT_EQ(h.Caller(),
            "\x1b[2J\x1b[1;33;40m\x0c\r\n\r\n"
            "\r\n\r\n"
            "\x1b[1;36;40m Hello There a New Cowboy!!! Welcome to the Ol' West\r\n"
            "\r\n\r\n"
            "\x1b[1;34;40m                  Use an Alias [y/n]? xN\r\n"
            "\r\n\r\n");
  // With no free slot to reuse, the new record follows the old bytes, which stay as they were.
  EXPECT_EQ(PlayerBytes(), before + NewCowboyBytes("Mary", "Ann Smith", "Mary", "Ann Smith"));

  // The next visit finds her by the name cut at its first blank.
  ASSERT_TRUE(Start("Mary Ann Smith"));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.Caller(), kClear + "\r\n");
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  EXPECT_EQ(h.Players().size(), 2u);
}

// Without an alias each part of the board name goes into both its fields, each cut to its own
// width: the cowboy's name fields are wider than the board name's.
TEST_F(LogOnTest, BoardNamesAreCutToEachFieldOfTheirOwn) {
  const std::string thirty = "Abcdefghijklmnopqrstuvwxyz0123";
  const struct {
    std::string caller;
    std::string user_first;
    std::string user_last;
    std::string cowboy_first;
    std::string cowboy_last;
  } kCases[] = {
      {"Bart Abcdefghijklmnopqrst", "Bart", "Abcdefghijklmno", "Bart", "Abcdefghijklmnopqrst"},
      {thirty + " Smith", thirty.substr(0, 15), "Smith", thirty.substr(0, 25), "Smith"},
      {"Mary " + thirty, "Mary", thirty.substr(0, 15), "Mary", thirty.substr(0, 25)},
      {thirty, thirty.substr(0, 15), "", thirty.substr(0, 25), ""},
  };
  for (const auto& c : kCases) {
    // Each case begins with an empty game, so its caller is enrolled as record 1.
    h.dir.Remove(kPlayerFile);
    ASSERT_TRUE(Start(c.caller)) << c.caller;
    ASSERT_TRUE(LogOnTyping("n\r")) << c.caller;
    EXPECT_EQ(PlayerBytes(),
              NewCowboyBytes(c.user_first, c.user_last, c.cowboy_first, c.cowboy_last))
        << c.caller;
    EXPECT_EQ(h.visit->CurrentPlayer.CowboyLast, Padded(c.cowboy_last, 25)) << c.caller;

    // The next visit finds him by the board name as its fields hold it.
    ASSERT_TRUE(Start(c.caller)) << c.caller;
    // No keys are queued: if the shortened key failed to match the stored fields, he would be
    // asked about an alias again.
    ASSERT_TRUE(LogOnTyping("")) << c.caller;
    EXPECT_EQ(h.Caller(), kClear + "\r\n") << c.caller;
    EXPECT_EQ(h.visit->CurrentRecord, 1) << c.caller;
  }
}

TEST_F(LogOnTest, AliasNamesAreShownInColourAndStoredCutToTheirFields) {
  ASSERT_TRUE(Start("John Smith", "COLOR"));
  const std::string thirty(30, 'A');
  ASSERT_TRUE(LogOnTyping("y\r" + thirty + "\r the Kid\r"));
  const std::string caller = h.Caller();
  EXPECT_NE(caller.find("\x1b[1;37;40m   Cowboy's FIRST name? \x1b[1;31;40m" + thirty +
                        "\r\n"
                        "\x1b[1;37;40m   Cowboy's LAST name? \x1b[1;31;40m the Kid\r\n"),
            std::string::npos);
  // The screen echoes all 30 letters but the record keeps 25. The blank before the Kid is stored
  // too: trimming serves the comparison, not the saved name.
  EXPECT_EQ(PlayerBytes(), NewCowboyBytes("John", "Smith", std::string(25, 'A'), " the Kid"));
  EXPECT_EQ(h.visit->CurrentPlayer.CowboyFirst, std::string(25, 'A'));
}

// "@" is the mark of a freed record: a cowboy named with it would have his letters taken for
// free records and could never be picked for a gun fight.
TEST_F(LogOnTest, AnAliasHoldingTheFreeMarkIsRefused) {
  ASSERT_TRUE(Start("John Smith"));
  // The mark is refused as a first name, even with blanks around it, and as a last name. The file
  // has no records yet, so the refusals cannot come from a match with a free slot. The empty line
  // after each pair passes the prompt before the names are asked again.
  ASSERT_TRUE(LogOnTyping("y\r @ \rKid\r\rBilly\r@\r\rBilly\rKid\r"));
  const std::string refusal = " Somebody else is using that alias...use another";
  const std::string caller = h.Caller();
  // Looks for the refusal exactly twice: a third would mean that Billy Kid had been turned down as
  // well.
  const std::size_t first = caller.find(refusal);
  ASSERT_NE(first, std::string::npos);
  const std::size_t second = caller.find(refusal, first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(caller.find(refusal, second + 1), std::string::npos);
  EXPECT_EQ(PlayerBytes(), NewCowboyBytes("John", "Smith", "Billy", "Kid"));
}

TEST_F(LogOnTest, EmptyAliasNamesAreAcceptedUntilSomebodyHasThem) {
  ASSERT_TRUE(Start("John Smith"));
  ASSERT_TRUE(LogOnTyping("y\r\r\r"));
  EXPECT_EQ(PlayerBytes(), NewCowboyBytes("John", "Smith", "", ""));
  ASSERT_TRUE(Start("Jane Doe"));
  // The single blank is trimmed to nothing and so equals the blank names John has just stored.
  // After that refusal Jane Doe is accepted.
  ASSERT_TRUE(LogOnTyping("y\r \r\r\rJane\rDoe\r"));
  EXPECT_NE(h.Caller().find("using that alias"), std::string::npos);
  EXPECT_EQ(h.visit->CurrentRecord, 2);
}

TEST_F(LogOnTest, AVisitThatEndsDuringTheQuestionsWritesNothing) {
  ASSERT_TRUE(Start("John Smith"));
  EXPECT_FALSE(LogOnTyping("y\rBilly\r"));  // then silence until the inactivity limit
  EXPECT_NE(h.Caller().find("No input in 5 minutes!"), std::string::npos);
  // The record is written once both names are settled, so a visit that breaks off between them
  // leaves no half-made cowboy, and CurrentRecord stays 0.
  EXPECT_EQ(PlayerBytes(), "");
  EXPECT_EQ(h.visit->CurrentRecord, 0);
}

// ---- Telling board users apart by the key the board gives ----

// A visit of a caller whose drop file named him `key` beyond his name ("" for none).
class KeyedLogOnTest : public LogOnTest {
 protected:
  bool StartKeyed(const std::string& caller, const std::string& key) {
    if (!Start(caller)) return false;
    h.visit->caller_identity = key;
    return true;
  }
  std::string Owners() const { return h.dir.Read(kOwnersFile); }
  std::string OwnersOf(const std::string& entries) const {
    return "# Dustmarrow: who rides which cowboy\n" + entries;
  }
};

const std::string kNameTaken = kClear + "\r\n" + kClear +
                               "\r\n\r\n"
                               " Sorry, another rider in this town already goes by your name \r\n"
                               " Ask the sysop to sort it out, partner \r\n"
                               "\r\n\r\n" +
                               kPressEnter;

// Board names that agree in the 15 letters of each half the player file keeps: the second board
// user is a new caller to the game, and his enrolment is refused; the first keeps his cowboy,
// whatever blanks his board puts in his name.
TEST_F(KeyedLogOnTest, AnotherBoardUserOfTheSameStoredNameIsRefusedPolitely) {
  const struct {
    const char* owner;
    const char* other;
    const char* owner_again;
    const char* entry;
  } kCases[] = {
      {"Christopherson-Smythe Junior", "Christopherson-Smith Junior",
       "Christopherson-Smythe  Junior", "Christopherson-\tJunior\t17\n"},
      {"The Dark Avenger Returns", "The Dark Avenger Rex", "The Dark Avenger Returns  ",
       "The\tDark Avenger Re\t17\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.owner);
    h.dir.Remove(kPlayerFile);
    h.dir.Remove(kOwnersFile);
    ASSERT_TRUE(StartKeyed(c.owner, "17"));
    ASSERT_TRUE(LogOnTyping("n\r"));
    EXPECT_EQ(Owners(), OwnersOf(c.entry));
    const std::string enrolled = PlayerBytes();

    ASSERT_TRUE(StartKeyed(c.other, "23"));
    EXPECT_FALSE(LogOnTyping("\r"));
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.Caller().substr(0, kNameTaken.size()), kNameTaken);
    EXPECT_EQ(h.visit->CurrentRecord, 0);
    EXPECT_EQ(PlayerBytes(), enrolled) << "nothing saved for the refused caller";
    EXPECT_EQ(Owners(), OwnersOf(c.entry));

    ASSERT_TRUE(StartKeyed(c.owner_again, "17"));
    ASSERT_TRUE(LogOnTyping(""));
    EXPECT_EQ(h.Caller(), kClear + "\r\n");
    EXPECT_EQ(h.visit->CurrentRecord, 1);
  }
}

// A cowboy enrolled before the board gave keys, or through our own door files, has no owner: the
// first keyed caller of his name takes him, and from then on he is that caller's. A caller with no
// key still finds every cowboy by name alone, as the game always has.
TEST_F(KeyedLogOnTest, ACowboyWithoutAnOwnerIsTakenByTheFirstKeyedCallerOfHisName) {
  h.AddPlayers({Cowboy("Jim", "Smith"), Cowboy("John", "Smith", "Wild", "Bill")});
  const std::string before = PlayerBytes();
  ASSERT_TRUE(StartKeyed("John Smith", "5"));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  EXPECT_EQ(Owners(), OwnersOf("John\tSmith\t5\n"));
  EXPECT_EQ(PlayerBytes(), before);

  ASSERT_TRUE(StartKeyed("John Smith", "6"));
  EXPECT_FALSE(LogOnTyping("\r"));
  EXPECT_EQ(h.Caller().substr(0, kNameTaken.size()), kNameTaken);

  ASSERT_TRUE(StartKeyed("John Smith", ""));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.Caller(), kClear + "\r\n");
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  EXPECT_EQ(Owners(), OwnersOf("John\tSmith\t5\n"));
}

// A key longer than any board's is kept cut, and still tells its caller apart the next time.
TEST_F(KeyedLogOnTest, AnOverLongKeyIsKeptCutAndStillKnowsItsCaller) {
  const std::string key(kLongestOwnerKey * 3, 'k');
  ASSERT_TRUE(StartKeyed("John Smith", key));
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_EQ(Owners(), OwnersOf("John\tSmith\t" + key.substr(0, kLongestOwnerKey) + "\n"));
  ASSERT_TRUE(StartKeyed("John Smith", key));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.visit->CurrentRecord, 1);
  ASSERT_TRUE(StartKeyed("John Smith", "j" + key));
  EXPECT_FALSE(LogOnTyping("\r"));
  EXPECT_EQ(h.Caller().substr(0, kNameTaken.size()), kNameTaken);
}

// A cowboy who has left takes his key with him: the next cowboy of that name is whoever enrols
// him, and the nightly packing, which renumbers the cowboys, leaves each with his own caller.
TEST_F(KeyedLogOnTest, TheKeyOfACowboyWhoHasLeftBarsNobody) {
  const struct {
    const char* how;
    std::vector<PlayerRecord> after;  // the player file once he has gone
    std::int64_t new_record;
  } kCases[] = {
      {"his suicide freed his slot", {FreeSlot(), Cowboy("Mary", "Ann")}, 1},
      {"the night packed him away", {Cowboy("Mary", "Ann")}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    h.dir.Remove(kPlayerFile);
    h.dir.Write(kOwnersFile, OwnersOf("John\tSmith\t5\nMary\tAnn\t8\n"));
    h.AddPlayers(c.after);
    ASSERT_TRUE(StartKeyed("John Smith", "6"));
    ASSERT_TRUE(LogOnTyping("n\r"));
    EXPECT_EQ(h.visit->CurrentRecord, c.new_record);
    EXPECT_EQ(Owners(), OwnersOf("John\tSmith\t6\nMary\tAnn\t8\n"));

    // Mary, renumbered or not, is still hers alone.
    ASSERT_TRUE(StartKeyed("Mary Ann", "5"));
    EXPECT_FALSE(LogOnTyping("\r"));
    EXPECT_EQ(h.Caller().substr(0, kNameTaken.size()), kNameTaken);
    ASSERT_TRUE(StartKeyed("Mary Ann", "8"));
    ASSERT_TRUE(LogOnTyping(""));
    EXPECT_EQ(Trim(h.visit->CurrentPlayer.UserFirst), "Mary");
  }
}

// A damaged line of the owners file must not free its cowboy for the first keyed caller of his
// name: no keyed caller takes him until the sysop mends the line, and the line stays when another
// enrolment writes the file. A caller without a key finds him by name, as always.
TEST_F(KeyedLogOnTest, ACowboyWhoseOwnerLineIsDamagedIsNobodysToTake) {
  h.AddPlayers({Cowboy("John", "Smith")});
  h.dir.Write(kOwnersFile, OwnersOf("John\tSmith\t%5\n"));
  const std::string before = PlayerBytes();
  for (const char* key : {"5", "6"}) {
    ASSERT_TRUE(StartKeyed("John Smith", key));
    EXPECT_FALSE(LogOnTyping("\r")) << key;
    EXPECT_EQ(h.Caller().substr(0, kNameTaken.size()), kNameTaken) << key;
    EXPECT_EQ(PlayerBytes(), before) << key;
  }
  ASSERT_TRUE(StartKeyed("Mary Ann", "9"));
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_EQ(Owners(), OwnersOf("John\tSmith\t\nMary\tAnn\t9\n"));
  ASSERT_TRUE(StartKeyed("John Smith", "6"));
  EXPECT_FALSE(LogOnTyping("\r"));

  ASSERT_TRUE(StartKeyed("John Smith", ""));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.visit->CurrentRecord, 1);
}

// Entries of cowboys no longer in the file go whenever it is written; a caller without a key
// never creates the file, and enrolling him drops an entry of his name left from before.
TEST_F(KeyedLogOnTest, TheFileKeepsOnlyTheCowboysInTownAndNeedsNoKeylessCaller) {
  ASSERT_TRUE(StartKeyed("John Smith", ""));
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_FALSE(h.dir.Exists(kOwnersFile));

  h.dir.Remove(kPlayerFile);
  h.dir.Write(kOwnersFile, OwnersOf("Gone\tAway\t3\nJohn\tSmith\t5\n"));
  ASSERT_TRUE(StartKeyed("John Smith", ""));
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_EQ(Owners(), OwnersOf(""));

  h.dir.Write(kOwnersFile, OwnersOf("Gone\tAway\t3\n"));
  ASSERT_TRUE(StartKeyed("Mary Ann", "9"));
  ASSERT_TRUE(LogOnTyping("n\r"));
  EXPECT_EQ(Owners(), OwnersOf("Mary\tAnn\t9\n"));
}

// "@" in a half of the board name would make the new record one the game takes for freed
// (hidden from the list and the scores, or written over by the next newcomer), and "@ @" would
// find any free slot as his own: such a name never enrols, whatever the file holds.
TEST_F(LogOnTest, ABoardNameThatReadsAsTheFreeMarkIsRefused) {
  const std::string refusal = kClear +
                              "\r\n\r\n"
                              " Sorry, no cowboy can ride in this town by that name \r\n"
                              " Pick another handle on the board, partner \r\n"
                              "\r\n\r\n" +
                              kPressEnter;
  for (const bool free_slot : {false, true}) {
    for (const char* name : {"@", "@ @", "Smith @", "@ Smith", " @  "}) {
      SCOPED_TRACE(std::string(name) + (free_slot ? " beside a free slot" : " in an empty file"));
      h.dir.Remove(kPlayerFile);
      if (free_slot) h.AddPlayers({Cowboy("John", "Smith"), FreeSlot()});
      const std::string before = PlayerBytes();
      ASSERT_TRUE(Start(name));
      EXPECT_FALSE(LogOnTyping("n\r"));
      EXPECT_EQ(h.Caller().substr(0, refusal.size()), refusal);
      EXPECT_EQ(PlayerBytes(), before);
      EXPECT_EQ(h.visit->CurrentRecord, 0);
    }
  }
}

// A player file of 15 records, which counts as full for new callers. The last name of each rider
// is his record number, and record 4 is then freed.
class FullFileTest : public LogOnTest {
 protected:
  void SetUp() override {
    std::vector<PlayerRecord> records;
    for (int i = 1; i <= 15; ++i) {
      records.push_back(Cowboy("Rider", std::to_string(i)));
    }
    records[3] = FreeSlot();
    h.AddPlayers(records);
    before_ = PlayerBytes();
  }
  std::string before_;
};

TEST_F(FullFileTest, ANewCallerIsRefusedEvenWithAFreeSlot) {
  ASSERT_TRUE(Start("Jane Doe"));
  // The one Enter passes the closing prompt. The file's length decides, not the number of living
  // cowboys, so the free record 4 does not help and no alias is asked for.
  EXPECT_FALSE(LogOnTyping("\r"));
  // A refusal is an orderly end of the visit, so the status is 0, unlike after an error.
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.Caller(), kClear +
                            "\r\n\r\n"
                            " Sorry, there are too many players in the game \r\n"
                            " Try again in a few days, maybe there'll be an opening \r\n"
                            "\r\n\r\n" +
                            kPressEnter +
                            "\r\n"
                            "\r\n \r\n"
                            " Closing Dustmarrow  C r e e k!!\r\n"
                            "         Returning to Boothollow . Please wait while Wildcat "
                            "loads! \r\n");
  EXPECT_EQ(PlayerBytes(), before_);
  // The line must stay up: dropping DTR usually makes a modem hang up, and this caller is going
  // back to the board.
  EXPECT_TRUE(h.platform.line.dtr_raised);
}

TEST_F(FullFileTest, TheCowboysInItStillLogOn) {
  // The limit applies to newcomers alone, so the search must come before the check for a full
  // file. Rider 15 is the last record, which also shows that the search reaches the end.
  ASSERT_TRUE(Start("Rider 15"));
  ASSERT_TRUE(LogOnTyping(""));
  EXPECT_EQ(h.visit->CurrentRecord, 15);
  EXPECT_EQ(PlayerBytes(), before_);
}

}  // namespace
}  // namespace dustmarrow
