#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "save/io_error.h"
#include "save/os_file.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

using quorvane::testing::folderEntries;
using quorvane::testing::makeSave;
using quorvane::testing::readBytes;
using quorvane::testing::TempDir;
using quorvane::testing::writeBytes;

// Runs `step` and returns the I/O error code it raised, or 0 when it raised none.
template <typename Step>
int ioErrorCodeOf(Step&& step) {
  try {
    step();
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

class SaveFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fault::setHook(nullptr); }
  // The code a read of save1.gam gives a user who owns neither the save nor the folder.
  int unprivilegedReadCode() {
    return testing::runUnprivileged([&] {
      auto image = std::make_unique<SaveImage>();
      return ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); });
    });
  }
  std::unique_ptr<SaveImage> image = std::make_unique<SaveImage>();
  TempDir dir;
};

TEST(SaveLayout, OffsetsAndLittleEndianCash) {
  EXPECT_EQ(cashOffset(3), 116'626u);
  EXPECT_EQ(fieldStatusOffset(2, 5), 113'023u);
  EXPECT_EQ(techStatusOffset(27, 203), 207'130u);
  EXPECT_EQ(kPlayerCountOffset, 0x1AA0Cu);

  auto image = std::make_unique<SaveImage>();
  const std::pair<std::uint16_t, std::pair<int, int>> cases[] = {
      {100, {0x64, 0x00}}, {64000, {0x00, 0xFA}}, {0, {0x00, 0x00}}, {65535, {0xFF, 0xFF}}};
  for (const auto& [value, bytes] : cases) {
    setCash(*image, 3, value);
    EXPECT_EQ((*image)[116'626], bytes.first) << value;
    EXPECT_EQ((*image)[116'627], bytes.second) << value;
  }
}

TEST(SaveSlots, ItemIndexNamesSaveFileInTheGameFolder) {
  for (int index = 0; index < 10; ++index) {
    EXPECT_EQ(slotPath(index, ".."),
              fs::path("..") / ("save" + std::to_string(index + 1) + ".gam"));
  }
  EXPECT_EQ(slotPath(9, "..")->filename(), "save10.gam");  // "Auto Save"
  EXPECT_FALSE(slotPath(-1, ".."));
  EXPECT_FALSE(slotPath(10, ".."));
}

TEST_F(SaveFileTest, ReadFillsTheImageAndWriteBringsItBackByteForByte) {
  const auto bytes = makeSave(3);
  writeBytes(dir / "save1.gam", bytes);
  readSave(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  writeSave(dir / "save1.gam", *image);
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
}

TEST_F(SaveFileTest, ReadFailuresGiveTheirCodeAndChangeNothing) {
  const auto shortSave = std::vector<std::uint8_t>(kSaveImageSize - 1, 0x5A);
  writeBytes(dir / "short.gam", shortSave);
  writeBytes(dir / "empty.gam", {});
  fs::create_directory(dir / "folder.gam");
  const struct {
    const char* name;
    std::optional<fs::path> path;
    int code;
  } cases[] = {
      {"no slot chosen", std::nullopt, 102},
      {"missing file", dir / "save2.gam", 2},
      {"missing folder", dir / "gone" / "save2.gam", 3},
      {"207,999 bytes", dir / "short.gam", 100},
      {"empty file", dir / "empty.gam", 100},
      {"a folder in place of the save", dir / "folder.gam", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(c.path, *image); }), c.code) << c.name;
  }
  EXPECT_EQ(readBytes(dir / "short.gam"), shortSave);
  EXPECT_TRUE(readBytes(dir / "empty.gam").empty());
  EXPECT_EQ(folderEntries(dir.path()),
            (std::vector<std::string>{"empty.gam", "folder.gam", "short.gam"}));
}

TEST_F(SaveFileTest, SaveThatMayNotBeWrittenFailsAtTheReadWithAccessDenied) {
  const auto bytes = makeSave(1);
  writeBytes(dir / "save1.gam", bytes);
  ::chmod((dir / "save1.gam").c_str(), 0444);
  EXPECT_EQ(unprivilegedReadCode(), 5);
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

TEST_F(SaveFileTest, AnotherUsersSaveThatWeMayOnlyReadIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  const auto bytes = makeSave(1);
  writeBytes(dir / "save1.gam", bytes);
  ::chmod((dir / "save1.gam").c_str(), 0644);  // root's, readable by all
  EXPECT_EQ(unprivilegedReadCode(), 5);
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

TEST_F(SaveFileTest, SaveOnAReadOnlyFileSystemIsRefusedAtTheRead) {
  // In a mount namespace of its own, so that nothing stays mounted whatever happens.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") != 0) {
      ::_exit(200);  // not allowed here
    }
    const auto bytes = makeSave(1);
    writeBytes(dir / "save1.gam", bytes);
    if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      ::_exit(201);
    auto image = std::make_unique<SaveImage>();
    const int result = ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); });
    ::_exit(readBytes(dir / "save1.gam") == bytes ? result : 202);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 200) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(SaveFileTest, SaveLockedByAnotherProgramGivesSharingViolation) {
  writeBytes(dir / "save1.gam", makeSave(1));
  const int other = ::open((dir / "save1.gam").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 32);
  EXPECT_STREQ(EInOutError(32).what(), "I/O error 32");
  ::close(other);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 0);
}

TEST_F(SaveFileTest, LongerSaveIsAcceptedAndKeepsItsTail) {
  auto bytes = makeSave(2);
  for (int i = 0; i < 70'000; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 251));
  writeBytes(dir / "save1.gam", bytes);
  readSave(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  (*image)[0] ^= 0xFF;
  writeSave(dir / "save1.gam", *image);
  bytes[0] ^= 0xFF;
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

TEST_F(SaveFileTest, WriteKeepsPermissionsAndPatchesTheTargetOfALink) {
  writeBytes(dir / "real.gam", makeSave(1));
  ::chmod((dir / "real.gam").c_str(), 0640);
  fs::create_symlink("real.gam", dir / "save1.gam");
  readSave(dir / "save1.gam", *image);
  (*image)[10] = 0xEE;
  writeSave(dir / "save1.gam", *image);
  EXPECT_TRUE(fs::is_symlink(dir / "save1.gam"));
  EXPECT_EQ(readBytes(dir / "real.gam")[10], 0xEE);
  struct stat st {};
  ::stat((dir / "real.gam").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"real.gam", "save1.gam"}));
}

TEST_F(SaveFileTest, SaveOfAnyCaseIsFoundAndWrittenBack) {
  writeBytes(dir / "SAVE3.GAM", makeSave(1));
  const fs::path path = resolveNameIgnoringCase(*slotPath(2, dir.path()));
  EXPECT_EQ(path, dir / "SAVE3.GAM");
  readSave(path, *image);
  (*image)[0] = 0x42;
  writeSave(path, *image);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"SAVE3.GAM"});
  EXPECT_EQ(readBytes(dir / "SAVE3.GAM")[0], 0x42);
  // An exact name wins over another case.
  writeBytes(dir / "save3.gam", makeSave(1));
  EXPECT_EQ(resolveNameIgnoringCase(dir / "save3.gam"), dir / "save3.gam");
  EXPECT_EQ(resolveNameIgnoringCase(dir / "save4.gam"), dir / "save4.gam");
}

TEST_F(SaveFileTest, FolderThatTakesNoNewFileGetsTheImageInPlace) {
  const auto bytes = makeSave(1);
  writeBytes(dir / "save1.gam", bytes);
  fs::create_directory(dir / "game");
  writeBytes(dir / "game" / "save1.gam", bytes);
  ::chmod((dir / "game" / "save1.gam").c_str(), 0666);
  ::chmod((dir / "game").c_str(), 0555);
  const int code = testing::runUnprivileged([&] {
    auto image = std::make_unique<SaveImage>();
    return ioErrorCodeOf([&] {
      readSave(dir / "game" / "save1.gam", *image);
      (*image)[5] = 0x99;
      writeSave(dir / "game" / "save1.gam", *image);
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(dir / "game" / "save1.gam")[5], 0x99);
  EXPECT_EQ(folderEntries(dir / "game"), std::vector<std::string>{"save1.gam"});
}

// Every OS call of the write made to fail in turn: the old save stays as it was and no
// temporary file is left beside it.
TEST_F(SaveFileTest, EveryFailingStepBeforeTheRenameLeavesTheOldSave) {
  auto old = makeSave(2);
  old.resize(kSaveImageSize + 5000, 0x77);  // a tail, so that its copy is a step too
  const struct {
    const char* name;
    FileStep step;
    int injected;
    int code;
  } cases[] = {
      {"open the save", FileStep::Open, EACCES, 5},
      {"lock the save", FileStep::Lock, EWOULDBLOCK, 32},
      {"stat the save", FileStep::Stat, EIO, 1117},
      {"create the new file: disk full", FileStep::CreateTemp, ENOSPC, 112},
      {"create the new file: too many files", FileStep::CreateTemp, EMFILE, 4},
      {"write: disk full", FileStep::Write, ENOSPC, 112},
      {"write: I/O error", FileStep::Write, EIO, 1117},
      {"write: short", FileStep::Write, fault::kShortTransfer, 101},
      {"read the tail", FileStep::Read, EIO, 1117},
      {"set the permissions", FileStep::SetMode, EPERM, 5},
      {"flush to disk", FileStep::Sync, EIO, 1117},
      {"close", FileStep::Close, EIO, 1117},
      {"rename", FileStep::Rename, EXDEV, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / "save1.gam", old);
    readSave(dir / "save1.gam", *image);
    image->fill(0xAB);
    fault::setHook([&](FileStep step) { return step == c.step ? c.injected : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { writeSave(dir / "save1.gam", *image); }), c.code);
    fault::setHook(nullptr);
    EXPECT_EQ(readBytes(dir / "save1.gam"), old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
  }
}

TEST_F(SaveFileTest, InterruptedCallsAreRetried) {
  writeBytes(dir / "save1.gam", makeSave(1));
  for (FileStep step : {FileStep::Open, FileStep::Lock, FileStep::Read, FileStep::Write}) {
    int interrupts = 2;
    fault::setHook([&](FileStep s) {
      if (s != step || interrupts == 0) return 0;
      --interrupts;
      return EINTR;
    });
    readSave(dir / "save1.gam", *image);
    (*image)[1] = 0x11;
    writeSave(dir / "save1.gam", *image);
    EXPECT_EQ(interrupts, 0) << "the hook was never reached";
    EXPECT_EQ(readBytes(dir / "save1.gam")[1], 0x11);
  }
}

TEST_F(SaveFileTest, FailedFolderFlushAfterTheRenameIsReportedWithTheNewSaveWhole) {
  writeBytes(dir / "save1.gam", makeSave(1));
  readSave(dir / "save1.gam", *image);
  image->fill(0xAB);
  for (FileStep step : {FileStep::OpenFolder, FileStep::SyncFolder}) {
    fault::setHook([&](FileStep s) { return s == step ? EIO : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { writeSave(dir / "save1.gam", *image); }), 1117);
    fault::setHook(nullptr);
    EXPECT_EQ(readBytes(dir / "save1.gam"), std::vector<std::uint8_t>(kSaveImageSize, 0xAB));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
  }
}

TEST_F(SaveFileTest, ReadStepFailuresReleaseTheFile) {
  writeBytes(dir / "save1.gam", makeSave(1));
  for (FileStep step : {FileStep::Lock, FileStep::Read, FileStep::Close}) {
    fault::setHook([&](FileStep s) { return s == step ? EIO : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 1117);
    fault::setHook(nullptr);
    // Not left locked: the next read goes through.
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 0);
  }
}

// Another write that ends between our open of the save and our lock puts a new file in its
// place; the lock we then get is that of the old file, which guards nothing any more.
TEST_F(SaveFileTest, WriteThatLostItsFileToAnotherWriteLocksTheNewFile) {
  for (const bool thirdWriterHoldsNewSave : {false, true}) {
    SCOPED_TRACE(thirdWriterHoldsNewSave ? "a third write holds the new save" : "nobody holds it");
    writeBytes(dir / "save1.gam", makeSave(1));
    const fs::path othersTemp = dir / ".save1.gam.quorvane-third";
    int third = -1;
    bool otherWriteDone = false;
    fault::setHook([&](FileStep step) {
      if (step != FileStep::Lock || otherWriteDone) return 0;
      otherWriteDone = true;
      auto other = std::make_unique<SaveImage>();
      std::copy_n(makeSave(2).begin(), other->size(), other->begin());
      writeSave(dir / "save1.gam", *other);
      if (thirdWriterHoldsNewSave) {
        third = ::open((dir / "save1.gam").c_str(), O_RDONLY);
        ::flock(third, LOCK_EX);
        writeBytes(othersTemp, {1, 2, 3});
      }
      return 0;
    });
    std::copy_n(makeSave(3).begin(), image->size(), image->begin());
    const int code = ioErrorCodeOf([&] { writeSave(dir / "save1.gam", *image); });
    fault::setHook(nullptr);
    if (thirdWriterHoldsNewSave) {
      EXPECT_EQ(code, 32);
      EXPECT_EQ(readBytes(dir / "save1.gam"), makeSave(2));
      EXPECT_TRUE(fs::exists(othersTemp)) << "the running write's new file was removed";
      ::close(third);
      fs::remove(othersTemp);
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(readBytes(dir / "save1.gam"), makeSave(3));
    }
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
  }
}

TEST_F(SaveFileTest, SaveThatVanishedBeforeTheWriteIsCreatedAnew) {
  writeBytes(dir / "save1.gam", makeSave(1));
  readSave(dir / "save1.gam", *image);
  fs::remove(dir / "save1.gam");
  writeSave(dir / "save1.gam", *image);
  EXPECT_EQ(readBytes(dir / "save1.gam"), makeSave(1));
}

}  // namespace
}  // namespace quorvane::save
