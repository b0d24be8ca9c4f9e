/*
 * Pins the stored layout of player, mail and gun records by comparing the codecs with expected
 * bytes, one direction at a time. Encoding pads text with blanks and cuts what is too long;
 * decoding returns the full field, blanks included, so a decoded record need not equal the one
 * that was encoded. Other tests cover the marks for free records and the working copy of a player,
 * which holds amounts such as Gold as floats until it is turned back into a record.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/guns.h"
#include "common/mail.h"
#include "common/player.h"

namespace dustmarrow {
namespace {

using namespace std::string_literals;

// Little-endian bytes written out by hand, so that an offset error in the codec cannot hide
// behind an encode/decode round trip.
std::string Le32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
  return {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
          static_cast<char>(b3)};
}

// The s suffix keeps the zero byte in "\x01\x00", where a plain literal would end. The numbers
// probe the codec: -42 is 0xFFFFFFD6 in two's complement, 65536 needs the third byte, and
// 2147483647 is the largest signed 32-bit value. The last field starts at 138 and takes 4 bytes,
// which makes 142.
const std::string kJohnSmithBytes =
    "12-21-1989"s                              // 0   LastOn
    "John           "s                         // 10  UserFirst
    "Smith          "s                         // 25  UserLast
    "Wild                     "s               // 40  CowboyFirst
    "Bill                     "s               // 65  CowboyLast
    "\x01\x00"s                                // 90  IndiansHired 1
    + Le32(0x64, 0, 0, 0)                      // 92  Gold 100
    + Le32(0x01, 0, 0, 0)                      // 96  Quickness 1
    + "Colt \x82\xA9                       "s  // 100 GunName, code page 437 bytes kept
    + Le32(0xD6, 0xFF, 0xFF, 0xFF)             // 130 Strength -42
    + Le32(0x00, 0x00, 0x01, 0x00)             // 134 GunStrength 65536
    + Le32(0xFF, 0xFF, 0xFF, 0x7F);            // 138 Bank 2147483647

PlayerRecord JohnSmith() {
  PlayerRecord r;
  r.LastOn = "12-21-1989";
  r.UserFirst = "John";
  r.UserLast = "Smith";
  r.CowboyFirst = "Wild";
  r.CowboyLast = "Bill";
  r.IndiansHired = 1;
  r.Gold = 100;
  r.Quickness = 1;
  r.GunName = "Colt \x82\xA9";
  r.Strength = -42;
  r.GunStrength = 65536;
  r.Bank = 2147483647;
  return r;
}

TEST(PlayerRecordLayout, EncodesToTheHandWrittenBytes) {
  ASSERT_EQ(kJohnSmithBytes.size(), kPlayerRecordLength);
  EXPECT_EQ(EncodePlayer(JohnSmith()), kJohnSmithBytes);
}

TEST(PlayerRecordLayout, DecodesTheHandWrittenBytesKeepingTrailingBlanks) {
  const PlayerRecord r = DecodePlayer(kJohnSmithBytes);
  EXPECT_EQ(r.LastOn, "12-21-1989");
  EXPECT_EQ(r.UserFirst, "John           ");
  EXPECT_EQ(r.UserLast, "Smith          ");
  EXPECT_EQ(r.CowboyFirst, "Wild                     ");
  EXPECT_EQ(r.CowboyLast, "Bill                     ");
  EXPECT_EQ(r.IndiansHired, 1);
  EXPECT_EQ(r.Gold, 100);
  EXPECT_EQ(r.Quickness, 1);
  EXPECT_EQ(r.GunName, "Colt \x82\xA9                       ");
  EXPECT_EQ(r.Strength, -42);
  EXPECT_EQ(r.GunStrength, 65536);
  EXPECT_EQ(r.Bank, 2147483647);
}

TEST(PlayerRecordLayout, LongTextIsCutToItsField) {
  PlayerRecord r;
  r.CowboyFirst = std::string(30, 'A');
  r.UserLast = "Abcdefghijklmnopqrst";  // 20 letters
  const std::string bytes = EncodePlayer(r);
  EXPECT_EQ(bytes.substr(40, 25), std::string(25, 'A'));
  // Byte 65 already belongs to CowboyLast, so the five letters cut off must not spill into it.
  EXPECT_EQ(bytes.substr(65, 1), " ");
  EXPECT_EQ(bytes.substr(25, 15), "Abcdefghijklmno");
}

TEST(PlayerRecordLayout, ShortInputDecodesAsZeros) {
  // 94 bytes end after the low half of Gold, 0x64 0x00; the missing high half counts as zero,
  // which still gives 100. Missing text comes back as zero bytes, not blanks.
  const PlayerRecord r = DecodePlayer(kJohnSmithBytes.substr(0, 94));
  EXPECT_EQ(r.IndiansHired, 1);
  EXPECT_EQ(r.Gold, 100 & 0xFFFF);
  EXPECT_EQ(r.Bank, 0);
  EXPECT_EQ(r.GunName, std::string(30, '\0'));
}

// Blanks around the mark are ignored, but both halves must be "@" for a free slot. With one half
// marked the record is neither free nor a cowboy, so the two tests are not opposites.
TEST(PlayerRecordViews, FreeSlotsAndCowboys) {
  struct {
    const char* user_first;
    const char* user_last;
    bool free_slot;
    bool cowboy;
  } const kCases[] = {
      {"John", "Smith", false, true}, {"@", "@", true, false},     {" @ ", "@    ", true, false},
      {"@", "Smith", false, false},   {"John", "@", false, false}, {"@@", "@", false, false},
  };
  for (const auto& c : kCases) {
    PlayerRecord r;
    r.UserFirst = c.user_first;
    r.UserLast = c.user_last;
    EXPECT_EQ(IsFreeSlot(r), c.free_slot) << c.user_first << "/" << c.user_last;
    EXPECT_EQ(IsCowboy(r), c.cowboy) << c.user_first << "/" << c.user_last;
  }
}

TEST(WorkingPlayer, LoadsAsRealsAndStoresRoundedHalfToEven) {
  PlayerRecord r = JohnSmith();
  r.Gold = 16777217;
  WorkingPlayer p = ToWorking(r);
  // A float has 24 bits of precision, so 16777217, which is 2 to the 24th plus 1, loads as
  // 16777216.
  EXPECT_EQ(p.Gold, 16777216.0f);
  p.Gold = 2.5f;
  p.Bank = 3.5f;
  p.Strength = 1e12f;
  // 1e12 does not fit a 32-bit field and is stored as the largest value instead of wrapping. The
  // date comes from the argument, not from the loaded record.
  const PlayerRecord stored = ToRecord(p, "01-02-2027");
  EXPECT_EQ(stored.LastOn, "01-02-2027");
  EXPECT_EQ(stored.Gold, 2);
  EXPECT_EQ(stored.Bank, 4);
  EXPECT_EQ(stored.Strength, 2147483647);
  EXPECT_EQ(stored.UserFirst, r.UserFirst);
}

TEST(MailRecordLayout, EncodesEveryFieldAtItsOffset) {
  MailRecord m;
  m.SentOn = "12-21-1989";
  m.FromFirst = "Dustmarrow";
  m.FromLast = "Central";
  m.ToUserFirst = "John";
  m.ToUserLast = "Smith";
  m.ToCowboyFirst = "Wild";
  m.ToCowboyLast = "Bill";
  m.Line1 = "one";
  m.Line2 = "two";
  m.Line3 = "three";
  m.Line4 = "four";
  // The last ten letters are dropped, so the total stays 10 + 25 + 25 + 15 + 15 + 25 + 25 + 5 * 80
  // = 540.
  m.Line5 = std::string(90, 'x');
  const std::string expected =
      "12-21-1989"s + "Dustmarrow               " + "Central                  " +
      "John           " + "Smith          " + "Wild                     " +
      "Bill                     " + "one" + std::string(77, ' ') + "two" + std::string(77, ' ') +
      "three" + std::string(75, ' ') + "four" + std::string(76, ' ') + std::string(80, 'x');
  ASSERT_EQ(expected.size(), kMailRecordLength);
  EXPECT_EQ(EncodeMail(m), expected);
  const MailRecord back = DecodeMail(expected);
  EXPECT_EQ(back.ToUserLast, "Smith          ");
  EXPECT_EQ(back.Line3, "three" + std::string(75, ' '));
}

// Only trailing blanks are ignored here: " @" is not free, whereas a player's " @ " is.
TEST(MailRecordLayout, FreeTestLooksAtTheSenderOnly) {
  struct {
    const char* from_first;
    const char* from_last;
    bool free;
  } const kCases[] = {
      {"@", "@", true},      {"@   ", "@  ", true}, {"@", "Central", false},
      {"Chief", "@", false}, {" @", "@", false},
  };
  for (const auto& c : kCases) {
    MailRecord m;
    m.FromFirst = c.from_first;
    m.FromLast = c.from_last;
    EXPECT_EQ(IsFreeMail(m), c.free) << c.from_first << "/" << c.from_last;
  }
  const std::string freed = EncodeMail(FreedMail());
  EXPECT_EQ(freed.substr(0, 10), "@         ");
  // Line5 starts at 460, after 140 bytes of header and four lines of 80, so a freed letter carries
  // the mark in its last field as well as its first.
  EXPECT_EQ(freed.substr(460, 80), "@" + std::string(79, ' '));
}

TEST(GunRecordLayout, NameCostAndStrength) {
  const std::string bytes =
      "Peacemaker"s + std::string(30, ' ') + Le32(0x4B, 0, 0, 0) + Le32(0x0C, 0, 0, 0);
  ASSERT_EQ(bytes.size(), kGunRecordLength);
  const GunRecord gun = DecodeGun(bytes);
  EXPECT_EQ(gun.GunName, "Peacemaker" + std::string(30, ' '));
  EXPECT_EQ(gun.Cost, 75);
  EXPECT_EQ(gun.GunStrength, 12);
  EXPECT_EQ(EncodeGun({"Peacemaker", 75, 12}), bytes);
}

}  // namespace
}  // namespace dustmarrow
