/*
 * Checks how text files are split into lines and how the news file is written and found. Most
 * reader tests write exact bytes into a temporary directory and collect the result through one
 * helper, which reads until the end. The error tests call the reader directly, because they need
 * to see whether opening or reading throws.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/errors.h"
#include "common/news.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::FileFaults;
using testing::TempDir;

// ReadLine returns false once nothing is left, so an empty line is still collected as a line.
std::vector<std::string> Lines(const TempDir& dir, std::string_view name) {
  TextReader reader(dir / name);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST(TextReader, LineEndsOfEveryKind) {
  using Lines_ = std::vector<std::string>;
  // A line end closes a line and does not open another, so "a\nb\n" gives two lines. The byte 0x1A
  // ends the text even with more behind it. The literal before "b" is split because \x1ab would be
  // read as one escape.
  struct {
    std::string bytes;
    Lines_ lines;
  } const kCases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\x1a"
       "b",
       {"a"}},
      {"\xb0\xb1\xdb\r\n", {"\xb0\xb1\xdb"}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    dir.Write("t.txt", c.bytes);
    EXPECT_EQ(Lines(dir, "t.txt"), c.lines);
  }
}

TEST(TextReader, ALineEndAcrossTheReadBufferIsOneLineEnd) {
  // The reader takes the file 16384 bytes at a time; a CR LF may fall either side of the cut.
  for (const std::size_t before : {16382u, 16383u, 16384u}) {
    // With 16383 bytes before it, the CR is the last byte of the first block and the LF the first
    // of the next. Taking them separately would put an empty line before "b".
    TempDir dir;
    dir.Write("t.txt", std::string(before, 'x') + "\r\nb\r\n");
    EXPECT_EQ(Lines(dir, "t.txt"), (std::vector<std::string>{std::string(before, 'x'), "b"}))
        << before;
  }
}

// A file without line ends, such as one planted sparse and gigabytes long, is read in pieces of
// bounded length; a line exactly that long is still one line.
TEST(TextReader, AnEndlessLineComesInPiecesOfBoundedLength) {
  constexpr std::size_t kMost = TextReader::kLongestTextLine;
  // In the first case the line end comes right after a full piece and must not yield an empty line
  // of its own.
  struct {
    std::string bytes;
    std::vector<std::size_t> lengths;
  } const kCases[] = {
      {std::string(kMost, 'x') + "\r\nb", {kMost, 1}},
      {std::string(kMost + 1, 'x'), {kMost, 1}},
      {std::string(3 * kMost + 5, '\0') + "\r\n", {kMost, kMost, kMost, 5}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    dir.Write("t.txt", c.bytes);
    std::vector<std::size_t> lengths;
    for (const std::string& line : Lines(dir, "t.txt")) lengths.push_back(line.size());
    EXPECT_EQ(lengths, c.lengths);
  }
}

TEST(TextReader, AReadErrorIsAFileError) {
  TempDir dir;
  dir.Write("DUSTM.TXT", "line\r\n");
  FileFaults faults;
  // Set before the reader exists, so that its first read already fails.
  faults.On(FileCall::kRead, "DUSTM.TXT", {FileFaults::Fail(EIO)});
  TextReader reader(dir / "DUSTM.TXT");
  std::string line;
  try {
    reader.ReadLine(line);
    // Without this, a reader that threw nothing would pass.
    FAIL() << "read past an I/O error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), EIO);
  }
}

TEST(TextReader, MissingFileIsFileNotFound) {
  TempDir dir;
  try {
    // The constructor opens the file, so a missing one is reported before any line is read.
    TextReader reader(dir / "DUSTM.TXT");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), ENOENT);
  }
}

TEST(News, AppendsLinesWithCrLfAndReadsThemUnderEitherName) {
  TempDir dir;
  // The blank at the end of the text is kept before the added CR LF.
  AppendNews(dir.Path(), "12-21-1989 14:05:09 John Smith Logged On.... ");
  AppendNews(dir.Path(), "Got Caught Robbing The Bank!!");
  EXPECT_EQ(dir.Read("news.txt"),
            "12-21-1989 14:05:09 John Smith Logged On.... \r\nGot Caught Robbing The Bank!!\r\n");
  EXPECT_EQ(NewsFileForReading(dir.Path()), dir / "news.txt");
}

TEST(FindIgnoringCase, ExactNameFirstThenAnyCase) {
  TempDir dir;
  dir.Write("dustm.txt", "x");
  EXPECT_EQ(FindIgnoringCase(dir.Path(), "DUSTM.TXT"), dir / "dustm.txt");
  // Both spellings now exist side by side, which needs a file system that tells case apart.
  dir.Write("DUSTM.TXT", "y");
  EXPECT_EQ(FindIgnoringCase(dir.Path(), "DUSTM.TXT"), dir / "DUSTM.TXT");
  // With no match in any case, the path comes back as asked for.
  EXPECT_EQ(FindIgnoringCase(dir.Path(), "OPEN1.ANS"), dir / "OPEN1.ANS");
}

TEST(News, AnUpperCaseOnlyPaperIsStillFound) {
  TempDir dir;
  dir.Write("NEWS.TXT", "old\r\n");
  EXPECT_EQ(NewsFileForReading(dir.Path()), dir / "NEWS.TXT");
}

}  // namespace
}  // namespace dustmarrow
