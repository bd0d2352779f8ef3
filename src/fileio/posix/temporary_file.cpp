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

namespace fs = std::filesystem;

namespace quorvane::fileio::posix {

namespace {

// A name in the file's folder that no save slot or name list ever matches: it starts with a
// dot and ends in a random suffix.
fs::path temporaryNameFor(const fs::path& target) {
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
  return target.parent_path() / (temporaryPrefixFor(target) + suffix);
}

File createTemporaryBeside(const fs::path& target, interrupt::PendingRemoval& removal) {
  for (int attempt = 0;; ++attempt) {
    try {
      return removal.create(temporaryNameFor(target), FileStep::CreateTemp);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != 80 || attempt >= 16) throw;  // 80: the name exists, draw another
    }
  }
}

// Swaps the two names' files where the file system can (true); false where it cannot, with
// nothing changed.
bool exchange(const fs::path& a, const fs::path& b) {
  for (;;) {
    const int fake = fault::injected(FileStep::Rename);
    const int result = fake > 0
                           ? (errno = fake, -1)
                           : ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    if (result == 0) {
      fault::succeeded(FileStep::Rename);
      return true;
    }
    if (errno == EINTR) continue;
    // Not offered by this file system (FUSE, older kernels): the caller renames.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return false;
    throwOsError(errno, b);
  }
}

void renameOver(const fs::path& from, const fs::path& to) {
  checked(FileStep::Rename, to, [&] { return ::rename(from.c_str(), to.c_str()); });
}

}  // namespace

std::string temporaryPrefixFor(const fs::path& target) {
  return "." + target.filename().string() + ".quorvane-";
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

bool replaceThroughTemporary(const fs::path& target, const Replacement& replacement,
                             bool& folderNotFlushed) {
  interrupt::PendingRemoval removal;
  File temp;
  try {
    temp = createTemporaryBeside(target, removal);
  } catch (const EInOutError& e) {
    // A folder that takes no new file.
    if (replacement.giveUpWhereNoNewFile && e.ErrorCode() == kErrorAccessDenied) return false;
    throw EInOutError(e, target);
  }
  const fs::path tempPath = temp.path();
  bool tempHoldsTheOther = false;  // the new file's name names another program's file
  auto removeTemp = [&] {
    if (!tempHoldsTheOther) removeQuietly(tempPath);
  };
  try {
    if (!replacement.fill(temp)) {
      temp.closeQuietly();
      removeQuietly(tempPath);
      return false;
    }
    temp.syncToDisk();
    temp.close();
    if (!replacement.stillAsRead) {
      renameOver(tempPath, target);
    } else {
      replacement.stillAsRead(target, false);
      // Swapped rather than renamed where the system can, so that a write or a rename by another
      // program in the moment between the check and the swap is seen after it and undone. A
      // signal waits until the old file is removed or back, so that it never finds the new
      // file's name naming the old one.
      const interrupt::SignalsHeld held;
      if (exchange(tempPath, target)) {
        try {
          replacement.stillAsRead(tempPath, true);
        } catch (...) {
          // The other program's file goes back to its name; where even that fails it is left
          // under the new file's name rather than removed.
          bool back = false;
          try {
            back = exchange(tempPath, target);
          } catch (const EInOutError&) {
          }
          if (!back) {
            tempHoldsTheOther = true;
            removal.disarm();
          }
          throw;
        }
        removeQuietly(tempPath);  // the old file, under the new file's old name
        removal.disarm();
      } else {
        renameOver(tempPath, target);
      }
    }
  } catch (const EInOutError& e) {
    // Told of the file itself: the new file's name is ours alone.
    removeTemp();
    if (e.Path() == tempPath) throw EInOutError(e, target);
    throw;
  } catch (...) {
    removeTemp();
    throw;
  }
  removal.disarm();
  // The new bytes are the file now; what fails from here on does not undo that.
  try {
    syncFolderOf(target);
  } catch (const EInOutError&) {
    folderNotFlushed = true;
  }
  return true;
}

}  // namespace quorvane::fileio::posix
