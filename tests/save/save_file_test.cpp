// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "fileio/file.h"
#include "fileio/io_error.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

using namespace quorvane::fileio;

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

// Reads the save as the patch command does and lets it go.
void readSave(const std::optional<fs::path>& path, SaveImage& image) {
  SaveFile::openAndRead(path, image).release();
}

// Reads the save, replaces its image with `image` and writes it back, as one patch.
SaveFile::Report patchSave(const fs::path& path, const SaveImage& image) {
  auto scratch = std::make_unique<SaveImage>();
  SaveFile save = SaveFile::openAndRead(path, *scratch);
  return save.write(image);
}

std::unique_ptr<SaveImage> imageOf(const std::vector<std::uint8_t>& bytes) {
  auto image = std::make_unique<SaveImage>();
  std::copy_n(bytes.begin(), image->size(), image->begin());
  return image;
}

std::vector<std::uint8_t> bytesOf(const SaveImage& image) {
  return {image.begin(), image.end()};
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
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  EXPECT_TRUE(save.write(*image).warnings.empty());
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
}

// Each refusal comes at once: a reader that blocked on a FIFO would be killed at the limit.
TEST_F(SaveFileTest, ReadFailuresGiveTheirCodeAtOnceAndChangeNothing) {
  const auto shortSave = std::vector<std::uint8_t>(kSaveImageSize - 1, 0x5A);
  writeBytes(dir / "short.gam", shortSave);
  writeBytes(dir / "empty.gam", {});
  writeBytes(dir / "readonly.gam", makeSave(1));
  ::chmod((dir / "readonly.gam").c_str(), 0444);
  fs::create_directory(dir / "folder.gam");
  ASSERT_EQ(::mkfifo((dir / "fifo.gam").c_str(), 0666), 0);
  fs::create_symlink("fifo.gam", dir / "link-to-fifo.gam");
  fs::create_symlink("/dev/zero", dir / "device.gam");
  const struct {
    const char* name;
    std::optional<fs::path> path;
    int code;
    bool alsoForShow;
  } cases[] = {
      {"no slot chosen", std::nullopt, 102, true},
      {"missing file", dir / "save2.gam", 2, true},
      {"missing folder", dir / "gone" / "save2.gam", 3, true},
      {"207,999 bytes", dir / "short.gam", 100, true},
      {"empty file", dir / "empty.gam", 100, true},
      {"a folder in place of the save", dir / "folder.gam", 5, true},
      {"a FIFO", dir / "fifo.gam", 5, true},
      {"a FIFO through a link", dir / "link-to-fifo.gam", 5, true},
      {"a device through a link", dir / "device.gam", 5, true},
      {"no write permission for anyone, whoever runs the tests", dir / "readonly.gam", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::runInChild([&] { return ioErrorCodeOf([&] { readSave(c.path, *image); }); }),
              c.code);
    if (c.alsoForShow) {
      EXPECT_EQ(testing::runInChild(
                    [&] { return ioErrorCodeOf([&] { readSaveReadOnly(c.path, *image); }); }),
                c.code);
    }
  }
  EXPECT_EQ(readBytes(dir / "short.gam"), shortSave);
  EXPECT_TRUE(readBytes(dir / "empty.gam").empty());
  EXPECT_EQ(readBytes(dir / "readonly.gam"), makeSave(1));
  EXPECT_EQ(folderEntries(dir.path()),
            (std::vector<std::string>{"device.gam", "empty.gam", "fifo.gam", "folder.gam",
                                      "link-to-fifo.gam", "readonly.gam", "short.gam"}));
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
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  (*image)[0] ^= 0xFF;
  save.write(*image);
  bytes[0] ^= 0xFF;
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

TEST_F(SaveFileTest, WriteKeepsPermissionsAndPatchesTheTargetOfALink) {
  writeBytes(dir / "real.gam", makeSave(1));
  ::chmod((dir / "real.gam").c_str(), 0640);
  fs::create_symlink("real.gam", dir / "save1.gam");
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  (*image)[10] = 0xEE;
  save.write(*image);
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
  SaveFile save = SaveFile::openAndRead(path, *image);
  (*image)[0] = 0x42;
  save.write(*image);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"SAVE3.GAM"});
  EXPECT_EQ(readBytes(dir / "SAVE3.GAM")[0], 0x42);
  // An exact name wins over another case.
  writeBytes(dir / "save3.gam", makeSave(1));
  EXPECT_EQ(resolveNameIgnoringCase(dir / "save3.gam"), dir / "save3.gam");
  EXPECT_EQ(resolveNameIgnoringCase(dir / "save4.gam"), dir / "save4.gam");
}

TEST_F(SaveFileTest, FolderThatTakesNoNewFileGetsTheImageInPlace) {
  const auto bytes = makeSave(1);
  fs::create_directory(dir / "game");
  writeBytes(dir / "game" / "save1.gam", bytes);
  ::chmod((dir / "game" / "save1.gam").c_str(), 0666);
  ::chmod((dir / "game").c_str(), 0555);
  const int code = testing::runUnprivileged([&] {
    auto image = std::make_unique<SaveImage>();
    return ioErrorCodeOf([&] {
      SaveFile save = SaveFile::openAndRead(dir / "game" / "save1.gam", *image);
      (*image)[5] = 0x99;
      save.write(*image);
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(dir / "game" / "save1.gam")[5], 0x99);
  EXPECT_EQ(folderEntries(dir / "game"), std::vector<std::string>{"save1.gam"});
}

TEST_F(SaveFileTest, OwnerGroupModeAttributesAndLinksAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  struct Identity {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool operator==(const Identity&) const = default;
  };
  auto identity = [](const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    Identity id{st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, {}};
    char names[4096];
    const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
      char value[4096];
      const ssize_t n = ::getxattr(path.c_str(), names + at, value, sizeof value);
      id.attributes.emplace_back(
          names + at, std::string(value, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
    }
    std::sort(id.attributes.begin(), id.attributes.end());
    return id;
  };
  // An access control list that lets the other user read and write: its binary form as the
  // kernel keeps it (version 2; owner rw, that user rw, group r, mask rw, others none).
  auto aclLettingOtherUserWrite = [] {
    const std::uint32_t entries[][2] = {{0x0001u | (6u << 16), 0xFFFFFFFFu},
                                        {0x0002u | (6u << 16), testing::kOtherUser},
                                        {0x0004u | (4u << 16), 0xFFFFFFFFu},
                                        {0x0010u | (6u << 16), 0xFFFFFFFFu},
                                        {0x0020u | (0u << 16), 0xFFFFFFFFu}};
    std::string value(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(value.data(), &version, 4);
    for (const auto& entry : entries) value.append(reinterpret_cast<const char*>(entry), 8);
    return value;
  };
  auto otherUserMayWrite = [&](const fs::path& path) {
    return testing::runUnprivileged([&] {
      const int fd = ::open(path.c_str(), O_RDWR);
      if (fd < 0) return 1;
      ::close(fd);
      return 0;
    });
  };

  enum class Patcher { Us, OtherUser, NoneHere };
  const struct {
    const char* name;
    // Prepares save1.gam in `game` and says who patches it.
    std::function<Patcher(const fs::path& game)> setUp;
  } cases[] = {
      {"a group member patches another user's 0660 save",
       [](const fs::path& game) {
         ::chown(game.c_str(), 0, testing::kOtherUser);
         ::chmod(game.c_str(), 0770);
         ::chown((game / "save1.gam").c_str(), 4242, testing::kOtherUser);
         ::chmod((game / "save1.gam").c_str(), 0660);
         return Patcher::OtherUser;  // a member of the save's group
       }},
      {"root patches a save with an access control list and an attribute",
       [&](const fs::path& game) {
         const fs::path save = game / "save1.gam";
         const std::string acl = aclLettingOtherUserWrite();
         if (::setxattr(save.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
             ::setxattr(save.c_str(), "user.quorvane-test", "kept", 4, 0) != 0) {
           EXPECT_EQ(errno, ENOTSUP);
           return Patcher::NoneHere;
         }
         return Patcher::Us;
       }},
      {"a save with a second name",
       [](const fs::path& game) {
         fs::create_hard_link(game / "save1.gam", game / "backup.gam");
         return Patcher::Us;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir game;
    writeBytes(game / "save1.gam", makeSave(1));
    const Patcher patcher = c.setUp(game.path());
    if (patcher == Patcher::NoneHere) {
      std::printf("not run here: %s (the file system keeps no such attributes)\n", c.name);
      continue;
    }
    const Identity before = identity(game / "save1.gam");
    const std::vector<std::string> entries = folderEntries(game.path());
    auto patched = imageOf(makeSave(2));
    auto patch = [&] { return ioErrorCodeOf([&] { patchSave(game / "save1.gam", *patched); }); };
    EXPECT_EQ(patcher == Patcher::OtherUser ? testing::runUnprivileged(patch) : patch(), 0);
    EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(2));
    EXPECT_EQ(identity(game / "save1.gam"), before);
    EXPECT_EQ(folderEntries(game.path()), entries);
    if (fs::exists(game / "backup.gam")) {
      EXPECT_EQ(readBytes(game / "backup.gam"), makeSave(2));
    }
    if (!before.attributes.empty()) {
      EXPECT_EQ(otherUserMayWrite(game / "save1.gam"), 0);
    }
  }
}

TEST_F(SaveFileTest, LinkPlantedInAFolderEveryoneMayWriteIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  writeBytes(dir / "mine.gam", makeSave(1));
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  fs::create_symlink(dir / "mine.gam", dir / "shared" / "save1.gam");
  fs::create_symlink(dir / "mine.gam", dir / "shared" / "save2.gam");
  ::lchown((dir / "shared" / "save1.gam").c_str(), testing::kOtherUser, testing::kOtherUser);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "shared" / "save1.gam", *image); }), 5);
  EXPECT_EQ(ioErrorCodeOf([&] { readSaveReadOnly(dir / "shared" / "save1.gam", *image); }), 5);
  EXPECT_EQ(readBytes(dir / "mine.gam"), makeSave(1));
  // The folder owner's own link is followed, and so is any link once the folder is not shared.
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "shared" / "save2.gam", *image); }), 0);
  ::chmod((dir / "shared").c_str(), 0755);
  EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "shared" / "save1.gam", *image); }), 0);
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
    SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
    image->fill(0xAB);
    fault::setHook([&](FileStep step) { return step == c.step ? c.injected : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { save.write(*image); }), c.code);
    fault::setHook(nullptr);
    EXPECT_EQ(readBytes(dir / "save1.gam"), old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
  }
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

TEST_F(SaveFileTest, InterruptedCallsAreRetried) {
  writeBytes(dir / "save1.gam", makeSave(1));
  for (FileStep step : {FileStep::Open, FileStep::Lock, FileStep::Read, FileStep::Write}) {
    int interrupts = 2;
    fault::setHook([&](FileStep s) {
      if (s != step || interrupts == 0) return 0;
      --interrupts;
      return EINTR;
    });
    SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
    (*image)[1] = 0x11;
    save.write(*image);
    EXPECT_EQ(interrupts, 0) << "the hook was never reached";
    EXPECT_EQ(readBytes(dir / "save1.gam")[1], 0x11);
  }
}

TEST_F(SaveFileTest, FailedFolderFlushAfterTheRenameIsAWarningWithTheNewSaveWhole) {
  writeBytes(dir / "save1.gam", makeSave(1));
  image->fill(0xAB);
  for (FileStep step : {FileStep::OpenFolder, FileStep::SyncFolder}) {
    SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
    image->fill(0xAB);
    fault::setHook([&](FileStep s) { return s == step ? EIO : 0; });
    const SaveFile::Report report = save.write(*image);
    fault::setHook(nullptr);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("could not be flushed"), std::string::npos);
    EXPECT_EQ(readBytes(dir / "save1.gam"), std::vector<std::uint8_t>(kSaveImageSize, 0xAB));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
  }
}

TEST_F(SaveFileTest, ReadStepFailuresReleaseTheFile) {
  writeBytes(dir / "save1.gam", makeSave(1));
  for (FileStep step : {FileStep::Open, FileStep::Stat, FileStep::Lock, FileStep::Read}) {
    fault::setHook([&](FileStep s) { return s == step ? EIO : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 1117);
    fault::setHook(nullptr);
    // Not left locked: the next read goes through.
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 0);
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
