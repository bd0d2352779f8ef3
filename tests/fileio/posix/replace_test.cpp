// SPDX-License-Identifier: MIT
// Replacing a save on POSIX: through a new file that keeps the save's owner, mode, attributes
// and links, or in place where it could not, and every failing call of the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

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

// A disk without Unix modes (FAT, exFAT, NTFS through FUSE) refuses a mode change (EPERM) or
// does not implement it (ENOSYS, EOPNOTSUPP): no failure where the mode already is the one
// asked for, or where the disk keeps none; a refused change that matters still stops the patch.
TEST_F(SaveFileTest, AModeChangeTheDiskRefusesOrLacksFailsOnlyWhereItMatters) {
  const struct {
    const char* name;
    int injected;
    mode_t mode;
    int code;
  } cases[] = {
      {"refused, the mode already right", EPERM, 0600, 0},
      {"not implemented", ENOSYS, 0644, 0},
      {"not supported", EOPNOTSUPP, 0644, 0},
      {"refused, the mode would change", EPERM, 0644, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto old = makeSave(2);
    writeBytes(dir / "save1.gam", old);
    ::chmod((dir / "save1.gam").c_str(), c.mode);
    SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
    image->fill(0xAB);
    fault::setHook([&](FileStep step) { return step == FileStep::SetMode ? c.injected : 0; });
    EXPECT_EQ(ioErrorCodeOf([&] { save.write(*image); }), c.code);
    fault::setHook(nullptr);
    EXPECT_EQ(readBytes(dir / "save1.gam"),
              c.code == 0 ? std::vector<std::uint8_t>(kSaveImageSize, 0xAB) : old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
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

// A save with a sparse tail (a hole, then a byte of data) keeps its holes through a patch: the
// new file takes no more room on disk than the old one did.
TEST_F(SaveFileTest, TheHolesOfASparseTailStayHoles) {
  constexpr off_t kLast = 16 << 20;
  writeBytes(dir / "save1.gam", makeSave(1));
  {
    const int fd = ::open((dir / "save1.gam").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "T", 1, kLast), 1);
    ::close(fd);
  }
  struct stat before {};
  ::stat((dir / "save1.gam").c_str(), &before);
  if (before.st_blocks * 512 > kLast / 2) GTEST_SKIP() << "this file system keeps no holes";
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  (*image)[10] = 0xEE;
  save.write(*image);
  struct stat after {};
  ::stat((dir / "save1.gam").c_str(), &after);
  EXPECT_EQ(after.st_size, kLast + 1);
  EXPECT_LE(after.st_blocks, before.st_blocks + 8);
  const auto bytes = readBytes(dir / "save1.gam");
  EXPECT_EQ(bytes[10], 0xEE);
  EXPECT_EQ(bytes.back(), 'T');
  EXPECT_EQ(
      std::count(bytes.begin() + static_cast<std::ptrdiff_t>(kSaveImageSize), bytes.end() - 1, 0),
      kLast - static_cast<off_t>(kSaveImageSize));
}

}  // namespace
}  // namespace quorvane::save
