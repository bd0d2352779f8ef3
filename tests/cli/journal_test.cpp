// SPDX-License-Identifier: MIT
// The rollback journal as players and other users meet it, through the real quorvane-cli: a
// journal left by a killed patch never undoes a save written since, nobody's journal is used
// but that of someone who may write the save, a journal that cannot be removed is never applied
// twice, links are judged on the whole way to a save, the save keeps its set-id bits, and
// anything at the journal's name that is not ours stops the patch with a message saying so.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "cli/child_process.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::Ended;
using testing::folderEntries;
using testing::makeSave;
using testing::readBytes;
using testing::reap;
using testing::spawnCli;
using testing::SpawnOptions;
using testing::stoppingAt;
using testing::TempDir;
using testing::waitUntilStopped;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Users every Debian system has: sync shares nobody's primary group (nogroup), daemon does not.
struct Users {
  uid_t nobody, sync, daemon;
  gid_t nogroup;
};
std::optional<Users> debianUsers() {
  // getpwnam() hands out one entry at a time: each is read before the next lookup.
  auto user = [](const char* name) -> std::optional<std::pair<uid_t, gid_t>> {
    const passwd* entry = ::getpwnam(name);
    if (!entry) return std::nullopt;
    return std::make_pair(entry->pw_uid, entry->pw_gid);
  };
  const auto nobody = user("nobody"), sync = user("sync"), daemon = user("daemon");
  if (!nobody || !sync || !daemon || sync->second != nobody->second ||
      daemon->second == nobody->second) {
    return std::nullopt;
  }
  return Users{nobody->first, sync->first, daemon->first, nobody->second};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Writes `bytes` over the start of the file, as a game saving in place does: same file, same
// inode.
void writeInPlace(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class JournalTest : public ::testing::Test {
 protected:
  JournalTest() {
    // A copy of the tool that any user can run, wherever the build lies.
    fs::copy_file(QUORVANE_STEPPING_CLI, programs / "quorvane-cli");
    ::chmod((programs / "quorvane-cli").c_str(), 0755);
    useFolder(game.path());
  }
  // The game's folder for the test: its saves, and the tool's folder inside it.
  void useFolder(const fs::path& folder) {
    dir = folder;
    fs::create_directories(tool());
  }
  fs::path tool() const { return dir / "tool"; }
  fs::path save() const { return dir / "save1.gam"; }
  fs::path journal() const { return dir / ".save1.gam.quorvane-journal"; }
  std::string journalName() const { return "../.save1.gam.quorvane-journal"; }

  SpawnOptions as(std::optional<uid_t> user, SpawnOptions options = {}) const {
    options.user = user;
    options.program = (programs / "quorvane-cli").string();
    return options;
  }
  Ended run(const std::vector<std::string>& args, std::optional<uid_t> user = {}) const {
    return reap(spawnCli(args, tool(), as(user)));
  }
  Ended patch(std::optional<uid_t> user = {}) const { return run(kPatch, user); }

  // The save and what show prints of it, by runs of their own in a folder of their own.
  Bytes patchedFrom(const Bytes& before) const {
    TempDir other;
    fs::create_directory(other / "tool");
    writeBytes(other / "save1.gam", before);
    const Ended ended = reap(spawnCli(kPatch, other / "tool"));
    EXPECT_EQ(ended.exitStatus, 0) << ended.err;
    return readBytes(other / "save1.gam");
  }
  std::string shownOf(const Bytes& bytes) const {
    TempDir other;
    fs::create_directory(other / "tool");
    writeBytes(other / "save1.gam", bytes);
    return testing::runProcess({QUORVANE_CLI, "show", "--slot", "1"}, other / "tool").out;
  }

  // Kills the patch just before its `step`-th file step, its writes split in halves; true when
  // it got that far.
  bool killAt(long step, std::optional<uid_t> user = {}) const {
    const testing::Child child = spawnCli(kPatch, tool(), as(user, stoppingAt(step, true)));
    const bool stopped = waitUntilStopped(child);
    if (stopped) ::kill(child.pid, SIGKILL);
    reap(child);
    return stopped;
  }
  // The steps at which a kill leaves a journal beside the save written as `prepare` writes it
  // before each try, with the save each one leaves.
  std::vector<std::pair<long, Bytes>> killsLeavingAJournal(const std::function<void()>& prepare,
                                                           std::optional<uid_t> user = {}) const {
    std::vector<std::pair<long, Bytes>> kills;
    for (long step = 1;; ++step) {
      prepare();
      if (!killAt(step, user)) return kills;
      if (fs::exists(journal())) kills.emplace_back(step, readBytes(save()));
      fs::remove(journal());
    }
  }
  // The last kill before the save's write, when the journal is whole on disk, and the first
  // in the middle of the write, when the save is a mix of the old and the new one.
  std::pair<long, long> killsBeforeAndInTheWrite(const std::function<void()>& prepare,
                                                 std::optional<uid_t> user = {}) const {
    const Bytes patched = patchedFrom(original);
    long before = 0, in = 0;
    for (const auto& [step, left] : killsLeavingAJournal(prepare, user)) {
      if (left == original) before = step;
      if (left != original && left != patched && in == 0) in = step;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(in, before);
    return {before, in};
  }

  TempDir game, programs;
  fs::path dir;
  // All 27 players: the patched bytes then run across the points where split writes split.
  const Bytes original = makeSave(27, 1);
  // What the game writes into the save after the patch was killed.
  const Bytes later = makeSave(26, 3);
  const std::vector<std::string> kPatch{"patch",    "--slot", "1",  "--preset",
                                        "advanced", "--cash", "777"};
};

// A patch in place killed after its journal is on disk, before or in the middle of its write;
// then the game writes the save in place, or the player copies another save over it (the same
// file, so the journal still names it). The next show and patch see that the save is not what
// the journal left, say so, and patch the later save instead of undoing it.
TEST_F(JournalTest, AJournalTheSaveNoLongerMatchesNeverUndoesTheLaterSave) {
  auto setUp = [&] {
    fs::remove(dir / "other.gam");
    writeBytes(save(), original);
    fs::create_hard_link(save(), dir / "other.gam");  // a second name: the write goes in place
  };
  const auto [beforeTheWrite, inTheWrite] = killsBeforeAndInTheWrite(setUp);

  const Bytes expected = patchedFrom(later);
  const std::string shownLater = shownOf(later);
  const struct {
    const char* name;
    std::function<void()> write;
  } laterWrites[] = {
      {"the game writes the save in place", [&] { writeInPlace(save(), later); }},
      {"the player copies another save over it",
       [&] {
         writeBytes(game / "copy.gam", later);
         fs::copy_file(game / "copy.gam", save(), fs::copy_options::overwrite_existing);
         fs::remove(game / "copy.gam");
       }},
  };
  for (const long step : {beforeTheWrite, inTheWrite}) {
    for (const auto& laterWrite : laterWrites) {
      SCOPED_TRACE(std::string(laterWrite.name) + ", killed at step " + std::to_string(step));
      setUp();
      ASSERT_TRUE(killAt(step));
      ASSERT_TRUE(fs::exists(journal()));
      auto inodeOf = [](const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
      };
      const ino_t inode = inodeOf(save());
      laterWrite.write();
      ASSERT_EQ(inodeOf(save()), inode) << "the journal must still name the save";

      const testing::ProcessResult shown =
          testing::runProcess({QUORVANE_CLI, "show", "--slot", "1"}, tool());
      EXPECT_EQ(shown.exitStatus, 0) << shown.err;
      EXPECT_EQ(shown.out, shownLater);
      EXPECT_TRUE(contains(shown.err, "no longer matches the save")) << shown.err;

      const Ended next = patch();
      EXPECT_EQ(next.exitStatus, 0) << next.err;
      EXPECT_TRUE(contains(next.err, "no longer matches the save")) << next.err;
      EXPECT_EQ(readBytes(save()), expected) << "the later save was undone";
      EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"other.gam", "save1.gam", "tool"}));
    }
  }
}

// In a shared folder with the set-group-ID bit (root:nogroup, mode 3777), every file made there
// gets the save's group. A journal owned by a user outside that group is never applied, even by
// root, though its group matches; one owned by a member of the group (by the group database)
// is.
TEST_F(JournalTest, OnlyAJournalFromSomeoneWhoMayWriteTheSaveIsApplied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs other users: run as root";
  const std::optional<Users> users = debianUsers();
  if (!users) GTEST_SKIP() << "needs Debian's users nobody, sync and daemon";
  useFolder(game / "shared");
  ASSERT_EQ(::chown(dir.c_str(), 0, users->nogroup), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 03777), 0);
  auto setUp = [&] {
    fs::remove(dir / "other.gam");
    writeBytes(save(), original);
    ASSERT_EQ(::chown(save().c_str(), users->nobody, users->nogroup), 0);
    ASSERT_EQ(::chmod(save().c_str(), 0660), 0);
    fs::create_hard_link(save(), dir / "other.gam");
  };
  const Bytes patched = patchedFrom(original);
  const long inTheWrite = killsBeforeAndInTheWrite(setUp).second;

  // The outsider's journal: owned by daemon, its group the save's as the folder hands it out.
  setUp();
  ASSERT_TRUE(killAt(inTheWrite));
  ASSERT_EQ(::chown(journal().c_str(), users->daemon, users->nogroup), 0);
  const Bytes torn = readBytes(save());
  const std::string refused = "quorvane-cli: " + journalName() +
                              ": this file of a user who may not write the save is not a journal "
                              "of this tool; remove it to patch.\n";
  for (const std::optional<uid_t> user :
       {std::optional<uid_t>(users->nobody), std::optional<uid_t>()}) {
    SCOPED_TRACE(user ? "the save's owner" : "root");
    const Ended ended = patch(user);
    EXPECT_EQ(ended.exitStatus, 1);
    EXPECT_EQ(ended.err, refused);
    EXPECT_EQ(readBytes(save()), torn);
    EXPECT_TRUE(fs::exists(journal()));
  }
  const testing::ProcessResult shown =
      testing::runProcess({QUORVANE_CLI, "show", "--slot", "1"}, tool());
  EXPECT_EQ(shown.exitStatus, 0);
  EXPECT_TRUE(contains(shown.err, "is not a journal of this tool; remove it to patch"))
      << shown.err;

  // The same journal from sync, whose primary group is the save's: rolled back, then patched
  // (by root, whom the sticky folder lets remove it).
  ASSERT_EQ(::chown(journal().c_str(), users->sync, users->nogroup), 0);
  const Ended member = patch();
  EXPECT_EQ(member.exitStatus, 0) << member.err;
  EXPECT_EQ(readBytes(save()), patched);
  EXPECT_FALSE(fs::exists(journal()));
}

// A group member's patch in place, killed in a shared sticky folder, leaves a journal that the
// save's owner may read but neither remove nor empty. The owner's next patch puts the old save
// back and stops, naming the journal; after the game has written the save, no patch undoes that
// again: each one says the journal is stale and patches the later save.
TEST_F(JournalTest, AJournalThatCannotBeRemovedIsNeverAppliedTwice) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs other users: run as root";
  const std::optional<Users> users = debianUsers();
  if (!users) GTEST_SKIP() << "needs Debian's users nobody, sync and daemon";
  useFolder(game / "sticky");
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(tool().c_str(), 01777), 0);
  auto setUp = [&] {
    writeBytes(save(), original);
    ASSERT_EQ(::chown(save().c_str(), users->nobody, users->nogroup), 0);
    ASSERT_EQ(::chmod(save().c_str(), 0660), 0);
  };
  const Bytes patched = patchedFrom(original);
  // sync may write the save through its group but not give a new file its owner: in place.
  const long inTheWrite = killsBeforeAndInTheWrite(setUp, users->sync).second;
  setUp();
  ASSERT_TRUE(killAt(inTheWrite, users->sync));
  ASSERT_EQ(::chmod(journal().c_str(), 0640), 0);

  const Ended first = patch(users->nobody);
  EXPECT_EQ(first.exitStatus, 1);
  EXPECT_EQ(first.err, "quorvane-cli: " + journalName() +
                           ": the save was put back as it was before a patch that was cut short, "
                           "but this journal of that patch could not be removed; remove it to "
                           "patch.\n");
  EXPECT_EQ(readBytes(save()), original);

  writeInPlace(save(), later);
  const Bytes expected = patchedFrom(later);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("patch " + std::to_string(round) + " after the game wrote the save");
    const Ended next = patch(users->nobody);
    EXPECT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_TRUE(contains(next.err, "no longer matches the save")) << next.err;
    EXPECT_TRUE(contains(next.err, "could not be removed")) << next.err;
    EXPECT_EQ(readBytes(save()), expected);
  }
  EXPECT_EQ(folderEntries(dir),
            (std::vector<std::string>{".save1.gam.quorvane-journal", "save1.gam", "tool"}));
}

// A folder that takes new files but lets none be removed (append-only) is found out before the
// save is touched: the save is written in place without a journal, with a warning that says so,
// nothing is left beside it, and every later patch works too.
TEST_F(JournalTest, AnAppendOnlyFolderGetsTheSaveInPlaceAndKeepsNothingBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder append-only";
  useFolder(game / "append");
  const Bytes patched = patchedFrom(original);
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "a save with a second name" : "a save with one name");
    ::system(("chattr -a " + dir.string() + " 2>/dev/null").c_str());
    fs::remove(dir / "other.gam");
    writeBytes(save(), original);
    if (secondName) fs::create_hard_link(save(), dir / "other.gam");
    if (::system(("chattr +a " + dir.string() + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "this file system has no append-only folders";
    }
    struct Unlock {
      fs::path folder;
      ~Unlock() { ::system(("chattr -a " + folder.string() + " 2>/dev/null").c_str()); }
    } unlock{dir};
    std::vector<std::string> entries{"save1.gam", "tool"};
    if (secondName) entries.insert(entries.begin(), "other.gam");
    for (int round = 1; round <= 2; ++round) {
      const Ended ended = patch();
      EXPECT_EQ(ended.exitStatus, 0) << ended.err;
      EXPECT_TRUE(contains(ended.err, "without a rollback journal")) << ended.err;
      EXPECT_EQ(readBytes(save()), patched);
      EXPECT_EQ(folderEntries(dir), entries);
    }
  }
}

// A link planted by another user in a sticky folder everyone may write to is refused wherever
// it stands on the way to the save, a folder of --game-dir included.
TEST_F(JournalTest, ALinkPlantedAnywhereOnTheWayIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  const fs::path secret = game / "secret";
  fs::create_directory(secret);
  ::chmod(secret.c_str(), 0700);
  writeBytes(secret / "file", original);
  const fs::path theirs = game / "theirs";
  fs::create_directory(theirs);
  fs::create_symlink(secret / "file", theirs / "save3.gam");
  const fs::path sticky = game / "sticky";
  fs::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  fs::create_symlink(theirs, sticky / "game");
  for (const fs::path& planted : {theirs, theirs / "save3.gam", sticky / "game"}) {
    ASSERT_EQ(::lchown(planted.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
  }
  const std::string gameDir = (sticky / "game").string();
  const testing::ProcessResult refused = testing::runProcess(
      {QUORVANE_CLI, "patch", "--slot", "3", "--no-tech", "--game-dir", gameDir}, game.path());
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err, "quorvane-cli: " + gameDir + "/save3.gam: File access denied.\n");
  EXPECT_EQ(readBytes(secret / "file"), original);
  EXPECT_EQ(
      testing::runProcess({QUORVANE_CLI, "show", "--slot", "3", "--game-dir", gameDir}, game.path())
          .exitStatus,
      1);
  // The same way through a folder that is not shared is followed.
  ::chmod(sticky.c_str(), 0755);
  const testing::ProcessResult followed = testing::runProcess(
      {QUORVANE_CLI, "patch", "--slot", "3", "--preset", "advanced", "--game-dir", gameDir},
      game.path());
  EXPECT_EQ(followed.exitStatus, 0) << followed.err;
  EXPECT_NE(readBytes(secret / "file"), original);
}

// The save keeps its set-user-ID and set-group-ID bits, patched by root or by its owner, through
// a new file or in place.
TEST_F(JournalTest, TheSaveKeepsItsSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  const std::optional<Users> users = debianUsers();
  if (!users) GTEST_SKIP() << "needs Debian's users nobody, sync and daemon";
  ASSERT_EQ(::chown(dir.c_str(), users->nobody, users->nogroup), 0);
  const Bytes patched = patchedFrom(original);
  for (const std::optional<uid_t> user :
       {std::optional<uid_t>(), std::optional<uid_t>(users->nobody)}) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(user ? "the owner" : "root") +
                   (inPlace ? ", in place" : ", renamed"));
      fs::remove(dir / "other.gam");
      writeBytes(save(), original);
      ASSERT_EQ(::chown(save().c_str(), users->nobody, users->nogroup), 0);
      ASSERT_EQ(::chmod(save().c_str(), 06754), 0);
      if (inPlace) fs::create_hard_link(save(), dir / "other.gam");
      const Ended ended = patch(user);
      EXPECT_EQ(ended.exitStatus, 0) << ended.err;
      EXPECT_EQ(ended.err, "");
      EXPECT_EQ(readBytes(save()), patched);
      struct stat st {};
      ASSERT_EQ(::stat(save().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 06754u);
      EXPECT_EQ(st.st_uid, users->nobody);
    }
  }
}

// Anything at the journal's name that is not a journal of this tool stops a patch before the
// save is touched, with a message that names it and says what to do; show tells of it too.
TEST_F(JournalTest, WhateverStandsAtTheJournalsNameStopsThePatchWithAMessage) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"symbolic link", [&] { fs::create_symlink("save1.gam", journal()); }},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(journal().c_str(), 0600), 0); }},
      {"folder", [&] { fs::create_directory(journal()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(save(), original);
    c.make();
    const Ended ended = patch();
    EXPECT_EQ(ended.exitStatus, 1);
    EXPECT_EQ(ended.err, "quorvane-cli: " + journalName() + ": this " + c.what +
                             " is not a journal of this tool; remove it to patch.\n");
    EXPECT_EQ(readBytes(save()), original);
    // A dry run stops where the patch stops.
    std::vector<std::string> dryRun = kPatch;
    dryRun.push_back("--dry-run");
    EXPECT_EQ(run(dryRun).err, ended.err);
    const testing::ProcessResult shown =
        testing::runProcess({QUORVANE_CLI, "show", "--slot", "1"}, tool());
    EXPECT_EQ(shown.exitStatus, 0);
    EXPECT_EQ(shown.err, "quorvane-cli: " + journalName() + ": this " + c.what +
                             " is not a journal of this tool; remove it to patch\n");
    fs::remove(journal());
    EXPECT_EQ(patch().exitStatus, 0);
  }
}

// A dry run over what a killed patch left: in the middle of its write it prints the save that
// the patch would write once the old one is back, and after a later write by the game it warns
// as the patch would; either way the save and its journal stay exactly as they are.
TEST_F(JournalTest, ADryRunTellsWhatThePatchWouldFindAndLeavesTheJournal) {
  auto setUp = [&] {
    fs::remove(dir / "other.gam");
    writeBytes(save(), original);
    fs::create_hard_link(save(), dir / "other.gam");
  };
  const long inTheWrite = killsBeforeAndInTheWrite(setUp).second;
  // Of one player's cash only, so that every other byte shows the save it started from.
  const std::vector<std::string> dryRun{QUORVANE_CLI, "patch",    "--slot", "1",        "--cash",
                                        "5",          "--player", "1",      "--dry-run"};
  const struct {
    const char* name;
    std::function<void()> after;
    Bytes startsFrom;
    const char* warning;
  } cases[] = {
      {"cut short", [] {}, original, "a patch of this save was cut short"},
      {"written since", [&] { writeInPlace(save(), later); }, later, "no longer matches the save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setUp();
    ASSERT_TRUE(killAt(inTheWrite));
    c.after();
    const Bytes left = readBytes(save());
    const Bytes journalLeft = readBytes(journal());
    const testing::ProcessResult ended = testing::runProcess(dryRun, tool());
    EXPECT_EQ(ended.exitStatus, 0) << ended.err;
    EXPECT_TRUE(contains(ended.err, c.warning)) << ended.err;
    Bytes expected = c.startsFrom;
    expected[save::cashOffset(1)] = 5;
    expected[save::cashOffset(1) + 1] = 0;
    EXPECT_EQ(ended.out, shownOf(expected));
    EXPECT_EQ(readBytes(save()), left);
    EXPECT_EQ(readBytes(journal()), journalLeft);
    fs::remove(journal());
  }
}

}  // namespace
}  // namespace quorvane
