// SPDX-License-Identifier: MIT
// The POSIX file handle as a save meets it: names of any case, links planted by others,
// interrupted calls, saves that may not be written.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "fileio/name_lookup.h"
#include "fileio/whole_file.h"
#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

TEST_F(SaveFileTest, SaveOfAnyCaseIsFoundAndWrittenBack) {
  writeBytes(dir / "SAVE3.GAM", makeSave(1));
  const fs::path path = *savePath(3, dir.path());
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

// The walk of a path as the system would resolve it, a link at a time: a chain of links,
// relative and absolute, ".." after a link, a link to a folder on the way; a link another user
// planted is refused wherever it stands, and anything but a regular file at the end too.
TEST_F(SaveFileTest, APathIsWalkedLinkByLinkAndAPlantedLinkIsRefusedAnywhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  fs::create_directories(dir / "real" / "sub");
  writeBytes(dir / "real" / "names.txt", {'o', 'k'});
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0775);
  const auto planted = [&](const fs::path& link) {
    ::lchown(link.c_str(), testing::kOtherUser, testing::kOtherUser);
  };
  fs::create_symlink("../real", dir / "shared" / "folder");  // the folder owner's own
  fs::create_symlink(dir / "real" / "names.txt", dir / "shared" / "absolute");
  fs::create_symlink("absolute", dir / "shared" / "chain");
  fs::create_symlink("sub/../names.txt", dir / "real" / "dotdot");
  fs::create_symlink("../real", dir / "shared" / "their-folder");
  planted(dir / "shared" / "their-folder");
  fs::create_symlink("names.txt", dir / "real" / "their-name");
  planted(dir / "real" / "their-name");
  fs::create_symlink("../shared/their-folder/names.txt", dir / "real" / "leads-to-theirs");
  ASSERT_EQ(::mkfifo((dir / "real" / "fifo").c_str(), 0644), 0);
  const struct {
    const char* path;
    int code;
  } cases[] = {
      {"shared/folder/names.txt", 0},
      {"shared/chain", 0},
      {"shared/folder/dotdot", 0},
      {"real/sub/../names.txt", 0},
      {"shared/their-folder/names.txt", 5},
      {"real/leads-to-theirs", 5},
      {"real/their-name", 0},  // a folder only its owner may write: any link there is followed
      {"shared/folder/fifo", 5},
      {"shared/folder/sub", 5},
      {"shared/folder/missing", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string read;
    EXPECT_EQ(ioErrorCodeOf([&] { read = fileio::readWholeFile(dir / c.path); }), c.code);
    if (c.code == 0) {
      EXPECT_EQ(read, "ok");
    }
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

TEST_F(SaveFileTest, SaveThatMayNotBeWrittenFailsAtTheReadWithAccessDenied) {
  const auto bytes = makeSave(1);
  writeBytes(dir / "save1.gam", bytes);
  ::chmod((dir / "save1.gam").c_str(), 0444);
  EXPECT_EQ(unprivilegedReadCode(), 5);
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

}  // namespace
}  // namespace quorvane::save
