// SPDX-License-Identifier: MIT
// A save held from its read to the end of its write on POSIX: other programs and patches that
// come between, and a failure at any call of either way of writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

TEST_F(SaveFileTest, SaveLockedByAnotherProgramGivesSharingViolation) {
  writeBytes(dir / "save1.gam", makeSave(1));
  const int other = ::open((dir / "save1.gam").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 32);
  EXPECT_STREQ(EInOutError(32).what(), "I/O error 32");
  ::close(other);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 0);
}

// The n-th OS call of a write fails, for every n, on both ways of writing: the write either
// fails and leaves the old save, or succeeds (the failure came after the new image was in
// place) and leaves the new one; the next patch finds nothing left beside the save.
TEST_F(SaveFileTest, AFailureAtAnyCallOfEitherWayLeavesTheOldSaveOrTheNewOne) {
  auto old = makeSave(2);
  old.resize(kSaveImageSize + 3000, 0x55);
  auto patched = imageOf(makeSave(4));
  auto patchedBytes = bytesOf(*patched);
  patchedBytes.resize(old.size(), 0x55);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place, a second name kept" : "a new file renamed over the save");
    int failures = 0, successes = 0;
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE("failing call " + std::to_string(failAt));
      fs::remove_all(dir / "game");
      fs::create_directory(dir / "game");
      writeBytes(dir / "game" / "save1.gam", old);
      if (inPlace) fs::create_hard_link(dir / "game" / "save1.gam", dir / "game" / "other.gam");
      SaveFile save = SaveFile::openAndRead(dir / "game" / "save1.gam", *image);
      int calls = 0;
      fault::setHook([&](FileStep) { return ++calls == failAt ? EIO : 0; });
      const int code = ioErrorCodeOf([&] { save.write(*patched); });
      fault::setHook(nullptr);
      if (calls < failAt) break;  // the write made fewer calls: every one has failed once
      const auto now = readBytes(dir / "game" / "save1.gam");
      if (code != 0) {
        ++failures;
        EXPECT_EQ(now, old);
      } else {
        ++successes;
        EXPECT_EQ(now, patchedBytes);
      }
      readSave(dir / "game" / "save1.gam", *image);
      const std::vector<std::string> expected =
          inPlace ? std::vector<std::string>{"other.gam", "save1.gam"}
                  : std::vector<std::string>{"save1.gam"};
      EXPECT_EQ(folderEntries(dir / "game"), expected);
      if (inPlace) {
        EXPECT_EQ(readBytes(dir / "game" / "other.gam"), now);
      }
    }
    EXPECT_GT(failures, 5);
    EXPECT_GT(successes, 0);
  }
}

// The save stays locked from the read to the end of the write: a second patch in between is
// refused, and the first one's result stands.
TEST_F(SaveFileTest, SecondPatchBetweenTheReadAndTheWriteIsRefused) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "renamed");
    TempDir game;
    writeBytes(game / "save1.gam", makeSave(1));
    if (inPlace) fs::create_hard_link(game / "save1.gam", game / "other.gam");
    SaveFile first = SaveFile::openAndRead(game / "save1.gam", *image);
    auto second = imageOf(makeSave(2));
    EXPECT_EQ(ioErrorCodeOf([&] { patchSave(game / "save1.gam", *second); }), 32);
    EXPECT_EQ(ioErrorCodeOf([&] { readSaveReadOnly(game / "save1.gam", *second); }), 32);
    auto mine = imageOf(makeSave(3));
    first.write(*mine);
    EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(3));
  }
}

// Another program that does not take our lock puts a file of its own in the save's place (or
// removes it) between the read and the write: the write fails with 32 and writes nothing, so
// that its stale image neither replaces the newer save nor mixes with it.
TEST_F(SaveFileTest, SaveReplacedBetweenReadAndWriteFailsWithSharingViolation) {
  auto longer = makeSave(2);
  longer.resize(kSaveImageSize + 9000, 0x66);
  const struct {
    const char* name;
    bool inPlace;
    bool removed;
  } cases[] = {{"replaced by a longer file", false, false},
               {"replaced by a longer file, in place", true, false},
               {"removed", false, true},
               {"removed, in place", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir game;
    writeBytes(game / "save1.gam", makeSave(1));
    if (c.inPlace) fs::create_hard_link(game / "save1.gam", game / "other.gam");
    SaveFile save = SaveFile::openAndRead(game / "save1.gam", *image);
    if (c.removed) {
      fs::remove(game / "save1.gam");
    } else {
      writeBytes(game / "game-wrote.tmp", longer);
      fs::rename(game / "game-wrote.tmp", game / "save1.gam");
    }
    auto mine = imageOf(makeSave(3));
    EXPECT_EQ(ioErrorCodeOf([&] { save.write(*mine); }), 32);
    if (!c.removed) {
      EXPECT_EQ(readBytes(game / "save1.gam"), longer);
    }
    if (c.inPlace) {
      EXPECT_EQ(readBytes(game / "other.gam"), makeSave(1));
    }
    std::vector<std::string> left;
    if (!c.removed) left.push_back("save1.gam");
    if (c.inPlace) left.insert(left.begin(), "other.gam");
    EXPECT_EQ(folderEntries(game.path()), left);
  }
}

// A patch that ends between another one's open of the save and its lock puts a new file in the
// save's place; the lock then held is that of the old file, so the other opens the new one and
// reads the patched save.
TEST_F(SaveFileTest, OpenThatLostItsFileBeforeItsLockReadsTheNewSave) {
  writeBytes(dir / "save1.gam", makeSave(1));
  bool otherPatchDone = false;
  fault::setHook([&](FileStep step) {
    if (step != FileStep::Lock || otherPatchDone) return 0;
    otherPatchDone = true;
    patchSave(dir / "save1.gam", *imageOf(makeSave(2)));
    return 0;
  });
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  fault::setHook(nullptr);
  EXPECT_TRUE(otherPatchDone);
  EXPECT_EQ(bytesOf(*image), makeSave(2));
  save.write(*image);
  EXPECT_EQ(readBytes(dir / "save1.gam"), makeSave(2));
}

}  // namespace
}  // namespace quorvane::save
