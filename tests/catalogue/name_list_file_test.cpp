// SPDX-License-Identifier: MIT
#include "catalogue/name_list_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/test_support.h"

namespace quorvane::catalogue {
namespace {

using quorvane::testing::TempDir;
using quorvane::testing::writeText;

TEST(NameListFile, IsReadWholeAndFoundIgnoringCase) {
  TempDir dir;
  const std::string bytes = "Upper\r\n\x1a\r\nafter Ctrl-Z\n";
  writeText(dir / "TECH.TXT", bytes);
  EXPECT_EQ(readNameListFile(dir / "tech.txt"), bytes);
}

TEST(NameListFile, MissingGivesFileNotFound) {
  TempDir dir;
  try {
    readNameListFile(dir / "techfields.txt");
    FAIL() << "read a missing file";
  } catch (const fileio::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
}

// A list up to the limit is read; one byte more is refused before any of it is read, naming
// the file, so that a stray large file beside the tool gives a clear failure, not a stall.
TEST(NameListFile, AFileLargerThanANameListCanBeIsRefused) {
  TempDir dir;
  const std::string most(kMostNameListBytes, 'n');
  writeText(dir / "most.txt", most);
  EXPECT_EQ(readNameListFile(dir / "most.txt").size(), kMostNameListBytes);
  writeText(dir / "tech.txt", most + "n");
  try {
    readNameListFile(dir / "tech.txt");
    FAIL() << "read a file past the limit";
  } catch (const ENameListTooLarge& e) {
    EXPECT_EQ(e.ErrorCode(), 223);
    EXPECT_EQ(e.Path(), dir / "tech.txt");
    EXPECT_STREQ(e.what(), "Name list too large (over 1 MiB)");
  }
}

#ifndef _WIN32
// A name list that is not a regular file is refused at once with 5: a FIFO would block the
// open (the window would freeze) and a device such as /dev/zero never ends.
int readFailureCode(const std::filesystem::path& path) {
  try {
    readNameListFile(path);
  } catch (const fileio::EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(NameListFile, AnythingButARegularFileIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0666), 0);
  std::filesystem::create_symlink("fifo.txt", dir / "tech.txt");
  std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
  std::filesystem::create_directory(dir / "folder.txt");
  for (const char* name : {"fifo.txt", "tech.txt", "zero.txt", "folder.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(quorvane::testing::runInChild([&] { return readFailureCode(dir / name); }), 5);
  }
}
#endif

}  // namespace
}  // namespace quorvane::catalogue
