// SPDX-License-Identifier: MIT
#include "fileio/exclusive_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "fileio/io_error.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {
namespace {

using testing::folderEntries;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

constexpr std::size_t kGuarded = 4096;

std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
  return bytes;
}

class ExclusiveFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fault::setHook(nullptr); }
  TempDir dir;
};

TEST_F(ExclusiveFileTest, ReplacesTheFirstBytesAndKeepsTheTail) {
  std::vector<std::uint8_t> old = filled(kGuarded + 700, 1);
  writeBytes(dir / "f", old);
  const std::vector<std::uint8_t> replacement = filled(kGuarded, 9);
  ExclusiveFile file = ExclusiveFile::open(dir / "f", kGuarded);
  EXPECT_FALSE(file.replaceFirstBytes(replacement).folderNotFlushed);
  std::copy(replacement.begin(), replacement.end(), old.begin());
  EXPECT_EQ(readBytes(dir / "f"), old);
  EXPECT_EQ(folderEntries(dir.path()).size(), 1u);
}

TEST_F(ExclusiveFileTest, HeldFileIsRefusedWithASharingViolation) {
  writeBytes(dir / "f", filled(kGuarded, 1));
  ExclusiveFile held = ExclusiveFile::open(dir / "f", kGuarded);
  try {
    ExclusiveFile::open(dir / "f", kGuarded);
    FAIL() << "opened a held file";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrorSharingViolation);
  }
  std::vector<std::uint8_t> out(kGuarded);
  try {
    readFirstBytesShared(dir / "f", out);
    FAIL() << "read a held file";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrorSharingViolation);
  }
  held.release();
  EXPECT_EQ(readFirstBytesShared(dir / "f", out).count, kGuarded);
}

// A replacement whose OS calls all fail from the N-th on, for every N in turn, as if the
// machine stopped there, its writes split in halves so that the stop can fall in the middle of
// one: the next open (which rolls back what was cut short) finds the old bytes or the new
// ones, with nothing left beside the file. With the first failure only, the replacement puts
// the old bytes back itself.
TEST_F(ExclusiveFileTest, FailureAtAnyCallLeavesTheOldOrTheNewBytes) {
  const std::vector<std::uint8_t> old = filled(kGuarded + 300, 1);
  std::vector<std::uint8_t> replaced = old;
  const std::vector<std::uint8_t> replacement = filled(kGuarded, 77);
  std::copy(replacement.begin(), replacement.end(), replaced.begin());
  bool failedOnce = false;
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("call " + std::to_string(failAt));
    ASSERT_LT(failAt, 200);
    writeBytes(dir / "f", old);
    int calls = 0;
    fault::setHook([&](FileStep step) {
      if (++calls >= failAt) return testing::kOsIoError;
      return step == FileStep::Write ? fault::kHalfTransfer : 0;
    });
    bool failed = false;
    try {
      ExclusiveFile file = ExclusiveFile::open(dir / "f", kGuarded);
      file.replaceFirstBytes(replacement);
    } catch (const EInOutError& e) {
      failed = true;
      EXPECT_EQ(e.ErrorCode(), 1117);
    }
    fault::setHook(nullptr);
    ExclusiveFile::open(dir / "f", kGuarded).release();
    const std::vector<std::uint8_t> found = readBytes(dir / "f");
    EXPECT_TRUE(failed ? found == old || found == replaced : found == replaced)
        << "neither the old bytes nor the new ones";
    EXPECT_EQ(folderEntries(dir.path()).size(), 1u);
    failedOnce = failedOnce || failed;
    if (calls < failAt) break;  // the replacement made fewer calls: every one has failed once
  }
  EXPECT_TRUE(failedOnce);
}

}  // namespace
}  // namespace quorvane::fileio
