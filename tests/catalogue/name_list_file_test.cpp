// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "catalogue/line_rule_cases.h"
#include "fileio/io_error.h"
#include "support/test_support.h"

namespace quorvane::catalogue {
namespace {

using namespace quorvane::fileio;

using quorvane::testing::TempDir;
using quorvane::testing::writeText;

// Reads like "tech.txt": lines up to the end of the file, the test after each line.
Lines readToEnd(const std::string& bytes) {
  TempDir dir;
  writeText(dir / "list.txt", bytes);
  NameListFile file = NameListFile::open(dir / "list.txt");
  Lines lines;
  do {
    lines.push_back(file.readLine());
  } while (!file.atEnd());
  file.close();
  return lines;
}

// The same lines found with skipLine, each kept where it is at most `most` bytes long and else
// read again with readSpan, as `quorvane-cli list` reads them.
Lines readToEndBySpans(const std::string& bytes, std::size_t most = 0) {
  TempDir dir;
  writeText(dir / "list.txt", bytes);
  NameListFile file = NameListFile::open(dir / "list.txt");
  std::vector<std::pair<LineSpan, std::string>> found;
  do {
    std::string kept;
    const LineSpan span = file.skipLine(kept, most);
    EXPECT_EQ(kept.size(), span.length <= most ? span.length : 0) << "kept of " << span.length;
    found.emplace_back(span, std::move(kept));
  } while (!file.atEnd());
  Lines lines;
  for (const auto& [span, kept] : found) {
    if (span.length <= most) {
      lines.push_back(kept);
      continue;
    }
    std::string line;
    file.readSpan(span, [&line](std::string_view piece) {
      EXPECT_LE(piece.size(), NameListFile::kBufferSize);
      line += piece;
    });
    lines.push_back(line);
  }
  file.close();
  return lines;
}

// Kept lines and lines read again alike: none kept, the short ones, those within a buffer, all.
constexpr std::size_t kMostKept[] = {0, 3, NameListFile::kBufferSize, std::size_t{1} << 30};

// Reads like "techfields.txt": exactly `count` lines, no end-of-file test.
Lines readCount(const std::string& bytes, int count) {
  TempDir dir;
  writeText(dir / "list.txt", bytes);
  NameListFile file = NameListFile::open(dir / "list.txt");
  Lines lines;
  for (int i = 0; i < count; ++i) lines.push_back(file.readLine());
  file.close();
  return lines;
}

TEST(NameListFile, LineRules) {
  for (const auto& c : lineRuleCases()) {
    EXPECT_EQ(readToEnd(c.bytes), c.lines) << c.name;
    for (const std::size_t most : kMostKept) {
      EXPECT_EQ(readToEndBySpans(c.bytes, most), c.lines) << c.name << ", kept up to " << most;
    }
  }
}
TEST(NameListFile, ReadingACountGivesEmptyLinesPastTheEnd) {
  std::string eighty, ninety;
  for (int i = 1; i <= 80; ++i) eighty += "F" + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 90; ++i) ninety += "F" + std::to_string(i) + "\r\n";
  const Lines fromEighty = readCount(eighty, 83);
  EXPECT_EQ(fromEighty[79], "F80");
  EXPECT_EQ(fromEighty[80], "");
  EXPECT_EQ(fromEighty[82], "");
  const Lines fromNinety = readCount(ninety, 83);
  EXPECT_EQ(fromNinety.size(), 83u);
  EXPECT_EQ(fromNinety[82], "F83");

  const Lines lfOnly = readCount("F1\nF2\nF3\n", 83);
  EXPECT_EQ(lfOnly[0], "F1\nF2\nF3\n");
  EXPECT_EQ(lfOnly[1], "");
  const Lines cut = readCount(
      "F1\r\nF2\r\nF\x1a"
      "3\r\nF4\r\n",
      83);
  EXPECT_EQ(cut[1], "F2");
  EXPECT_EQ(cut[2], "F");
  EXPECT_EQ(cut[3], "");
}

TEST(NameListFile, SkippingTheRestStopsAtTheEndOfTheData) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  writeText(dir / "list.txt", "first\r\n" + bytes);
  NameListFile file = NameListFile::open(dir / "list.txt");
  EXPECT_EQ(file.readLine(), "first");
  file.skipRest();
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.readLine(), "");
}

TEST(NameListFile, LongLinesAreReadWholeUpToTheirEnd) {
  // Longer than two buffers, so that it is read in three pieces.
  const std::string big(2 * NameListFile::kBufferSize + 1000, 'b');
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {big + "\r\nnext", {big, "next"}},
      {big, {big}},
      {big + "\x1a" + big, {big}},
      {"a\r\n" + big + "\rc", {"a", big, "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readToEnd(c.bytes), c.lines);
    for (const std::size_t most : kMostKept) {
      EXPECT_EQ(readToEndBySpans(c.bytes, most), c.lines) << "kept up to " << most;
    }
  }
}

#ifndef _WIN32
// The buffer is sized by the file when it is opened; what is written after that is read too.
// (Windows lets nobody write a name list while it is read.)
TEST(NameListFile, AFileThatGrowsAfterItIsOpenedIsReadToItsNewEnd) {
  TempDir dir;
  writeText(dir / "list.txt", "first\r\n");
  NameListFile file = NameListFile::open(dir / "list.txt");
  std::string more;
  for (int i = 0; i < 2000; ++i) more += "line " + std::to_string(i) + "\r\n";
  writeText(dir / "list.txt", "first\r\n" + more);
  EXPECT_EQ(file.readLine(), "first");
  std::string last;
  for (int i = 0; i < 2000; ++i) last = file.readLine();
  EXPECT_EQ(last, "line 1999");
  EXPECT_TRUE(file.atEnd());
}
#endif

TEST(NameListFile, FoundIgnoringCaseAndMissingGivesFileNotFound) {
  TempDir dir;
  writeText(dir / "TECH.TXT", "Upper\r\n");
  NameListFile file = NameListFile::open(dir / "tech.txt");
  EXPECT_EQ(file.readLine(), "Upper");
  try {
    NameListFile::open(dir / "techfields.txt");
    FAIL() << "opened a missing file";
  } catch (const fileio::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
}

#ifndef _WIN32
// A name list that is not a regular file is refused at once with 5: a FIFO would block the
// open (the window would freeze) and a device such as /dev/zero never ends.
TEST(NameListFile, AnythingButARegularFileIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0666), 0);
  std::filesystem::create_symlink("fifo.txt", dir / "tech.txt");
  std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
  std::filesystem::create_directory(dir / "folder.txt");
  for (const char* name : {"fifo.txt", "tech.txt", "zero.txt", "folder.txt"}) {
    SCOPED_TRACE(name);
    const int code = quorvane::testing::runInChild([&] {
      try {
        NameListFile::open(dir / name).readLine();
      } catch (const fileio::EInOutError& e) {
        return e.ErrorCode();
      }
      return 0;
    });
    EXPECT_EQ(code, 5);
  }
}
#endif

}  // namespace
}  // namespace quorvane::catalogue
