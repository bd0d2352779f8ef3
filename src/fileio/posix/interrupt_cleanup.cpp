// SPDX-License-Identifier: MIT
#include "fileio/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "fileio/posix/folder.h"

namespace quorvane::fileio::interrupt {

namespace {

constexpr int kRemovalSlots = 2;
constexpr std::size_t kMaxPath = 4096;

// The state a handler reads. Each slot's path is written in full before the slot is armed,
// and the handler runs on the thread that arms and disarms, so the flags order it.
// Initialised at compile time, so that no page of it is touched before a slot is armed; the
// path comes last, so that a short one shares its page with the flag.
struct Removal {
  std::atomic<bool> armed{false};
  int folder = -1;  // the file's folder, a descriptor of the slot's own
  dev_t device = 0;
  ino_t inode = 0;
  char path[kMaxPath] = {};  // the file's name in that folder
};
constinit Removal removals[kRemovalSlots]{};

constinit std::atomic<bool> restoreArmed{false};
int restoreFd = -1;
const unsigned char* restoreBytes = nullptr;
std::size_t restoreSize = 0;

static_assert(std::atomic<bool>::is_always_lock_free);

bool restoreOldBytes() {
  std::size_t done = 0;
  while (done < restoreSize) {
    const ssize_t n =
        ::pwrite(restoreFd, restoreBytes + done, restoreSize - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(restoreFd) == 0;
}

void onSignal(int sig) {
  const int savedErrno = errno;
  bool removalsAllowed = true;
  if (restoreArmed.load()) removalsAllowed = restoreOldBytes();
  for (Removal& removal : removals) {
    struct stat there {};
    if (removalsAllowed && removal.armed.exchange(false) &&
        ::fstatat(removal.folder, removal.path, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == removal.device && there.st_ino == removal.inode) {
      ::unlinkat(removal.folder, removal.path, 0);
    }
  }
  errno = savedErrno;
  // End as the signal would have ended us.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

sigset_t cleanupSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&set, sig);
  return set;
}

// Holds the cleanup signals for its lifetime; one that arrives meanwhile runs at the end.
class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t held = cleanupSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void installCleanupHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  // One cleanup at a time: the other signals wait until the first one has ended the program.
  action.sa_mask = cleanupSignals();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
}

File PendingRemoval::create(const std::filesystem::path& path, FileStep step) {
  disarm();
  const HeldSignals held;
  File file = File::createNew(path, step);
  arm(file);
  return file;
}

File PendingRemoval::createIn(const std::shared_ptr<Folder>& folder, const std::string& name,
                              FileStep step) {
  disarm();
  const HeldSignals held;
  const posix::Place place{folder, name};
  File file = posix::createAt(place, place.path(), step);
  arm(file);
  return file;
}

void PendingRemoval::arm(const File& file) {
  const std::string& name = file.nameInFolder();
  if (name.size() >= kMaxPath || !file.folder()) return;  // left for the next patch
  struct stat made {};
  if (::fstat(static_cast<int>(file.native()), &made) != 0) return;
  for (int i = 0; i < kRemovalSlots; ++i) {
    if (removals[i].armed.load()) continue;
    const int folder = ::fcntl(file.folder()->fd, F_DUPFD_CLOEXEC, 0);
    if (folder < 0) return;
    std::memcpy(removals[i].path, name.c_str(), name.size() + 1);
    removals[i].folder = folder;
    removals[i].device = made.st_dev;
    removals[i].inode = made.st_ino;
    removals[i].armed.store(true);
    slot_ = i;
    break;
  }
}

PendingRemoval::~PendingRemoval() {
  disarm();
}

void PendingRemoval::disarm() noexcept {
  if (slot_ >= 0) {
    removals[slot_].armed.store(false);
    ::close(removals[slot_].folder);
    removals[slot_].folder = -1;
  }
  slot_ = -1;
}

namespace {
sigset_t heldBefore;
}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t held = cleanupSignals();
  ::pthread_sigmask(SIG_BLOCK, &held, &heldBefore);
}

SignalsHeld::~SignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &heldBefore, nullptr);
}

PendingRestore::PendingRestore(File& file, const void* bytes, std::size_t size) {
  restoreFd = static_cast<int>(file.native());
  restoreBytes = static_cast<const unsigned char*>(bytes);
  restoreSize = size;
  restoreArmed.store(true);
}

PendingRestore::~PendingRestore() {
  disarm();
}

void PendingRestore::disarm() noexcept {
  restoreArmed.store(false);
}

}  // namespace quorvane::fileio::interrupt
