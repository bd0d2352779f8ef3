// SPDX-License-Identifier: MIT
#include "fileio/posix/temporary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "fileio/posix/checked.h"
#include "fileio/posix/folder.h"

namespace fs = std::filesystem;

namespace quorvane::fileio::posix {

namespace {

// A name in the file's folder that no save slot or name list ever matches: it starts with a
// dot and ends in a random suffix.
std::string temporaryNameFor(const std::string& target) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char random[10] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    // No randomness to be had (early in a boot, or a system that filters the call): the time
    // and a count still tell this name from the last one drawn.
    static std::uint64_t drawn = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mix =
        (static_cast<std::uint64_t>(now.tv_nsec) ^ ++drawn << 32) * 0x9E3779B97F4A7C15u;
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(mix >>= 6);
  }
  std::string suffix;
  for (const unsigned char byte : random) suffix += kDigits[byte % 36];
  return temporaryPrefixFor(target) + suffix;
}

File createTemporaryBeside(const Place& target, interrupt::PendingRemoval& removal) {
  for (int attempt = 0;; ++attempt) {
    try {
      return removal.createIn(target.folder, temporaryNameFor(target.name), FileStep::CreateTemp);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != 80 || attempt >= 16) throw;  // 80: the name exists, draw another
    }
  }
}

// Swaps the two names' files in `folder` where the file system can (true); false where it
// cannot, with nothing changed.
bool exchange(const Folder& folder, const std::string& a, const std::string& b,
              const fs::path& shown) {
  for (;;) {
    const int fake = fault::injected(FileStep::Rename);
    const int result =
        fake > 0 ? (errno = fake, -1)
                 : ::renameat2(folder.fd, a.c_str(), folder.fd, b.c_str(), RENAME_EXCHANGE);
    if (result == 0) {
      fault::succeeded(FileStep::Rename);
      return true;
    }
    if (errno == EINTR) continue;
    // Not offered by this file system (FUSE, older kernels): the caller renames.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return false;
    throwOsError(errno, shown);
  }
}

void renameOver(const Folder& folder, const std::string& from, const std::string& to,
                const fs::path& shown) {
  checked(FileStep::Rename, shown,
          [&] { return ::renameat(folder.fd, from.c_str(), folder.fd, to.c_str()); });
}

void removeQuietlyIn(const Folder& folder, const std::string& name) noexcept {
  ::unlinkat(folder.fd, name.c_str(), 0);
}

// Makes `place` a new file that `fill` writes, flushed and renamed over whatever is there.
void renameNewFileOver(const Place& place, const std::function<bool(File&)>& fill) {
  interrupt::PendingRemoval removal;
  File temp = createTemporaryBeside(place, removal);
  const std::string name = temp.nameInFolder();
  try {
    if (!fill(temp)) throw EInOutError(kErrorAccessDenied, place.path());
    temp.syncToDisk();
    renameOver(*place.folder, name, place.name, place.path());
  } catch (...) {
    removeQuietlyIn(*place.folder, name);
    throw;
  }
  removal.disarm();
}

}  // namespace

std::string temporaryPrefixFor(const std::string& name) {
  return "." + name + ".quorvane-";
}

bool setOwner(File& file, uid_t uid, gid_t gid) {
  if (fault::injected(FileStep::SetOwner) > 0) return false;
  return ::fchown(fdOf(file), uid, gid) == 0;
}

bool setModeWhereKept(File& file, mode_t mode) {
  for (;;) {
    const int fake = fault::injected(FileStep::SetMode);
    const int result = fake > 0 ? (errno = fake, -1) : ::fchmod(fdOf(file), mode);
    if (result == 0) {
      fault::succeeded(FileStep::SetMode);
      return true;
    }
    if (errno == EINTR) continue;
    const int err = errno;
    // Not implemented: the disk keeps no modes, and the file shows the one it gives all files.
    if (err == ENOSYS || err == EOPNOTSUPP) return false;
    if (err == EPERM && (statusOf(file).st_mode & 07777) == (mode & 07777)) return false;
    throwOsError(err, file.path());
  }
}

bool replaceThroughTemporary(const Place& target, const Replacement& replacement,
                             bool& folderNotFlushed) {
  const fs::path shown = target.path();
  const Folder& folder = *target.folder;
  interrupt::PendingRemoval removal;
  File temp;
  try {
    temp = createTemporaryBeside(target, removal);
  } catch (const EInOutError& e) {
    // A folder that takes no new file.
    if (replacement.giveUpWhereNoNewFile && e.ErrorCode() == kErrorAccessDenied) return false;
    throw EInOutError(e, shown);
  }
  const std::string tempName = temp.nameInFolder();
  const fs::path tempPath = temp.path();
  File lockHolder;
  bool tempHoldsTheOther = false;  // the new file's name names another program's file
  bool swapped = false;            // the old file is under the new file's name
  auto removeTemp = [&] {
    if (!tempHoldsTheOther) removeQuietlyIn(folder, tempName);
  };
  // Undoes an exchange: the old file goes back to its name; where even that fails it is left
  // under the new file's name rather than removed.
  auto swapBack = [&] {
    bool back = false;
    try {
      back = exchange(folder, tempName, target.name, shown);
    } catch (const EInOutError&) {
    }
    if (!back) {
      tempHoldsTheOther = true;
      removal.disarm();
    }
  };
  try {
    if (!replacement.fill(temp)) {
      temp.closeQuietly();
      removeTemp();
      return false;
    }
    temp.syncToDisk();
    if (!replacement.stillAsRead) {
      temp.close();
      renameOver(folder, tempName, target.name, shown);
      removal.disarm();
    } else {
      // Locked before it takes the old file's place, and held until the end, so that a patch
      // that opens it there is told that another program holds it, and no patch comes between
      // this one's replacement and its last step.
      temp.lockExclusiveNoWait();
      // The lock belongs to the open file, which a second descriptor keeps open while the
      // first is closed and its close checked.
      lockHolder = FileMaker::make(checked(FileStep::Open, tempPath,
                                           [&] { return ::fcntl(fdOf(temp), F_DUPFD_CLOEXEC, 0); }),
                                   tempPath, placeOf(temp));
      temp.close();
      replacement.stillAsRead(shown, false);
      // Swapped rather than renamed where the system can, so that a write or a rename by another
      // program in the moment between the check and the swap is seen after it and undone. A
      // signal waits until the old file is removed or back, so that it never finds the new
      // file's name naming the old one.
      const interrupt::SignalsHeld held;
      if (exchange(folder, tempName, target.name, shown)) {
        swapped = true;
        try {
          replacement.stillAsRead(tempPath, true);
        } catch (...) {
          swapBack();
          throw;
        }
      } else {
        renameOver(folder, tempName, target.name, shown);
        removal.disarm();
        // Where the disk cannot swap, the old file is checked through the descriptor still
        // held: a game that wrote it right before the rename gets it back as the save.
        try {
          replacement.stillAsRead({}, true);
        } catch (...) {
          renameNewFileOver(target, replacement.putBack);
          throw;
        }
      }
      // The new bytes are the file now; the folder is flushed before the old file goes, and the
      // old file is judged once more: a program that held it open may have written it since.
      try {
        syncFolder(folder);
      } catch (const EInOutError&) {
        folderNotFlushed = true;
      }
      // A check that cannot be made counts as failed: the old file goes back.
      try {
        replacement.stillAsRead({}, true);
      } catch (...) {
        if (swapped) {
          swapBack();
          try {
            syncFolder(folder);
          } catch (const EInOutError&) {
          }
        } else {
          renameNewFileOver(target, replacement.putBack);
        }
        throw;
      }
      if (swapped) removeQuietlyIn(folder, tempName);  // the old file, under the new file's name
      removal.disarm();
      return true;
    }
  } catch (const EInOutError& e) {
    // Told of the file itself: the new file's name is ours alone.
    removeTemp();
    if (e.Path() == tempPath) throw EInOutError(e, shown);
    throw;
  } catch (...) {
    removeTemp();
    throw;
  }
  // The new bytes are the file now; what fails from here on does not undo that.
  try {
    syncFolder(folder);
  } catch (const EInOutError&) {
    folderNotFlushed = true;
  }
  return true;
}

}  // namespace quorvane::fileio::posix
