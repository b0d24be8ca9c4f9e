// The default game data as it ships: the price list that the build turns into guns.dat, and the
// text files the door sends to callers as they stand, which must fit their screens.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/guns.h"
#include "tests/install/install_support.h"
#include "admin/gun_list.h"

namespace dustmarrow {
namespace {

using testing::BuiltDataDirectory;
using testing::BuiltProgram;
using testing::GunLines;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SourceDirectory;

std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t stop = text.find(end, start);
    if (stop == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

TEST(DefaultGuns, TheBuildsGunsDatListsBackAsTheTextItWasBuiltFrom) {
  const testing::ProgramResult listed =
      RunProgram(BuiltProgram("dustguns"), {"list", (BuiltDataDirectory() / "guns.dat").string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  const std::string source = ReadFileBytes(SourceDirectory() / "data" / "guns.txt");
  EXPECT_EQ(GunLines(listed.out), GunLines(source));
  EXPECT_EQ(ReadFileBytes(BuiltDataDirectory() / "guns.txt"), source);
}

TEST(DefaultGuns, FitTheShopAndAStartingCowboysPurse) {
  const std::string bytes = ReadFileBytes(BuiltDataDirectory() / "guns.dat");
  ASSERT_EQ(bytes.size() % kGunRecordLength, 0u);
  std::vector<GunRecord> guns;
  for (std::size_t at = 0; at < bytes.size(); at += kGunRecordLength) {
    guns.push_back(DecodeGun(std::string_view(bytes).substr(at, kGunRecordLength)));
  }
  ASSERT_GE(guns.size(), 10u);
  ASSERT_LE(guns.size(), 20u);
  // A new cowboy carries 100 gold: the cheapest gun is his at once.
  EXPECT_LE(guns.front().Cost, 100);
  for (std::size_t i = 0; i < guns.size(); ++i) {
    SCOPED_TRACE(guns[i].GunName);
    EXPECT_LE(ShownGunName(guns[i]).size(), kLongestGunName);
    EXPECT_GT(guns[i].GunStrength, 0);
    if (i > 0) {
      // Rising in price and strength; distinct strengths, since the shop buys a gun back by its
      // strength alone.
      EXPECT_GT(guns[i].Cost, guns[i - 1].Cost);
      EXPECT_GT(guns[i].GunStrength, guns[i - 1].GunStrength);
    }
  }
  const GunList checked =
      ParseGunList(SplitLines(ReadFileBytes(SourceDirectory() / "data" / "guns.txt"), "\n"));
  EXPECT_TRUE(checked.warnings.empty());
}

// The visible columns of a line of an ANSI picture: every byte but the escape sequences, each of
// which runs from ESC "[" to its final letter.
std::size_t VisibleColumns(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
      continue;
    }
    ++columns;
  }
  return columns;
}

TEST(DefaultPictures, TheOpeningPictureFitsTheScreenAboveTheEnterPrompt) {
  for (const char* name : {"OPEN1.ANS", "OPEN1.ASC"}) {
    SCOPED_TRACE(name);
    const std::string picture = ReadFileBytes(SourceDirectory() / "data" / name);
    const std::vector<std::string> lines = SplitLines(picture, "\r\n");
    EXPECT_GE(lines.size(), 10u);
    EXPECT_LE(lines.size(), 19u);  // with the lines the door sends around it, 23 rows
    for (std::size_t n = 0; n < lines.size(); ++n) {
      SCOPED_TRACE("line " + std::to_string(n + 1));
      EXPECT_LE(VisibleColumns(lines[n]), 80u);
    }
  }
}

TEST(DefaultPictures, TheColourPictureUsesOnlyColourSequencesAndThePlainOneNone) {
  const std::string ansi = ReadFileBytes(SourceDirectory() / "data" / "OPEN1.ANS");
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] != '\x1b') continue;
    // ESC [ digits and semicolons m: a colour, which every ANSI terminal of a caller knows.
    std::size_t end = i + 2;
    while (end < ansi.size() &&
           (std::isdigit(static_cast<unsigned char>(ansi[end])) || ansi[end] == ';'))
      ++end;
    ASSERT_LT(end, ansi.size());
    EXPECT_EQ(ansi[i + 1], '[');
    EXPECT_EQ(ansi[end], 'm') << "at byte " << i;
  }
  const std::string plain = ReadFileBytes(SourceDirectory() / "data" / "OPEN1.ASC");
  for (const char c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 32 && byte < 127)) << int(byte);
  }
  EXPECT_EQ(SplitLines(plain, "\r\n").size(), SplitLines(ansi, "\r\n").size());
}

TEST(DefaultTexts, EndEveryLineWithCrLfAndFitTheCallersScreen) {
  const struct {
    const char* name;
    std::size_t widest;
  } kFiles[] = {
      {"DUSTM.TXT", 79},
      {"OPEN1.ANS", 0},  // its columns are counted above, escape sequences left out
      {"OPEN1.ASC", 80},
  };
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    const std::string text = ReadFileBytes(SourceDirectory() / "data" / file.name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at byte " << i;
      } else if (byte == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at byte " << i;
      } else {
        EXPECT_TRUE(byte >= 32 || byte == 27)
            << "control character " << int(byte) << " at byte " << i;
      }
    }
    if (file.widest == 0) continue;
    for (const std::string& line : SplitLines(text, "\r\n"))
      EXPECT_LE(line.size(), file.widest) << line;
  }
}

}  // namespace
}  // namespace dustmarrow
