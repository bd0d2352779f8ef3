// SPDX-License-Identifier: MIT
// A member of a game folder's group swaps a symbolic link of his own with the backup or the save
// in a tight loop while root restores and the save's owner patches, as a real second user beside
// the real program. The link never wins: no file outside the game folder is read into the save
// or written in its place. Root only; Debian's users stand for the two players.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "cli/child_process.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::Ended;
using testing::makeSave;
using testing::readBytes;
using testing::reap;
using testing::spawnCli;
using testing::SpawnOptions;
using testing::TempDir;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

struct Player {
  uid_t uid;
  gid_t gid;
};

std::optional<Player> player(const char* name) {
  const passwd* entry = ::getpwnam(name);
  if (!entry) return std::nullopt;
  return Player{entry->pw_uid, entry->pw_gid};
}

// The other user's loop: swaps `link` with `name` in `folder` until the test ends it (or ends
// itself, whatever way).
class Swapper {
 public:
  Swapper(const fs::path& folder, const Player& as, const char* link, const char* name) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0) {
      _exit(126);
    }
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    if (dir < 0) _exit(127);
    for (;;) ::renameat2(dir, link, dir, name, RENAME_EXCHANGE);
  }
  ~Swapper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t pid_ = -1;
};

class LinkSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const auto owner = player("sync"), other = player("nobody");
    if (!owner || !other || owner->gid != other->gid) {
      GTEST_SKIP() << "needs Debian's users sync and nobody, who share a group";
    }
    owner_ = *owner;
    other_ = *other;
    ::chmod(top.path().c_str(), 0755);
    // A copy of the tool that every user can run.
    fs::create_directory(top / "bin");
    fs::copy_file(QUORVANE_CLI, top / "bin" / "quorvane-cli");
    ::chmod((top / "bin" / "quorvane-cli").c_str(), 0755);
    // The game folder, shared with the players' group as such folders are (set-group-ID).
    game = top / "game";
    fs::create_directories(game / "tool");
    ASSERT_EQ(::chown(game.c_str(), 0, owner_.gid), 0);
    ASSERT_EQ(::chmod(game.c_str(), 02775), 0);
  }
  SpawnOptions as(std::optional<uid_t> user) const {
    SpawnOptions options;
    options.user = user;
    options.program = (top / "bin" / "quorvane-cli").string();
    return options;
  }
  void putSave(const fs::path& path, const Bytes& bytes, const Player& owner) const {
    writeBytes(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  }
  // The other user's own link in the game folder.
  void plantLink(const char* name, const fs::path& target) const {
    const fs::path link = game / name;
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), other_.uid, other_.gid), 0);
  }

  static constexpr int kRounds = 300;
  TempDir top;
  fs::path game;
  Player owner_{}, other_{};
};

TEST_F(LinkSwapTest, RootsRestoreNeverCopiesAFileTheLinkLeadsTo) {
  // A file only root may read, which would pass as a backup.
  fs::create_directory(top / "private");
  ::chmod((top / "private").c_str(), 0700);
  const Bytes secret = makeSave(3);
  writeBytes(top / "private" / "secret", secret);
  ::chmod((top / "private" / "secret").c_str(), 0600);
  const Bytes save = makeSave(1), backup = makeSave(2);
  putSave(game / "save1.gam.bak", backup, owner_);
  plantLink("x", top / "private" / "secret");
  int restored = 0, leaked = 0;
  {
    const Swapper swapper(game, other_, "x", "save1.gam.bak");
    for (int round = 0; round < kRounds; ++round) {
      putSave(game / "save1.gam", save, owner_);
      const Ended ended = reap(spawnCli({"restore", "--slot", "1"}, game / "tool", as({})));
      const Bytes now = readBytes(game / "save1.gam");
      leaked += now == secret;
      restored += ended.exitStatus == 0;
      if (ended.exitStatus == 0) {
        EXPECT_EQ(now, backup);
      }
    }
  }
  std::printf("restore against a swapped link: %d rounds, restored %d, leaked %d\n", kRounds,
              restored, leaked);
  EXPECT_EQ(leaked, 0);
}

TEST_F(LinkSwapTest, TheOwnersPatchNeverWritesWhereTheLinkLeads) {
  // The owner's own file outside the game folder, which would pass as a save.
  fs::create_directory(top / "home");
  ASSERT_EQ(::chown((top / "home").c_str(), owner_.uid, owner_.gid), 0);
  ::chmod((top / "home").c_str(), 0700);
  const Bytes mine = makeSave(3);
  putSave(top / "home" / "private.gam", mine, owner_);
  ::chmod((top / "home" / "private.gam").c_str(), 0600);
  plantLink("y", top / "home" / "private.gam");
  const Swapper swapper(game, other_, "y", "save1.gam");
  int patched = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Both names are set again by renames, which replace whatever the swap left under them
    // without following it.
    putSave(game / "save.new", makeSave(1), owner_);
    plantLink("y.new", top / "home" / "private.gam");
    fs::rename(game / "y.new", game / "y");
    fs::rename(game / "save.new", game / "save1.gam");
    const Ended ended =
        reap(spawnCli({"patch", "--slot", "1", "--cash", "500"}, game / "tool", as(owner_.uid)));
    // Done, or refused with a message: which one depends on where the swap stands.
    EXPECT_TRUE(ended.exitStatus == 0 ||
                (ended.exitStatus == 1 && ended.err.starts_with("quorvane-cli: ../")))
        << ended.exitStatus << " " << ended.err;
    patched += ended.exitStatus == 0;
    ASSERT_EQ(readBytes(top / "home" / "private.gam"), mine) << "round " << round;
    ASSERT_EQ(std::distance(fs::directory_iterator(top / "home"), fs::directory_iterator()), 1)
        << "round " << round;
  }
  std::printf("patch against a swapped link: %d rounds, patched %d\n", kRounds, patched);
}

}  // namespace
}  // namespace quorvane
