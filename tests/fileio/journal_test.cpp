// SPDX-License-Identifier: MIT
// The rollback journal of a write in place, seen through a save: put back where the write was
// cut short, and left alone where it is not a whole one of this save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>

#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

// Makes the second file write of this process (the first is the journal's) write the first
// `count` bytes of `bytes` over the file at `path` itself and end the process with 42, as a
// crash in the middle of that write leaves the file.
void dieHalfWayThroughTheSecondWrite(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                                     std::size_t count) {
  fault::setHook([&path, &bytes, count, writes = 0](FileStep step) mutable {
    if (step == FileStep::Write && ++writes == 2) {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (::pwrite(fd, bytes.data(), count, 0) != static_cast<ssize_t>(count)) return 0;
      ::_exit(42);
    }
    return 0;
  });
}

// A write in place cut short by a crash, as a child that dies half-way through the save leaves
// it: players 1 and 2 of `next` written, player 3 still that of the save before. Returns the
// save as the child left it.
std::vector<std::uint8_t> cutShortWriteInPlace(const fs::path& path, SaveImage& image,
                                               const std::vector<std::uint8_t>& next) {
  const int died = testing::runInChild([&] {
    SaveFile save = SaveFile::openAndRead(path, image);
    dieHalfWayThroughTheSecondWrite(path, next, cashOffset(3));
    save.write(*imageOf(next));
    return 0;
  });
  EXPECT_EQ(died, 42);
  return readBytes(path);
}

// Sets the file's modification time `seconds` from now, as a write at that moment leaves it.
void stampFromNow(const fs::path& path, long seconds) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(SaveFileTest, WriteInPlaceCutShortIsPutBackFromItsJournal) {
  const auto old = makeSave(1);
  writeBytes(dir / "save1.gam", old);
  fs::create_hard_link(dir / "save1.gam", dir / "other.gam");
  ASSERT_NE(cutShortWriteInPlace(dir / "save1.gam", *image, makeSave(3)), old);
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

// After a write in place was cut short, the game saves in place bytes each of which equals the
// save's old or new one: what the journal would make of a torn write. The save's time tells the
// game's write from the patch's own, whether the game's clock says later or (a copy that keeps
// its times) long before: either is left as the game wrote it.
TEST_F(SaveFileTest, AMixTheGameWroteSinceIsLeftAsItIs) {
  const auto old = makeSave(1);
  const auto next = makeSave(3);
  // Player 1 of the new save, the rest the old one: not what the cut-short write left.
  std::vector<std::uint8_t> game = old;
  std::copy(next.begin(), next.begin() + cashOffset(2), game.begin());
  const fs::path save = dir / "save1.gam";
  const fs::path journal = dir / ".save1.gam.quorvane-journal";
  const struct {
    const char* name;
    long stampedFromNow;
  } cases[] = {
      {"written a minute later", 60},
      {"copied with a time of a day before", -86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "other.gam");
    writeBytes(save, old);
    fs::create_hard_link(save, dir / "other.gam");
    cutShortWriteInPlace(save, *image, next);
    ASSERT_TRUE(fs::exists(journal));
    const int fd = ::open(save.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, game.data(), game.size(), 0), static_cast<ssize_t>(game.size()));
    ::close(fd);
    stampFromNow(save, c.stampedFromNow);

    EXPECT_FALSE(readSaveReadOnly(save, *image).fromJournal);
    EXPECT_EQ(bytesOf(*image), game);
    readSave(save, *image);
    EXPECT_EQ(readBytes(save), game);
    EXPECT_EQ(bytesOf(*image), game);
    EXPECT_FALSE(fs::exists(journal));
  }
}

// A save with a second name, so that it is written in place, left torn by a write of another
// save over it cut short, with the journal of that write beside it.
class TornSaveTest : public SaveFileTest {
 protected:
  void SetUp() override {
    writeBytes(save, old);
    fs::create_hard_link(save, dir / "other.gam");
    cutShortWriteInPlace(save, *image, makeSave(3));
  }
  const std::vector<std::uint8_t> old = makeSave(1);
  const fs::path save = dir / "save1.gam";
  const fs::path journal = dir / ".save1.gam.quorvane-journal";
};

// A rollback a day after the patch it undoes, itself cut short in its write: its own write's
// time lies far past the patch's, and the next open still puts the old save back, as the
// rollback first made the journal allow for its own writes.
TEST_F(TornSaveTest, ARollbackCutShortIsStillRolledBack) {
  // As a day ago: the four times of the journal (after its 40-byte header, with a checksum of
  // their own over them and the header's checksum) and the save's.
  constexpr std::int64_t kDay = 86'400'000'000'000;
  std::vector<std::uint8_t> bytes = readBytes(journal);
  std::int64_t times[4];
  std::memcpy(times, bytes.data() + 40, sizeof times);
  for (std::int64_t& t : times) t -= kDay;
  std::memcpy(bytes.data() + 40, times, sizeof times);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i : {40, 48, 56, 64, 32}) {
    for (std::size_t b = i; b < i + 8; ++b) hash = (hash ^ bytes[b]) * 0x100000001b3ull;
  }
  std::memcpy(bytes.data() + 72, &hash, sizeof hash);
  writeBytes(journal, bytes);
  struct stat st {};
  ASSERT_EQ(::stat(save.c_str(), &st), 0);
  const struct timespec dayBefore[2] = {{0, UTIME_OMIT},
                                        {st.st_mtim.tv_sec - 86'400, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, save.c_str(), dayBefore, 0), 0);

  // The rollback rewrites the journal's times first, then puts half of the old save back.
  const int died = testing::runInChild([&] {
    dieHalfWayThroughTheSecondWrite(save, old, cashOffset(2));
    readSave(save, *image);
    return 0;
  });
  ASSERT_EQ(died, 42);
  ASSERT_NE(readBytes(save), old);

  readSave(save, *image);
  EXPECT_EQ(readBytes(save), old);
  EXPECT_FALSE(fs::exists(journal));
}

// A journal an older build left has no times of its writes: it is still proved by the bytes
// alone, as that build proved it, so that a save it left torn is put back after an upgrade.
TEST_F(TornSaveTest, AJournalOfAnOlderBuildIsStillProvedByItsBytes) {
  // The older layout: the same 40-byte header under magic ...02, the images right after it,
  // without the 40 bytes of times between them.
  std::vector<std::uint8_t> bytes = readBytes(journal);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QVJRNL03");
  bytes[7] = '2';
  bytes.erase(bytes.begin() + 40, bytes.begin() + 80);
  writeBytes(journal, bytes);
  stampFromNow(save, 60);

  readSave(save, *image);
  EXPECT_EQ(readBytes(save), old);
  EXPECT_FALSE(fs::exists(journal));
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
