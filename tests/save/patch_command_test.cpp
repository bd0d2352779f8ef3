// SPDX-License-Identifier: MIT
// The patch and restore commands on a save in a real folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fileio/io_error.h"
#include "save/save_file.h"
#include "save/tech_tree.h"
#include "support/patch_request.h"
#include "support/test_support.h"

namespace quorvane::save {
namespace {

using namespace quorvane::fileio;
using quorvane::testing::kAverage;
using quorvane::testing::kMaxedOut;
using quorvane::testing::makeSave;
using quorvane::testing::readBytes;
using quorvane::testing::requestFor;
using quorvane::testing::TempDir;
using quorvane::testing::writeBytes;

// Runs the whole command on slot 10, whose file is save10.gam, so the slot and not a fixed name
// has to pick the file.
TEST(PatchCommand, ReadsPatchesAndWritesTheSlotsSave) {
  TempDir dir;
  writeBytes(dir / "save10.gam", makeSave(2, 2));
  auto image = std::make_unique<SaveImage>();
  PatchRequest in = requestFor(kMaxedOut, 100);
  in.slot = 10;
  runPatch(in, *image, dir.path());
  const auto after = readBytes(dir / "save10.gam");
  // The cash is stored low byte first, and 100 is 0x64, so the first of its two bytes holds the
  // whole amount.
  EXPECT_EQ(after[cashOffset(2)], 0x64);
  EXPECT_EQ(after[fieldStatusOffset(2, 79)], 2);
}

// The player count is read from the save itself, so a bad one must be refused before any offset is
// worked out from it.
TEST(PatchCommand, PlayerCountPastTheImageFailsBeforeWriting) {
  TempDir dir;
  const auto before = makeSave(200, 2);
  writeBytes(dir / "save1.gam", before);
  auto image = std::make_unique<SaveImage>();
  try {
    // FAIL returns from the test without throwing, so the handler below sees only what runPatch
    // throws. Catching by hand lets the message be checked as well as the type.
    runPatch(requestFor(kAverage), *image, dir.path());
    FAIL() << "no failure";
  } catch (const EInvalidPlayerCount& e) {
    EXPECT_STREQ(e.what(), "Invalid player count 200");
  }
  EXPECT_EQ(readBytes(dir / "save1.gam"), before);
  // 27 players all fit.
  writeBytes(dir / "save1.gam", makeSave(27, 2));
  runPatch(requestFor(kMaxedOut), *image, dir.path());
  // Tech 55 belongs to area 1 and starts at 2, so a 3 here shows that the patch reached the last
  // player.
  EXPECT_EQ(readBytes(dir / "save1.gam")[techStatusOffset(27, 55)], 3);
}

TEST(PatchCommand, NoSlotFailsWithoutOpeningAFile) {
  TempDir dir;
  auto image = std::make_unique<SaveImage>();
  PatchRequest in = requestFor(kAverage);
  // Slots run from 1 to 10. For 0 there is no path at all, which is reported as code 102 and not
  // as a missing file.
  in.slot = 0;
  try {
    runPatch(in, *image, dir.path());
    FAIL() << "no failure";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 102);
    EXPECT_STREQ(e.what(), "I/O error 102");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace quorvane::save
