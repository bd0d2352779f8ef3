// SPDX-License-Identifier: MIT
// The rollback journal of a write in place, seen through a save: put back where the write was
// cut short, and left alone where it is not a whole one of this save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

// A write in place cut short by a crash, as a child that dies half-way through the save leaves
// it: `show` reads the old image from the journal, and the next patch puts it back first.
TEST_F(SaveFileTest, WriteInPlaceCutShortIsPutBackFromItsJournal) {
  const auto old = makeSave(1);
  writeBytes(dir / "save1.gam", old);
  fs::create_hard_link(dir / "save1.gam", dir / "other.gam");
  const int died = testing::runInChild([&] {
    SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
    int writes = 0;
    fault::setHook([&](FileStep step) {
      // The journal's write is the first; at the save's own, write part of it and die.
      if (step == FileStep::Write && ++writes == 2) {
        const int fd = ::open((dir / "save1.gam").c_str(), O_WRONLY);
        const std::vector<std::uint8_t> next = makeSave(3);
        // Up to player 3's record: players 1 and 2 new, player 3 still old.
        const std::vector<std::uint8_t> half(next.begin(), next.begin() + cashOffset(3));
        if (::pwrite(fd, half.data(), half.size(), 0) != static_cast<ssize_t>(half.size()))
          return 0;
        ::_exit(42);
      }
      return 0;
    });
    save.write(*imageOf(makeSave(3)));
    return 0;
  });
  ASSERT_EQ(died, 42);
  ASSERT_NE(readBytes(dir / "save1.gam"), old);
  const fs::path journal = dir / ".save1.gam.quorvane-journal";
  ASSERT_TRUE(fs::exists(journal));

  EXPECT_TRUE(readSaveReadOnly(dir / "save1.gam", *image).fromJournal);
  EXPECT_EQ(bytesOf(*image), old);
  EXPECT_TRUE(fs::exists(journal)) << "show never writes";

  readSave(dir / "save1.gam", *image);
  EXPECT_EQ(bytesOf(*image), old);
  EXPECT_EQ(readBytes(dir / "save1.gam"), old);
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"other.gam", "save1.gam"}));
}

// Journals that must not be used: one cut short before the save was touched, one of this save
// written since and one of another file are removed; one planted by a user who may not write
// the save is left alone, and the patch refused.
TEST_F(SaveFileTest, JournalsThatAreNotAWholeOneOfThisSaveAreNotPutBack) {
  const auto old = makeSave(1);
  const fs::path journal = dir / ".save1.gam.quorvane-journal";
  auto leaveJournalOf = [&](const fs::path& save) {
    // A write in place that dies right after its journal is on disk.
    writeBytes(save, makeSave(5));
    if (!fs::exists(dir / "other.gam")) fs::create_hard_link(save, dir / "other.gam");
    testing::runInChild([&] {
      SaveFile file = SaveFile::openAndRead(save, *image);
      int writes = 0;
      fault::setHook([&](FileStep step) {
        if (step == FileStep::Write && ++writes == 2) ::_exit(0);
        return 0;
      });
      file.write(*imageOf(makeSave(6)));
      return 1;
    });
    fs::remove(dir / "other.gam");
  };
  const struct {
    const char* name;
    std::function<void()> spoil;
    bool removed;
  } cases[] = {
      {"cut short", [&] { fs::resize_file(journal, 1000); }, true},
      {"of this save before it was written since", [] {}, true},
      {"of a file no longer there",
       [&] {
         // Kept under another name, so that the new save cannot get its inode number.
         fs::rename(dir / "save1.gam", dir / "moved.gam");
         writeBytes(dir / "save1.gam", old);
       },
       true},
      {"planted by a user who may not write the save",
       [&] {
         if (::geteuid() == 0) ::chown(journal.c_str(), testing::kOtherUser, testing::kOtherUser);
         ::chmod((dir / "save1.gam").c_str(), 0644);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.removed && ::geteuid() != 0) continue;  // needs a second user
    leaveJournalOf(dir / "save1.gam");
    ASSERT_TRUE(fs::exists(journal));
    c.spoil();
    writeBytes(dir / "save1.gam", old);  // the save as it is now, whatever the journal says
    EXPECT_FALSE(readSaveReadOnly(dir / "save1.gam", *image).fromJournal);
    EXPECT_EQ(bytesOf(*image), old);
    // One we may not use stops the patch before the save is read, so that nobody patches
    // over what it might have left.
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), c.removed ? 0 : 5);
    if (c.removed) {
      EXPECT_EQ(bytesOf(*image), old);
    }
    EXPECT_EQ(readBytes(dir / "save1.gam"), old);
    EXPECT_EQ(fs::exists(journal), !c.removed);
    fs::remove(journal);
    fs::remove(dir / "moved.gam");
  }
}

}  // namespace
}  // namespace quorvane::save
