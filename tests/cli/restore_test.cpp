// SPDX-License-Identifier: MIT
// patch --backup and restore, through the real quorvane-cli: the backup holds the save as it
// was, keeps its owner and mode, is replaced whole by the next one, and stops the patch when it
// cannot be written; restore puts it back and keeps it, and refuses what is no backup.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "cli/cli_fixture.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::folderEntries;
using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

using RestoreTest = CliTest;

struct stat statusOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// Two patches with --backup and two restores: each backup is the save as that patch found it,
// replacing the one before, and restore gives back exactly those bytes while the backup stays.
TEST_F(RestoreTest, BackupThenRestoreGivesBackTheOldBytes) {
  const Bytes original = makeSave(3, 2);
  writeBytes(game / "save4.gam", original);
  ::chmod((game / "save4.gam").c_str(), 0640);
  ASSERT_EQ(cli({"patch", "--slot", "4", "--preset", "advanced", "--backup"}).exitStatus, 0);
  const Bytes once = readBytes(game / "save4.gam");
  ASSERT_NE(once, original);
  EXPECT_EQ(readBytes(game / "save4.gam.bak"), original);
  EXPECT_EQ(statusOf(game / "save4.gam.bak").st_mode & 07777, 0640u);

  ASSERT_EQ(cli({"patch", "--slot", "4", "--cash", "3", "--backup"}).exitStatus, 0);
  EXPECT_EQ(readBytes(game / "save4.gam.bak"), once);

  for (int round = 0; round < 2; ++round) {
    const ProcessResult r = cli({"restore", "--slot", "4"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(game / "save4.gam"), once);
    EXPECT_EQ(readBytes(game / "save4.gam.bak"), once);
  }
  EXPECT_EQ(statusOf(game / "save4.gam").st_mode & 07777, 0640u);
  EXPECT_EQ(folderEntries(game.path()),
            (std::vector<std::string>{"save4.gam", "save4.gam.bak", "tool"}));
}

// Root patching a player's save gives the backup that player's owner, group and mode, so that
// the player can restore it.
TEST_F(RestoreTest, TheBackupKeepsTheSavesOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  writeBytes(game / "save1.gam", makeSave(2, 2));
  ASSERT_EQ(::chown((game / "save1.gam").c_str(), testing::kOtherUser, testing::kOtherUser), 0);
  ::chmod((game / "save1.gam").c_str(), 0620);
  ASSERT_EQ(cli({"patch", "--slot", "1", "--cash", "1", "--backup"}).exitStatus, 0);
  const struct stat backup = statusOf(game / "save1.gam.bak");
  EXPECT_EQ(backup.st_uid, testing::kOtherUser);
  EXPECT_EQ(backup.st_gid, testing::kOtherUser);
  EXPECT_EQ(backup.st_mode & 07777, 0620u);
}

// A backup that cannot be written (a folder that takes no new file) stops the patch before the
// save is touched; without --backup the same patch goes through, in place.
TEST_F(RestoreTest, AFailedBackupLeavesTheSaveUntouched) {
  const Bytes original = makeSave(2, 2);
  writeBytes(game / "save1.gam", original);
  ::chmod((game / "save1.gam").c_str(), 0666);
  ::chmod(game.path().c_str(), 0555);
  const int outcome = testing::runUnprivileged([&] {
    const ProcessResult failed =
        cliAsOtherUser({"patch", "--slot", "1", "--cash", "9", "--backup"});
    if (failed.exitStatus != 1 ||
        failed.err != "quorvane-cli: ../save1.gam.bak: File access denied.\n") {
      return 1;
    }
    if (readBytes(game / "save1.gam") != original) return 2;
    return cliAsOtherUser({"patch", "--slot", "1", "--cash", "9"}).exitStatus == 0 ? 0 : 3;
  });
  ::chmod(game.path().c_str(), 0755);
  EXPECT_EQ(outcome, 0);
  EXPECT_NE(readBytes(game / "save1.gam"), original);
  EXPECT_FALSE(fs::exists(game / "save1.gam.bak"));
}

// A backup that is missing, no regular file, shorter or longer than a save (10 GB of zeros in
// a sparse file) or naming more players than a save holds is refused, naming it, and the save
// stays as it is; so is a slot whose save is missing, and one made again from such a backup.
TEST_F(RestoreTest, WhatIsNoBackupIsRefusedAndChangesNothing) {
  const Bytes save = makeSave(2, 2);
  for (const char* name : {"save1.gam", "save2.gam", "save3.gam", "save4.gam", "save5.gam"}) {
    writeBytes(game / name, save);
  }
  writeBytes(game / "save2.gam.bak", Bytes(save::kSaveImageSize - 1, 7));
  fs::create_directory(game / "save3.gam.bak");
  for (const char* name : {"save4.gam.bak", "save6.gam.bak"}) {  // save6.gam is gone
    writeBytes(game / name, Bytes{});
    fs::resize_file(game / name, 10'000'000'000);
  }
  Bytes crowded = save;
  crowded[save::kPlayerCountOffset] = 200;
  writeBytes(game / "save5.gam.bak", crowded);
  const std::string longer =
      ": this backup is 10000000000 bytes long, not the 208000 of a save; the save is left as it "
      "is.\n";
  const struct {
    const char* slot;
    std::string err;
  } cases[] = {
      {"1", "quorvane-cli: ../save1.gam.bak: File not found.\n"},
      {"2", "quorvane-cli: ../save2.gam.bak: Read beyond end of file.\n"},
      {"3", "quorvane-cli: ../save3.gam.bak: File access denied.\n"},
      {"4", "quorvane-cli: ../save4.gam.bak" + longer},
      {"5",
       "quorvane-cli: ../save5.gam.bak: this backup names 200 players, more than the 27 a save "
       "holds; the save is left as it is.\n"},
      {"6", "quorvane-cli: ../save6.gam.bak" + longer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const ProcessResult r = cli({"restore", "--slot", c.slot});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
  }
  for (const char* name : {"save1.gam", "save2.gam", "save3.gam", "save4.gam", "save5.gam"}) {
    EXPECT_EQ(readBytes(game / name), save) << name;
  }
  EXPECT_FALSE(fs::exists(game / "save6.gam"));
}

// A save of an old game in upper case gets its backup under its own name, and restore finds it.
TEST_F(RestoreTest, ASaveInUpperCaseIsBackedUpAndRestoredUnderItsName) {
  const Bytes original = makeSave(1, 2);
  writeBytes(game / "SAVE7.GAM", original);
  ASSERT_EQ(cli({"patch", "--slot", "7", "--preset", "average", "--backup"}).exitStatus, 0);
  EXPECT_EQ(readBytes(game / "SAVE7.GAM.bak"), original);
  ASSERT_EQ(cli({"restore", "--slot", "7"}).exitStatus, 0);
  EXPECT_EQ(readBytes(game / "SAVE7.GAM"), original);
  EXPECT_EQ(folderEntries(game.path()),
            (std::vector<std::string>{"SAVE7.GAM", "SAVE7.GAM.bak", "tool"}));
}

// A save that is gone is made again from its backup, with the backup's owner and mode.
TEST_F(RestoreTest, RestoreBringsBackASaveThatIsGone) {
  const Bytes original = makeSave(2, 2);
  writeBytes(game / "save5.gam", original);
  ::chmod((game / "save5.gam").c_str(), 0640);
  ASSERT_EQ(cli({"patch", "--slot", "5", "--cash", "7", "--backup"}).exitStatus, 0);
  fs::remove(game / "save5.gam");
  const ProcessResult r = cli({"restore", "--slot", "5"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(readBytes(game / "save5.gam"), original);
  EXPECT_EQ(statusOf(game / "save5.gam").st_mode & 07777, 0640u);
  EXPECT_EQ(folderEntries(game.path()),
            (std::vector<std::string>{"save5.gam", "save5.gam.bak", "tool"}));
}

// A backup that someone who may not write the save could have put there is refused before the
// save is touched, naming the backup and why: in a group's set-group-ID folder and in a sticky
// folder everyone may write, a backup of another user, under the exact name or another case, a
// backup with a second name, and a link to a file only root may read. A group member's backup
// of a save the group may write is the group's own.
TEST_F(RestoreTest, ABackupFromSomeoneWhoMayNotWriteTheSaveIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const passwd* sync = ::getpwnam("sync");
  const group* nogroup = ::getgrnam("nogroup");
  if (!sync || !nogroup || sync->pw_gid != nogroup->gr_gid) {
    GTEST_SKIP() << "needs the users sync and nobody, in the group nogroup";
  }
  const uid_t member = sync->pw_uid;
  const gid_t group = nogroup->gr_gid;
  testing::TempDir secrets;
  ::chmod(secrets.path().c_str(), 0700);
  const Bytes secret = makeSave(1, 9);
  writeBytes(secrets / "root-only", secret);
  ::chmod((secrets / "root-only").c_str(), 0600);
  const Bytes save = makeSave(2, 2), planted = makeSave(3, 1);
  const std::string why = ", which restore does not trust; the save is left as it is.\n";
  const struct {
    const char* name;
    mode_t folderMode, saveMode;
    std::function<void(const fs::path&)> plant;
    std::string err;  // empty: restored
  } cases[] = {
      {"another user's backup, group folder", 02775, 0644,
       [&](const fs::path& bak) {
         writeBytes(bak, planted);
         ::chown(bak.c_str(), member, group);
       },
       "quorvane-cli: ../save1.gam.bak: this backup is a file of a user who may not write the "
       "save" +
           why},
      {"another user's backup in upper case", 03775, 0644,
       [&](const fs::path& bak) {
         const fs::path upper = bak.parent_path() / "SAVE1.GAM.BAK";
         writeBytes(upper, planted);
         ::chown(upper.c_str(), member, group);
       },
       "quorvane-cli: ../SAVE1.GAM.BAK: this backup is a file of a user who may not write the "
       "save" +
           why},
      {"another user's backup, sticky folder", 01777, 0644,
       [&](const fs::path& bak) {
         writeBytes(bak, planted);
         ::chown(bak.c_str(), testing::kOtherUser, testing::kOtherUser);
       },
       "quorvane-cli: ../save1.gam.bak: this backup is a file of a user who may not write the "
       "save" +
           why},
      {"a backup with a second name", 0755, 0644,
       [&](const fs::path& bak) {
         writeBytes(bak, planted);
         fs::create_hard_link(bak, bak.parent_path() / "other");
       },
       "quorvane-cli: ../save1.gam.bak: this backup is a file with more than one name" + why},
      {"a group member's link to root's file", 02775, 0644,
       [&](const fs::path& bak) {
         fs::create_symlink(secrets / "root-only", bak);
         ::lchown(bak.c_str(), member, group);
       },
       "quorvane-cli: ../save1.gam.bak: this backup is a symbolic link another user may have "
       "put there" +
           why},
      {"a group member's backup of a save the group may write", 02775, 0664,
       [&](const fs::path& bak) {
         writeBytes(bak, planted);
         ::chown(bak.c_str(), member, group);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir folder;
    fs::create_directory(folder / "tool");
    ::chown(folder.path().c_str(), 0, group);
    ::chmod(folder.path().c_str(), c.folderMode);
    writeBytes(folder / "save1.gam", save);
    ::chmod((folder / "save1.gam").c_str(), c.saveMode);
    ::chown((folder / "save1.gam").c_str(), 0, group);
    c.plant(folder / "save1.gam.bak");
    const ProcessResult r =
        testing::runProcess({QUORVANE_CLI, "restore", "--slot", "1"}, folder / "tool");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitStatus, c.err.empty() ? 0 : 1);
    EXPECT_EQ(readBytes(folder / "save1.gam"), c.err.empty() ? planted : save);
  }
}

}  // namespace
}  // namespace quorvane
