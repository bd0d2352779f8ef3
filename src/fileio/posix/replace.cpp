// SPDX-License-Identifier: MIT
// Replacing a file's first bytes on POSIX: a new file beside it that takes its owner, group,
// mode and extended attributes, flushed and renamed over it.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "fileio/backend.h"
#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "fileio/journal.h"
#include "fileio/posix/checked.h"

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

// Gives the file to `uid` and `gid` (-1 keeps one); false when we may not.
bool setOwner(File& file, uid_t uid, gid_t gid) {
  if (fault::injected(FileStep::SetOwner) > 0) return false;
  return ::fchown(posix::fdOf(file), uid, gid) == 0;
}

void setMode(File& file, mode_t mode) {
  posix::checked(FileStep::SetMode, file.path(), [&] { return ::fchmod(posix::fdOf(file), mode); });
}

std::string temporaryPrefixFor(const fs::path& target) {
  return "." + target.filename().string() + ".quorvane-";
}

// A name in the file's folder that no save slot or name list ever matches: it starts with a
// dot and ends in a random suffix.
fs::path temporaryNameFor(const fs::path& target) {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) suffix += kDigits[generator() % 36];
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

// Gives `temp`, already written, the owner, group, mode and extended attributes of `file`;
// false where it cannot. After the last write, since a write by anyone but root clears the
// set-id bits; the mode after the owner, since a change of owner clears them too.
bool takeOwnerModeAndAttributes(File& temp, File& file) {
  const struct stat want = posix::statusOf(file);
  const struct stat made = posix::statusOf(temp);
  if ((made.st_uid != want.st_uid || made.st_gid != want.st_gid) &&
      !setOwner(temp, want.st_uid, want.st_gid)) {
    return false;
  }
  setMode(temp, want.st_mode & 07777);
  if (!copyAttributes(posix::fdOf(file), posix::fdOf(temp))) return false;
  // The system may drop a set-group-ID bit it does not let this user set.
  return (posix::statusOf(temp).st_mode & 07777) == (want.st_mode & 07777);
}

// Copies the bytes of `from` past the first `start` to the same place in `to`.
void copyTail(File& from, File& to, std::uint64_t start) {
  // The size now, not at the open: the tail is copied as the file holds it under our lock.
  const std::uint64_t fileSize = from.size();
  if (fileSize <= start) return;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint64_t offset = start; offset < fileSize;) {
    const std::size_t n = from.readAt(buffer.data(), buffer.size(), offset);
    if (n == 0) break;
    to.writeAt(buffer.data(), n, offset);
    offset += n;
  }
}

void renameOver(const fs::path& from, const fs::path& to) {
  posix::checked(FileStep::Rename, to, [&] { return ::rename(from.c_str(), to.c_str()); });
}

}  // namespace

fs::path backend::replacementTarget(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target;
}

void backend::removeLeftovers(const fs::path& target) {
  const std::string prefix = temporaryPrefixFor(target);
  const std::string journal = journalPathFor(target).filename().string();
  std::error_code ec;
  for (auto it = fs::directory_iterator(folderOf(target), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name != journal) {
      removeQuietly(it->path());
    }
  }
}

bool backend::replaceThroughNewFile(File& file, const fs::path& target,
                                    std::span<const std::uint8_t> bytes, bool& folderNotFlushed) {
  // The new file could not be removed there if anything failed, and the rename itself, which
  // takes the old file's name away, would be refused.
  if (folderRefusesRemoval(target)) return false;
  interrupt::PendingRemoval removal;
  File temp;
  try {
    temp = createTemporaryBeside(target, removal);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorAccessDenied) return false;  // a folder that takes no new file
    throw EInOutError(e.ErrorCode(), target);
  }
  const fs::path tempPath = temp.path();
  try {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    copyTail(file, temp, bytes.size());
    if (!takeOwnerModeAndAttributes(temp, file)) {
      temp.closeQuietly();
      removeQuietly(tempPath);
      return false;
    }
    temp.syncToDisk();
    temp.close();
    // Another program may have put a file of its own in the path's place meanwhile.
    if (!file.isAt(target)) throw EInOutError(kErrorSharingViolation, target);
    renameOver(tempPath, target);
  } catch (const EInOutError& e) {
    // Told of the file itself: the new file's name is ours alone.
    removeQuietly(tempPath);
    throw EInOutError(e.ErrorCode(), target);
  } catch (...) {
    removeQuietly(tempPath);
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

void writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes, File& like) {
  // The caller holds `like` exclusively, so no other run writes this copy now: whatever an
  // earlier, killed one left beside it is ours to remove.
  backend::removeLeftovers(path);
  // A new file there could not be removed after a failure, nor renamed into place.
  if (backend::folderRefusesRemoval(path)) throw EInOutError(kErrorAccessDenied, path);
  interrupt::PendingRemoval removal;
  File temp;
  try {
    temp = createTemporaryBeside(path, removal);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), path);
  }
  const fs::path tempPath = temp.path();
  try {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    // Owner and group where we may give them; the set-id bits only with both.
    const struct stat want = posix::statusOf(like);
    const bool owned = setOwner(temp, want.st_uid, want.st_gid);
    if (!owned) setOwner(temp, static_cast<uid_t>(-1), want.st_gid);
    setMode(temp, want.st_mode & (owned ? 07777 : 0777));
    temp.syncToDisk();
    temp.close();
    renameOver(tempPath, path);
  } catch (const EInOutError& e) {
    removeQuietly(tempPath);
    throw EInOutError(e.ErrorCode(), path);
  } catch (...) {
    removeQuietly(tempPath);
    throw;
  }
  removal.disarm();
  // The caller's own write in the same folder flushes it again and tells when that fails.
  try {
    syncFolderOf(path);
  } catch (const EInOutError&) {
  }
}

bool backend::folderRefusesRemoval(const fs::path& target) {
  const fs::path folder = folderOf(target);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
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
  if (!setOwner(journal, st.st_uid, st.st_gid))
    setOwner(journal, static_cast<uid_t>(-1), st.st_gid);
  setMode(journal, st.st_mode & 0666);
}

namespace {

// Calls a reentrant lookup of the user or group database (getpwuid_r, getgrgid_r) with a
// buffer that grows until the entry fits; false where there is no entry.
template <typename Entry, typename Lookup>
bool lookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup) {
  for (buffer.resize(4096); buffer.size() <= (std::size_t{1} << 24);
       buffer.resize(buffer.size() * 4)) {
    Entry* result = nullptr;
    const int err = lookup(&entry, buffer.data(), buffer.size(), &result);
    if (err == ERANGE) continue;
    return err == 0 && result != nullptr;
  }
  return false;
}

// True when the group database makes `uid` a member of `gid`: as the user's primary group or
// as a listed member.
bool isGroupMember(uid_t uid, gid_t gid) {
  struct passwd user {};
  std::vector<char> userBuffer;
  if (!lookUp(user, userBuffer, [&](passwd* e, char* b, std::size_t n, passwd** r) {
        return ::getpwuid_r(uid, e, b, n, r);
      })) {
    return false;
  }
  if (user.pw_gid == gid) return true;
  struct group members {};
  std::vector<char> groupBuffer;
  if (!lookUp(members, groupBuffer, [&](group* e, char* b, std::size_t n, group** r) {
        return ::getgrgid_r(gid, e, b, n, r);
      })) {
    return false;
  }
  for (char** member = members.gr_mem; member && *member; ++member) {
    if (std::strcmp(*member, user.pw_name) == 0) return true;
  }
  return false;
}

}  // namespace

// A journal is used only when its owner could have written the file: root, the user running
// the tool, the file's owner, a member of the file's group by the group database where the
// mode lets the group write, or anyone where the mode lets everyone write.
bool backend::mayTrustJournal(File& journal, File& save) {
  const struct stat j = posix::statusOf(journal);
  const struct stat s = posix::statusOf(save);
  return j.st_uid == 0 || j.st_uid == ::geteuid() || j.st_uid == s.st_uid ||
         (s.st_mode & S_IWOTH) || ((s.st_mode & S_IWGRP) && isGroupMember(j.st_uid, s.st_gid));
}

}  // namespace quorvane::fileio
