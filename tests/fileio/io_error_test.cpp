// SPDX-License-Identifier: MIT
#include "fileio/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "fileio/file.h"
#include "support/test_support.h"

namespace quorvane::fileio {
namespace {

TEST(IoError, TextIsChosenByCode) {
  // A code without words of its own, 0 included, falls back to "I/O error" and its number. So 101
  // reads "Disk full", while 112, the code ENOSPC maps to below, reads "I/O error 112".
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {102, "I/O error 102"},           {103, "I/O error 103"},
      {32, "I/O error 32"},           {112, "I/O error 112"},           {0, "I/O error 0"},
  };
  for (const auto& [code, text] : cases) {
    EInOutError error(code);
    EXPECT_EQ(error.ErrorCode(), code);
    EXPECT_STREQ(error.what(), text);
  }
}

#ifndef _WIN32
TEST(IoError, OsErrorsMapToTheWindowsNumberOfTheSameSituation) {
  testing::TempDir dir;
  // Neither file is created. Only the parent folder differs, and that alone splits ENOENT into 2
  // where the folder exists and 3 where it is missing. ENOTDIR gives 3 even with the folder there.
  const auto inExistingFolder = dir / "save1.gam";
  const auto inMissingFolder = dir / "nowhere" / "save1.gam";
  const struct {
    int err;
    std::filesystem::path path;
    int code;
  } cases[] = {
      {ENOENT, inExistingFolder, 2},
      {ENOENT, inMissingFolder, 3},
      {ENOTDIR, inExistingFolder, 3},
      {EMFILE, {}, 4},
      {ENFILE, {}, 4},
      {EACCES, {}, 5},
      {EPERM, {}, 5},
      {EROFS, {}, 5},
      {EISDIR, {}, 5},
      {EWOULDBLOCK, {}, 32},
      {ENOSPC, {}, 112},
      {EDQUOT, {}, 112},
      {EIO, {}, 1117},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ioErrorCodeOf(c.err, c.path), c.code) << std::strerror(c.err);
  }
}

// A refusal names the disk as its reason only where the disk is read-only or full: a plain
// "denied" on a disk that takes writes (a mode, another user's file) gets no such words.
TEST(IoError, ARefusalCarriesTheDisksReasonOnlyWhereTheDiskGivesOne) {
  testing::TempDir dir;
  const struct {
    int err;
    const char* reason;
  } cases[] = {{EROFS, "the disk is read-only"}, {EACCES, ""}, {EPERM, ""}, {ENOSPC, ""}};
  // Of these four errors only EROFS brings words; for the others the reason is an empty string.
  for (const auto& c : cases) {
    try {
      throwOsError(c.err, dir / "save1.gam");
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Reason(), c.reason) << std::strerror(c.err);
    }
  }
}

TEST(IoError, NoOtherErrnoLandsOnACodeOfItsOwnByAccident) {
  // The errno values the mapping turns into 2 to 5 on purpose. An errno passed through unchanged
  // could land there too: EIO is 5 on Linux and would read "File access denied" instead of giving
  // 1117.
  const std::set<int> meantForTwoToFive = {ENOENT, ENOTDIR, EMFILE, ENFILE,
                                           EACCES, EPERM,   EROFS,  EISDIR};
  for (int err = 1; err < 200; ++err) {
    const int code = ioErrorCodeOf(err);
    // This holds for the listed errno values as well, since 100 and 101 already have texts about
    // reading past the end and a full disk.
    EXPECT_FALSE(code >= 100 && code <= 103) << std::strerror(err);
    if (!meantForTwoToFive.count(err)) {
      EXPECT_FALSE(code >= 2 && code <= 5) << std::strerror(err) << " gave " << code;
    }
  }
}
#else
// On Windows the system's own error numbers are the codes.
TEST(IoError, WindowsErrorsAreTheCodesThemselves) {
  // 32, 112 and 1117 are also what EWOULDBLOCK, ENOSPC and EIO give on POSIX, so callers can
  // compare one set of codes on both systems.
  for (int err : {2, 3, 4, 5, 32, 112, 1117}) EXPECT_EQ(ioErrorCodeOf(err), err);
}
#endif

}  // namespace
}  // namespace quorvane::fileio
