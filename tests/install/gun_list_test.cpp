// The text form of the gun shop's price list: what a sysop may write, what is refused and why,
// and that a listed gun reads back as it was.
#include "admin/gun_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dustmarrow {
namespace {

// Feeds price-list text to ParseGunList and checks the GunList it returns: the guns read, the
// errors and the warnings, the last two with a line number and a reason. The lines go in as a
// vector of strings, so no file is touched and the tests share no state. Later tests run the other
// way too, giving FormatGunLine's output back to the parser, and check how ShownGunName trims a
// stored name.
TEST(GunList, ReadsTheGunsOfEveryFormASysopMayWrite) {
  // Cost and strength are the last two words of the line, and what stands before them is the name:
  // in "Rifle 73 300 10" the 73 stays in the name and 300 and 10 are the numbers. Blanks around
  // the name go, those inside it stay.
  const struct {
    std::string line;
    std::string name;
    std::int32_t cost;
    std::int32_t strength;
  } kCases[] = {
      {"Navy Revolver 400 6", "Navy Revolver", 400, 6},
      {"Navy Revolver                 400         6", "Navy Revolver", 400, 6},
      {"\tNavy Revolver\t400\t6\t", "Navy Revolver", 400, 6},
      {"   Big  Iron   75 3", "Big  Iron", 75, 3},
      {"Peacemaker .45 150 8", "Peacemaker .45", 150, 8},
      {"Rifle 73 300 10", "Rifle 73", 300, 10},
      {"Free Pistol 0 1", "Free Pistol", 0, 1},
      {"Gun With Leading Zeros 0060 002", "Gun With Leading Zeros", 60, 2},
      {"Twenty-Five Characters Ok 1 1", "Twenty-Five Characters Ok", 1, 1},
      {"Dearest 2147483647 2147483647", "Dearest", 2147483647, 2147483647},
      {"Pistol \x9b\xad 10 1", "Pistol \x9b\xad", 10, 1},  // code page 437 bytes pass as they are
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const GunList list = ParseGunList({c.line});
    // The reason is streamed only when the assertion fails, so front() is not called on an empty
    // list of errors.
    ASSERT_TRUE(list.errors.empty()) << list.errors.front().reason;
    ASSERT_EQ(list.guns.size(), 1u);
    EXPECT_EQ(list.guns[0].GunName, c.name);
    EXPECT_EQ(list.guns[0].Cost, c.cost);
    EXPECT_EQ(list.guns[0].GunStrength, c.strength);
    EXPECT_TRUE(list.warnings.empty());
  }
}

TEST(GunList, RefusesABadLineWithItsNumberAndTheReason) {
  const struct {
    std::string line;
    // A part of the expected reason, looked for with find, so a case may give just the words that
    // matter to it.
    std::string reason;
  } kCases[] = {
      {"Navy Revolver 400", "expected a name, a cost and a strength, found \"Navy Revolver 400\""},
      {"400 6", "expected a name, a cost and a strength"},
      {"Navy Revolver 4OO 6", "the cost \"4OO\" is not a whole number"},
      {"Navy Revolver 400 six", "the strength \"six\" is not a whole number"},
      {"Navy Revolver sixty 6", "expected a name, a cost and a strength"},
      {"Navy Revolver 400.5 6", "the cost \"400.5\" is not a whole number"},
      {"Navy Revolver 400 6;", "the strength \"6;\" is not a whole number"},
      {"Navy Revolver -400 6", "the cost must not be negative"},
      {"Navy Revolver 400 -6", "the strength must not be negative"},
      {"Navy Revolver 2147483648 6", "the cost 2147483648 does not fit in 32 bits"},
      {"Navy Revolver 400 99999999999999999999999",
       "the strength 99999999999999999999999 does "
       "not fit in 32 bits (at most 2147483647)"},
      {"Navy Revolver 400 0", "a gun of strength 0 cannot be fired in a fight"},
      {"Twenty-Six Characters Long 1 1",
       "the name \"Twenty-Six Characters Long\" is 26 characters long; the shop shows at most 25"},
      {"Navy\x01Revolver 400 6", "holds a control character"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // A good line first, so that the number reported is the bad line's own.
    const GunList list = ParseGunList({"# the shop", "Pocket Derringer 60 2", c.line});
    // Exactly one error: a bad line is reported for its first fault alone, and the two lines
    // before it give none.
    ASSERT_EQ(list.errors.size(), 1u);
    // Comment lines count too, so the number is the one the sysop's editor shows.
    EXPECT_EQ(list.errors[0].line, 3);
    EXPECT_NE(list.errors[0].reason.find(c.reason), std::string::npos) << list.errors[0].reason;
  }
}

TEST(GunList, ReportsEveryBadLineAtOnce) {
  const GunList list =
      ParseGunList({"Navy Revolver 400", "Pocket Derringer 60 2", "Buffalo Rifle 4500 -1"});
  // The bad first line does not stop the reading, and the good second line adds no error between
  // the two.
  ASSERT_EQ(list.errors.size(), 2u);
  EXPECT_EQ(list.errors[0].line, 1);
  EXPECT_EQ(list.errors[1].line, 3);
}

TEST(GunList, SkipsCommentsAndBlankLinesButNotAListWithoutGuns) {
  // The indented comment ends in two numbers, so it would read as a gun if the blanks before the #
  // were not passed over first.
  const GunList list = ParseGunList({"# Name  Cost  Strength", "", "   ", "\t",
                                     "  # indented comment 1 2", "Pocket Derringer 60 2"});
  EXPECT_TRUE(list.errors.empty());
  ASSERT_EQ(list.guns.size(), 1u);

  const GunList empty = ParseGunList({"# nothing for sale", ""});
  ASSERT_EQ(empty.errors.size(), 1u);
  // Lines count from 1, so 0 marks an error of the list as a whole.
  EXPECT_EQ(empty.errors[0].line, 0);
  EXPECT_EQ(empty.errors[0].reason, "the list holds no gun");
}

TEST(GunList, WarnsOfWhatTheShopWillNotDoAsTheSysopMayExpect) {
  const GunList shared = ParseGunList({"Navy Revolver 400 6", "Cavalry Pistol 650 6"});
  EXPECT_TRUE(shared.errors.empty());
  // A shared strength is only a warning: both guns stay in the list, and the later line is the one
  // warned of.
  EXPECT_EQ(shared.guns.size(), 2u);
  ASSERT_EQ(shared.warnings.size(), 1u);
  EXPECT_EQ(shared.warnings[0].line, 2);
  EXPECT_NE(shared.warnings[0].reason.find("also that of \"Navy Revolver\" (line 1)"),
            std::string::npos)
      << shared.warnings[0].reason;

  std::vector<std::string> long_list;
  // Every gun gets its own strength, 1 to 51, so the warning of a shared strength stays out and
  // the one left is about the length.
  for (int i = 1; i <= 51; ++i)
    long_list.push_back("Gun " + std::to_string(i) + " 10 " + std::to_string(i));
  const GunList too_many = ParseGunList(long_list);
  // The parser keeps the 51st gun; the shop's limit of 50 does not cut the list.
  EXPECT_EQ(too_many.guns.size(), 51u);
  ASSERT_EQ(too_many.warnings.size(), 1u);
  EXPECT_EQ(too_many.warnings[0].reason,
            "the list holds 51 guns; the shop sells only the first 50");
}

TEST(GunList, ALineAsListedReadsBackAsTheGunItShows) {
  const GunRecord kGuns[] = {
      {"Pocket Derringer", 60, 2},
      {"Twenty-Five Characters Ok", 2147483647, 2147483647},
      {"Big  Iron", 0, 1},
      {"X", 1234567, 89},
  };
  for (const GunRecord& gun : kGuns) {
    SCOPED_TRACE(gun.GunName);
    const std::string line = FormatGunLine(gun);
    const GunList list = ParseGunList({GunListHeading(), line});
    ASSERT_TRUE(list.errors.empty());
    ASSERT_EQ(list.guns.size(), 1u);
    EXPECT_EQ(list.guns[0].GunName, gun.GunName);
    EXPECT_EQ(list.guns[0].Cost, gun.Cost);
    EXPECT_EQ(list.guns[0].GunStrength, gun.GunStrength);
    EXPECT_EQ(FormatGunLine(list.guns[0]), line);
  }
  // The columns line up under the heading: the numbers end where their titles end.
  const std::string heading = GunListHeading();
  const std::string line = FormatGunLine({"Pocket Derringer", 60, 2});
  EXPECT_EQ(line.size(), heading.size());
  // Adding the lengths of "60" and "Cost" gives the column just after each, so equal sums mean the
  // two end together.
  EXPECT_EQ(line.find("60") + 2, heading.find("Cost") + 4);
}

TEST(GunList, ShowsARecordsNameWithoutTheBytesThatPadIt) {
  // 13 letters and 27 pad bytes fill the 40 bytes of a record's name.
  EXPECT_EQ(ShownGunName({std::string("Navy Revolver") + std::string(27, ' '), 1, 1}),
            "Navy Revolver");
  EXPECT_EQ(ShownGunName({std::string("Navy Revolver") + std::string(27, '\0'), 1, 1}),
            "Navy Revolver");
  // Only the end is trimmed; leading blanks belong to the name.
  EXPECT_EQ(ShownGunName({"  Indented", 1, 1}), "  Indented");
}

}  // namespace
}  // namespace dustmarrow
