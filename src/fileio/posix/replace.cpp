// SPDX-License-Identifier: MIT
// Replacing a file's first bytes on POSIX: a new file beside it that takes its owner, group,
// mode and extended attributes, flushed and renamed over it.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fileio/io_error.h"
#include "fileio/journal.h"
#include "fileio/posix/checked.h"
#include "fileio/posix/folder.h"
#include "fileio/posix/temporary_file.h"
#include "fileio/replace.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// The names of a file's extended attributes; empty where the file system keeps none.
std::optional<std::vector<std::string>> attributeNames(int fd) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    if (size == 0) return std::vector<std::string>{};
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == ERANGE) continue;  // grew meanwhile
      return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string name(buffer.c_str() + at);
      at += name.size() + 1;
      if (!name.empty()) names.push_back(name);
    }
    return names;
  }
  return std::nullopt;
}

std::optional<std::string> attributeValue(int fd, const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

// Makes the extended attributes of `to` (its access control list among them) those of `from`:
// copies each one and removes any `from` lacks. False where one cannot be copied or removed.
bool copyAttributes(int from, int to) {
  if (fault::injected(FileStep::CopyAttributes) > 0) return false;
  const auto wanted = attributeNames(from);
  const auto present = attributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *wanted) {
    const auto value = attributeValue(from, name);
    if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

// Gives `temp`, already written, the owner, group, mode and extended attributes of `file`;
// false where it cannot. After the last write, since a write by anyone but root clears the
// set-id bits; the mode after the owner, since a change of owner clears them too.
bool takeOwnerModeAndAttributes(File& temp, File& file) {
  const struct stat want = posix::statusOf(file);
  const struct stat made = posix::statusOf(temp);
  if ((made.st_uid != want.st_uid || made.st_gid != want.st_gid) &&
      !posix::setOwner(temp, want.st_uid, want.st_gid)) {
    return false;
  }
  const bool set = posix::setModeWhereKept(temp, want.st_mode & 07777);
  if (!copyAttributes(posix::fdOf(file), posix::fdOf(temp))) return false;
  // The system may drop a set-group-ID bit it does not let this user set, and a disk that
  // keeps no modes shows one of its own.
  return (set && (want.st_mode & (S_ISUID | S_ISGID)) == 0) ||
         (posix::statusOf(temp).st_mode & 07777) == (want.st_mode & 07777);
}

// Copies the bytes of `from` past the first `start` to the same place in `to`, through a
// buffer; the holes of a sparse file (as the system tells them) are skipped, so that they stay
// holes instead of becoming as many bytes on disk.
void copyTail(File& from, File& to, std::uint64_t start) {
  // The size now, not at the open: the tail is copied as the file holds it under our lock.
  const std::uint64_t fileSize = from.size();
  if (fileSize <= start) return;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint64_t offset = start; offset < fileSize;) {
    // Where the system cannot tell holes (ENXIO: none past here), every byte is data.
    const off_t data = ::lseek(posix::fdOf(from), static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;
    if (data >= 0) offset = static_cast<std::uint64_t>(data);
    const off_t hole = data < 0 ? -1 : ::lseek(posix::fdOf(from), data, SEEK_HOLE);
    const std::uint64_t end = hole < 0 ? fileSize : std::min<std::uint64_t>(hole, fileSize);
    while (offset < end) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - offset));
      const std::size_t n = from.readAt(buffer.data(), want, offset);
      if (n == 0) return;  // shorter than it was: the file is held, so nothing to copy
      to.writeAt(buffer.data(), n, offset);
      offset += n;
    }
  }
  // A hole at the end is made by the size alone (asked only then: FAT through FUSE refuses to
  // grow a file so).
  if (to.size() < fileSize) to.truncate(fileSize);
}

}  // namespace

fs::path backend::replacementTarget(const fs::path&, const File& file) {
  return posix::placeOf(file).path();
}

void backend::removeLeftovers(const fs::path& target, const File* held) {
  try {
    posix::removeLeftoversAt(
        held ? posix::placeOf(*held) : posix::walk(target, posix::LastName::Keep), target);
  } catch (const EInOutError&) {
    // The steps that need the folder will tell.
  }
}

void posix::removeLeftoversAt(const Place& place, const fs::path& target) {
  const std::string prefix = temporaryPrefixFor(place.name);
  const std::string journal = journalPathFor(target).filename().string();
  const int fd = openForReading(*place.folder);
  if (fd < 0) return;  // the steps that need the folder will tell
  // The folder's entries read straight into a buffer on the stack: the C library's own
  // reading of a folder takes 32 KiB of memory for it.
  alignas(dirent64) char entries[4096];
  for (;;) {
    const ssize_t got = ::getdents64(fd, entries, sizeof entries);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name.size() > prefix.size() && name.starts_with(prefix) && name != journal) {
        ::unlinkat(place.folder->fd, entry->d_name, 0);
      }
    }
  }
  ::close(fd);
}

bool backend::replaceThroughNewFile(File& file, const fs::path& target,
                                    std::span<const std::uint8_t> bytes,
                                    const StillAsRead& stillAsRead, bool& folderNotFlushed) {
  // The new file could not be removed there if anything failed, and the rename itself, which
  // takes the old file's name away, would be refused.
  if (folderRefusesRemoval(target, &file)) return false;
  posix::Replacement replacement;
  replacement.fill = [&](File& temp) {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    copyTail(file, temp, bytes.size());
    return takeOwnerModeAndAttributes(temp, file);
  };
  replacement.putBack = [&](File& temp) {
    copyTail(file, temp, 0);
    return takeOwnerModeAndAttributes(temp, file);
  };
  replacement.stillAsRead = stillAsRead;
  replacement.giveUpWhereNoNewFile = true;
  return posix::replaceThroughTemporary(posix::placeOf(file), replacement, folderNotFlushed);
}

bool backend::folderRefusesRemoval(const fs::path& target, const File* held) {
  try {
    return posix::refusesRemoval(
        *(held ? posix::placeOf(*held) : posix::walk(target, posix::LastName::Keep)).folder);
  } catch (const EInOutError&) {
    return false;  // the steps that need the folder will tell
  }
}

bool posix::refusesRemoval(const Folder& folder) {
  const int fd = openForReading(folder);
  if (fd < 0) return false;  // the steps that need the folder will tell
  int flags = 0;
  const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
  ::close(fd);
  return appendOnly;
}

backend::Permissions backend::permissionsOf(File& file) {
  return posix::statusOf(file).st_mode & 07777;
}

bool backend::restorePermissions(File& file, Permissions permissions) {
  if ((posix::statusOf(file).st_mode & 07777) == permissions) return true;
  return ::fchmod(posix::fdOf(file), static_cast<mode_t>(permissions)) == 0;
}

void backend::shareLikeSave(File& journal, File& save) {
  const struct stat st = posix::statusOf(save);
  if (!posix::setOwner(journal, st.st_uid, st.st_gid))
    posix::setOwner(journal, static_cast<uid_t>(-1), st.st_gid);
  posix::setModeWhereKept(journal, st.st_mode & 0666);
}

}  // namespace quorvane::fileio
