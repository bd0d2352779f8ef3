// SPDX-License-Identifier: MIT
// The real program on the disks players keep their games on, each mounted in this test's own
// mount namespace: ext4 and btrfs on loop devices; FAT, exFAT and NTFS through FUSE, as Debian's
// kernel has them; overlayfs. Root only; a disk this machine cannot mount is skipped, saying why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>

#include "cli/child_process.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::Child;
using testing::Ended;
using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::reap;
using testing::spawnCli;
using testing::SpawnOptions;
using testing::stoppingAt;
using testing::TempDir;
using testing::waitUntilStopped;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Where a program is installed; empty where it is not.
std::string programPath(const std::string& name) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const fs::path path = fs::path(folder) / name;
    if (::access(path.c_str(), X_OK) == 0) return path.string();
  }
  return "";
}

bool installed(const std::string& program) {
  return !programPath(program).empty();
}

ProcessResult run(std::vector<std::string> argv) {
  argv[0] = programPath(argv[0]);
  if (argv[0].empty()) return {};
  return testing::runProcess(argv, "/");
}

// How one kind of disk is made and mounted.
struct Disk {
  const char* name;
  const char* size;
  std::vector<std::string> make;  // the image's path is appended
  enum class Mount { Loop, FuseOnFile, FuseOnLoop } how;
  std::vector<std::string> mount;  // the source and the mount point are appended
  bool hardLinks;
};

const Disk kDisks[] = {
    {"ext4", "32M", {"mkfs.ext4", "-q", "-F"}, Disk::Mount::Loop, {"mount"}, true},
    {"btrfs", "128M", {"mkfs.btrfs", "-q", "-f"}, Disk::Mount::Loop, {"mount"}, true},
    {"fat", "32M", {"mkfs.vfat"}, Disk::Mount::FuseOnFile, {"fusefat", "-o", "rw+"}, false},
    {"exfat", "32M", {"mkfs.exfat"}, Disk::Mount::FuseOnLoop, {"mount.exfat-fuse"}, false},
    {"ntfs", "32M", {"mkntfs", "-q", "-F", "-Q"}, Disk::Mount::FuseOnFile, {"ntfs-3g"}, true},
};

// Names the disk in a test's name and trace, instead of its bytes.
void PrintTo(const Disk& disk, std::ostream* out) {
  *out << disk.name;
}

// One disk in an image file, mounted at `mountPoint`; unmounted at the end.
class MountedDisk {
 public:
  MountedDisk(const Disk& disk, std::vector<std::string> options = {})
      : disk_(disk), options_(std::move(options)) {}
  ~MountedDisk() {
    unmount();
    for (const std::string& loop : spareLoops_) run({"losetup", "-d", loop});
  }
  // Empty where it is mounted, else why it could not be.
  std::string make() {
    if (::access("/dev/fuse", F_OK) != 0 && disk_.how != Disk::Mount::Loop) return "no /dev/fuse";
    if (::access("/dev/loop-control", F_OK) != 0 && disk_.how != Disk::Mount::FuseOnFile) {
      return "no loop devices";
    }
    for (const std::string& program : {disk_.make[0], disk_.mount[0]}) {
      if (!installed(program)) return program + " is not installed";
    }
    fs::create_directory(mountPoint());
    if (run({"truncate", "-s", disk_.size, image().string()}).exitStatus != 0) return "truncate";
    std::vector<std::string> make = disk_.make;
    make.push_back(image().string());
    const ProcessResult made = run(make);
    if (made.exitStatus != 0) return disk_.make[0] + " failed: " + made.err;
    return mount();
  }
  // Unmounts and mounts again on another device number, as a reboot or a replugged disk does.
  std::string remount() {
    const dev_t before = device();
    // The device number just freed is taken, so that the disk comes back on another: a loop
    // device for a disk on one, an anonymous number (a small tmpfs) for btrfs and FUSE. The
    // kernel may free the old number only after the unmount returns, or another process may
    // take and free one meanwhile: each round holds one more number until the disk's differs.
    for (int round = 0; round < 8; ++round) {
      unmount();
      const ProcessResult spare = run({"losetup", "-f", "--show", spareImage().string()});
      if (spare.exitStatus == 0) spareLoops_.push_back(spare.out.substr(0, spare.out.find('\n')));
      const fs::path holder = base_ / ("holder" + std::to_string(holders_++));
      fs::create_directory(holder);
      run({"mount", "-t", "tmpfs", "-o", "size=64k", "none", holder.string()});
      if (const std::string why = mount(); !why.empty()) return why;
      if (device() != before) return "";
    }
    return "the disk came back on its old device number in every round";
  }
  fs::path mountPoint() const { return base_ / "mnt"; }
  dev_t device() const {
    struct stat st {};
    ::stat(mountPoint().c_str(), &st);
    return st.st_dev;
  }

 private:
  fs::path image() const { return base_ / "disk.img"; }
  fs::path spareImage() {
    const fs::path spare = base_ / "spare.img";
    if (!fs::exists(spare)) run({"truncate", "-s", "1M", spare.string()});
    return spare;
  }
  std::string mount() {
    std::vector<std::string> argv = disk_.mount;
    if (!options_.empty()) {
      argv.push_back("-o");
      std::string joined;
      for (const std::string& o : options_) joined += (joined.empty() ? "" : ",") + o;
      argv.push_back(joined);
    }
    std::string source = image().string();
    if (disk_.how == Disk::Mount::Loop) {
      argv.insert(argv.end(), {"-o", "loop"});
    } else if (disk_.how == Disk::Mount::FuseOnLoop) {
      const ProcessResult loop = run({"losetup", "-f", "--show", source});
      if (loop.exitStatus != 0) return "losetup failed: " + loop.err;
      loop_ = loop.out.substr(0, loop.out.find('\n'));
      source = loop_;
    }
    argv.push_back(source);
    argv.push_back(mountPoint().string());
    const ProcessResult mounted = run(argv);
    if (mounted.exitStatus != 0) return disk_.mount[0] + " failed: " + mounted.err;
    mounted_ = true;
    return "";
  }
  void unmount() {
    if (mounted_) run({"umount", mountPoint().string()});
    mounted_ = false;
    if (!loop_.empty()) run({"losetup", "-d", loop_});
    loop_.clear();
  }
  const Disk& disk_;
  std::vector<std::string> options_;
  TempDir base_;
  bool mounted_ = false;
  std::string loop_;
  std::vector<std::string> spareLoops_;
  int holders_ = 0;
};

// Each test process has a mount namespace of its own, so that nothing it mounts is seen outside
// it or outlives it.
std::string enterOwnMountNamespace() {
  if (::geteuid() != 0) return "needs root to mount disks";
  if (::unshare(CLONE_NEWNS) != 0) return "cannot make a mount namespace";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "mount private";
  return "";
}

class DiskTest : public ::testing::TestWithParam<Disk> {
 protected:
  void SetUp() override {
    static const std::string why = enterOwnMountNamespace();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  // The tool's folder and a save on the disk.
  void putSave(const fs::path& game, const Bytes& bytes) {
    fs::create_directories(game / "tool");
    writeBytes(game / "save1.gam", bytes);
  }
  Ended cli(const fs::path& game, const std::vector<std::string>& args,
            const SpawnOptions& options = {}) {
    return reap(spawnCli(args, game / "tool", options));
  }
};

std::string nameOf(const ::testing::TestParamInfo<Disk>& info) {
  return info.param.name;
}

// A patch, a patch with --backup, restore over the save and in place of a save that is gone,
// and where the disk has hard links the write in place behind a journal.
TEST_P(DiskTest, PatchBackupRestoreAndTheJournalWork) {
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const Bytes original = makeSave(2, 2);
  putSave(game, original);
  Ended ended = cli(game, {"patch", "--slot", "1", "--cash", "500"});
  ASSERT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(ended.err, "");
  const Bytes patched = readBytes(game / "save1.gam");
  EXPECT_NE(patched, original);

  ended = cli(game, {"patch", "--slot", "1", "--cash", "600", "--backup"});
  ASSERT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(readBytes(game / "save1.gam.bak"), patched);
  ended = cli(game, {"restore", "--slot", "1"});
  ASSERT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(readBytes(game / "save1.gam"), patched);
  fs::remove(game / "save1.gam");
  ended = cli(game, {"restore", "--slot", "1"});
  ASSERT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(readBytes(game / "save1.gam"), patched);

  if (!GetParam().hardLinks) return;
  fs::create_hard_link(game / "save1.gam", game / "other.gam");
  ended = cli(game, {"patch", "--slot", "1", "--cash", "700"});
  ASSERT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(ended.err, "");
  EXPECT_NE(readBytes(game / "save1.gam"), patched);
  EXPECT_EQ(readBytes(game / "other.gam"), readBytes(game / "save1.gam"));
  EXPECT_FALSE(fs::exists(game / ".save1.gam.quorvane-journal"));
}

// A write in place killed half-way leaves the save torn, as a power cut does; the next patch
// puts the old save back, also once the disk has been mounted again on another device.
TEST_P(DiskTest, AWriteInPlaceKilledHalfWayIsRolledBackAlsoAfterARemount) {
  if (!GetParam().hardLinks)
    GTEST_SKIP() << "no hard links: a save there is never written in place";
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const fs::path save = game / "save1.gam";
  const Bytes original = makeSave(27, 1);
  const std::vector<std::string> patch{"patch", "--slot", "1", "--preset", "maxed-out"};
  putSave(game, original);
  ASSERT_EQ(cli(game, patch).exitStatus, 0);
  const Bytes patched = readBytes(save);
  for (const bool remount : {false, true}) {
    SCOPED_TRACE(remount ? "mounted again" : "on the same mount");
    int torn = 0;
    for (long step = 1;; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      ASSERT_LT(step, 500);
      fs::remove(game / "other.gam");
      writeBytes(save, original);
      fs::create_hard_link(save, game / "other.gam");
      const Child child = spawnCli(patch, game / "tool", stoppingAt(step, true));
      if (!waitUntilStopped(child)) {
        EXPECT_EQ(reap(child).exitStatus, 0);
        break;
      }
      ::kill(child.pid, SIGKILL);
      reap(child);
      const Bytes now = readBytes(save);
      if (now == original || now == patched) continue;
      ++torn;
      if (remount) {
        const dev_t before = disk.device();
        ASSERT_EQ(disk.remount(), "");
        EXPECT_NE(disk.device(), before);
      }
      const Ended next = cli(game, {"patch", "--slot", "1", "--no-tech"});
      EXPECT_EQ(next.exitStatus, 0);
      EXPECT_EQ(next.err, "");
      EXPECT_EQ(readBytes(save), original);
      EXPECT_EQ(readBytes(game / "other.gam"), original);
      EXPECT_FALSE(fs::exists(game / ".save1.gam.quorvane-journal"));
    }
    std::printf("%s, %s: torn at %d steps\n", GetParam().name,
                remount ? "mounted again" : "same mount", torn);
    EXPECT_GT(torn, 0);
  }
}

// A write in place killed half-way, then the game saving in place a minute later bytes each of
// which equals the old or the new save, as the torn write's do: the disk keeps the game's
// time across a remount, and the next patch leaves the game's save as it is, with a warning.
TEST_P(DiskTest, AGameWriteAfterAPatchKilledHalfWayIsNotRolledBack) {
  if (!GetParam().hardLinks)
    GTEST_SKIP() << "no hard links: a save there is never written in place";
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const fs::path save = game / "save1.gam";
  const Bytes original = makeSave(27, 1);
  const std::vector<std::string> patch{"patch", "--slot", "1", "--preset", "maxed-out"};
  const std::vector<std::string> next{"patch", "--slot", "1", "--no-tech"};
  putSave(game, original);
  ASSERT_EQ(cli(game, patch).exitStatus, 0);
  const Bytes patched = readBytes(save);
  Bytes torn;
  for (long step = 1; torn.empty(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_LT(step, 500);
    fs::remove(game / "other.gam");
    writeBytes(save, original);
    fs::create_hard_link(save, game / "other.gam");
    const Child child = spawnCli(patch, game / "tool", stoppingAt(step, true));
    ASSERT_TRUE(waitUntilStopped(child)) << "the patch ended without ever tearing the save";
    ::kill(child.pid, SIGKILL);
    reap(child);
    const Bytes now = readBytes(save);
    if (now != original && now != patched) torn = now;
  }
  ASSERT_TRUE(fs::exists(game / ".save1.gam.quorvane-journal"));
  // Where the torn save holds an old byte the game's holds the new one, and the other way.
  Bytes games = torn;
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (original[i] != patched[i]) games[i] = torn[i] == original[i] ? patched[i] : original[i];
  }
  {
    const int fd = ::open(save.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, games.data(), games.size(), 0), static_cast<ssize_t>(games.size()));
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec + 60, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
  }
  ASSERT_EQ(disk.remount(), "");

  // What the next patch makes of the game's save, worked out on a save of its own.
  fs::create_directories(game / "apart" / "tool");
  writeBytes(game / "apart" / "save1.gam", games);
  ASSERT_EQ(cli(game / "apart", next).exitStatus, 0);
  const Ended ended = cli(game, next);
  EXPECT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_NE(ended.err.find("no longer matches the save"), std::string::npos) << ended.err;
  EXPECT_EQ(readBytes(save), readBytes(game / "apart" / "save1.gam"));
  EXPECT_EQ(readBytes(game / "other.gam"), readBytes(save));
  EXPECT_FALSE(fs::exists(game / ".save1.gam.quorvane-journal"));
}

// A disk that refuses the patch's write because it is full, or read-only (as the system leaves
// a disk after an error), says so after the text, and the save stays as it was.
TEST_P(DiskTest, AFullOrReadOnlyDiskSaysSo) {
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const fs::path save = game / "save1.gam";
  const std::vector<std::string> patch{"patch", "--slot", "1", "--cash", "500"};
  const Bytes original = makeSave(2, 2);
  putSave(game, original);

  // Every block taken: dd fails once the disk is full.
  run({"dd", "if=/dev/zero", "of=" + (game / "filler").string(), "bs=64k"});
  Ended ended = cli(game, patch);
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_NE(ended.err.find("(the disk is full)\n"), std::string::npos) << ended.err;
  EXPECT_EQ(readBytes(save), original);
  fs::remove(game / "filler");

  if (run({"mount", "-o", "remount,ro", game.string()}).exitStatus != 0) {
    std::printf("%s: cannot be mounted again read-only\n", GetParam().name);
    return;
  }
  ended = cli(game, patch);
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_EQ(ended.err, "quorvane-cli: ../save1.gam: File access denied. (the disk is read-only)\n");
  EXPECT_EQ(readBytes(save), original);
}

// A game that takes no lock writes its save in place at each step of a patch in turn. FAT keeps
// a file's times to two seconds, so that most of these writes leave the times as the patch read
// them and only the bytes tell. The game's write is never lost: where the disk cannot swap two
// files (those through FUSE), the old file is judged through its descriptor after the rename
// and put back as the save when it was written. A byte of the tail past the save's image is the
// one the game changes, so that the whole file is what is compared.
TEST_P(DiskTest, AGameWritingItsSaveDuringAPatchKeepsItsWrite) {
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const fs::path save = game / "save1.gam";
  const std::vector<std::string> patch{"patch", "--slot", "1", "--cash", "500"};
  Bytes original = makeSave(2, 2);
  // A whole number of pages: fusefat loses the last page in part of a write made while another
  // descriptor holds the file open (it reads back what its clusters held before), whoever wrote.
  original.resize(52 * 4096, 0x55);
  putSave(game, original);
  ASSERT_EQ(cli(game, patch).exitStatus, 0);
  const Bytes patched = readBytes(save);
  // A byte of the tail, which the patch leaves alone, so that each write shows in the end.
  Bytes games = original, both = patched;
  games.back() = both.back() = static_cast<std::uint8_t>(original.back() + 1);
  int refused = 0, lost = 0;
  for (long step = 1;; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_LT(step, 500);
    fs::remove(save);  // fusefat opens no file of its own to cut it short
    writeBytes(save, original);
    const Child child = spawnCli(patch, game / "tool", stoppingAt(step));
    if (!waitUntilStopped(child)) {
      EXPECT_EQ(reap(child).exitStatus, 0);
      break;
    }
    {
      const int fd = ::open(save.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, games.data(), games.size(), 0), static_cast<ssize_t>(games.size()));
      ::close(fd);
    }
    ::kill(child.pid, SIGCONT);
    const Ended ended = reap(child);
    const Bytes now = readBytes(save);
    if (ended.exitStatus == 0) {
      lost += now != both && now != games;
    } else {
      EXPECT_NE(ended.err.find("the save was written by another program"), std::string::npos)
          << ended.err;
      EXPECT_EQ(now, games);
      ++refused;
    }
  }
  std::printf("%s: refused at %d steps, lost at %d\n", GetParam().name, refused, lost);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(lost, 0);
}

// A save the game named in upper case keeps that name through a patch and a restore, also on a
// disk that finds it under any case.
TEST_P(DiskTest, AnUpperCaseSaveKeepsItsName) {
  MountedDisk disk(GetParam());
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint() / "game";
  fs::create_directories(game / "tool");
  writeBytes(game / "SAVE1.GAM", makeSave(2, 2));
  const Ended patched = cli(game, {"patch", "--slot", "1", "--cash", "500", "--backup"});
  ASSERT_EQ(patched.exitStatus, 0) << patched.err;
  ASSERT_EQ(cli(game, {"restore", "--slot", "1"}).exitStatus, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(game)) {
    if (entry.path().filename() != "tool") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SAVE1.GAM", "SAVE1.GAM.bak"}));
  EXPECT_EQ(readBytes(game / "SAVE1.GAM"), makeSave(2, 2));
}

// A disk shared with a group (uid=, gid=, umask=002), as exFAT and NTFS are mounted for one: a
// member of the group patches, backs up and restores, though the disk lets nobody change a
// file's mode.
TEST_P(DiskTest, AGroupMemberPatchesOnADiskSharedWithTheGroup) {
  if (std::string(GetParam().name) != "exfat" && std::string(GetParam().name) != "ntfs") {
    GTEST_SKIP() << "a disk with owners and modes of its own";
  }
  const passwd* member = ::getpwnam("sync");
  const passwd* owner = ::getpwnam("nobody");
  if (!member || !owner || member->pw_gid != owner->pw_gid) {
    GTEST_SKIP() << "needs the users sync and nobody in one group";
  }
  const uid_t memberId = member->pw_uid;
  MountedDisk disk(GetParam(),
                   {"uid=" + std::to_string(owner->pw_uid), "gid=" + std::to_string(owner->pw_gid),
                    "umask=002", "allow_other", "default_permissions"});
  if (const std::string why = disk.make(); !why.empty()) GTEST_SKIP() << why;
  const fs::path game = disk.mountPoint();
  const Bytes original = makeSave(2, 2);
  putSave(game, original);
  TempDir programs;
  fs::copy_file(QUORVANE_CLI, programs / "quorvane-cli");
  SpawnOptions asMember;
  asMember.user = memberId;
  asMember.program = (programs / "quorvane-cli").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "1", "--cash", "500", "--backup"},
        std::vector<std::string>{"restore", "--slot", "1"},
        std::vector<std::string>{"patch", "--slot", "1", "--cash", "600"}}) {
    SCOPED_TRACE(args[0]);
    const Ended ended = cli(game, args, asMember);
    EXPECT_EQ(ended.exitStatus, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
  }
  EXPECT_EQ(readBytes(game / "save1.gam.bak"), original);
  EXPECT_NE(readBytes(game / "save1.gam"), original);
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskTest, ::testing::ValuesIn(kDisks), nameOf);

// overlayfs: a dry run copies nothing up into the upper layer, and a patch of a save whose
// second name lies in the lower layer, which the copy-up parts from it, says so.
TEST(OverlayTest, ADryRunCopiesNothingUpAndASplitLinkIsTold) {
  if (const std::string why = enterOwnMountNamespace(); !why.empty()) GTEST_SKIP() << why;
  TempDir base;
  if (run({"mount", "-t", "tmpfs", "none", base.path().string()}).exitStatus != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs";
  }
  for (const char* folder : {"lower", "upper", "work", "game"}) fs::create_directory(base / folder);
  const Bytes original = makeSave(2, 2);
  fs::create_directory(base / "lower" / "tool");
  writeBytes(base / "lower" / "save1.gam", original);
  fs::create_hard_link(base / "lower" / "save1.gam", base / "lower" / "other.gam");
  const ProcessResult mounted =
      run({"mount", "-t", "overlay", "overlay", "-o",
           "lowerdir=" + (base / "lower").string() + ",upperdir=" + (base / "upper").string() +
               ",workdir=" + (base / "work").string(),
           (base / "game").string()});
  if (mounted.exitStatus != 0) GTEST_SKIP() << "cannot mount overlayfs: " << mounted.err;
  const fs::path game = base / "game";

  Ended ended = reap(spawnCli({"patch", "--slot", "1", "--cash", "5", "--dry-run"}, game / "tool"));
  EXPECT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_FALSE(fs::exists(base / "upper" / "save1.gam"));

  ended = reap(spawnCli({"patch", "--slot", "1", "--cash", "5"}, game / "tool"));
  EXPECT_EQ(ended.exitStatus, 0) << ended.err;
  EXPECT_EQ(ended.err,
            "quorvane-cli: warning: the save had 2 names before the patch and has 1 now: another "
            "name of it still holds the old save\n");
  EXPECT_NE(readBytes(game / "save1.gam"), original);
  EXPECT_EQ(readBytes(game / "other.gam"), original);
  run({"umount", game.string()});
  run({"umount", base.path().string()});
}
}  // namespace
}  // namespace quorvane
