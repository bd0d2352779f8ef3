// SPDX-License-Identifier: MIT
// The file handle on POSIX: open(2), pread/pwrite, flock, fsync.
#include "fileio/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "fileio/io_error.h"
#include "fileio/posix/checked.h"
#include "fileio/posix/folder.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileState stateOf(const struct stat& st) {
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return {identityOf(st), static_cast<std::uint64_t>(st.st_size), ns(st.st_ctim), ns(st.st_mtim)};
}

}  // namespace

struct stat posix::statusOf(File& file) {
  struct stat st {};
  posix::checked(FileStep::Stat, file.path(), [&] { return ::fstat(fdOf(file), &st); });
  return st;
}

File File::openExisting(const fs::path& path, Access access, FileStep step) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it has no effect on
  // the regular files that are all we go on to use. O_NOCTTY: a terminal never becomes ours.
  const int flags =
      (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  // A link put at the last name after the walk judged what stood there fails the open
  // (O_NOFOLLOW), and the path is walked again, judging the link; one that keeps coming back is
  // someone playing with the name.
  for (int attempt = 0; attempt < 8; ++attempt) {
    posix::Place place = posix::walk(path, posix::LastName::Follow);
    struct stat there {};
    if (::fstatat(place.folder->fd, place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(there.st_mode)) continue;
      // A FIFO, socket, device or folder is refused before it is opened.
      if (!S_ISREG(there.st_mode)) throw EInOutError(kErrorAccessDenied, path);
    }
    bool linkMet = false;
    const int fd = posix::checked(step, path, [&] {
      const int opened = ::openat(place.folder->fd, place.name.c_str(), flags);
      linkMet = opened < 0 && errno == ELOOP;
      return linkMet ? 0 : opened;
    });
    if (linkMet) continue;
    File file = posix::FileMaker::make(fd, path, std::move(place));
    // Judged by what was opened, not by the name.
    const struct stat st = posix::statusOf(file);
    if (!S_ISREG(st.st_mode)) throw EInOutError(kErrorAccessDenied, path);
    file.identity_ = identityOf(st);
    return file;
  }
  throw EInOutError(kErrorAccessDenied, path);
}

File File::createNew(const fs::path& path, FileStep step) {
  return posix::createAt(posix::walk(path, posix::LastName::Keep), path, step);
}

void File::closeQuietly() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
  identity_.reset();
}

void File::close() {
  identity_.reset();
  const Native fd = std::exchange(handle_, kClosed);
  if (fd == kClosed) throw EInOutError(kErrorFileNotOpen, path_);
  const int fake = fault::injected(FileStep::Close);
  // close(2) releases the descriptor even when it reports an error, so it is never retried.
  const int result = ::close(static_cast<int>(fd));
  if (fake > 0) throwOsError(fake, path_);
  if (result < 0 && errno != EINTR) throwOsError(errno, path_);
}

std::uint64_t File::size() {
  return static_cast<std::uint64_t>(posix::statusOf(*this).st_size);
}

FileIdentity File::identity() {
  if (!identity_) identity_ = identityOf(posix::statusOf(*this));
  return *identity_;
}

FileState File::state() {
  return stateOf(posix::statusOf(*this));
}

namespace {

// The status of what stands at `path`, a link not followed: looked up in `file`'s own folder
// where `path` names an entry of it, else walked to.
std::optional<struct stat> statusAt(const File& file, const fs::path& path) {
  std::optional<posix::Place> place;
  if (file.folder() && path.parent_path() == file.folder()->path) {
    place = posix::Place{file.folder(), path.filename().string()};
  } else {
    try {
      place = posix::walk(path, posix::LastName::Follow);
    } catch (const EInOutError&) {
      return std::nullopt;
    }
  }
  struct stat there {};
  if (::fstatat(place->folder->fd, place->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return there;
}

}  // namespace

std::optional<FileState> File::stateAt(const fs::path& path) {
  const std::optional<struct stat> there = statusAt(*this, path);
  if (!there || identityOf(*there) != identity()) return std::nullopt;
  return stateOf(*there);
}

bool File::keepsIndexAcrossMounts() {
  constexpr decltype(statfs::f_type) kFuse = 0x65735546;  // FUSE_SUPER_MAGIC
  struct statfs fs {};
  return ::fstatfs(static_cast<int>(handle_), &fs) != 0 || fs.f_type != kFuse;
}

bool mayWriteWithoutOpening(const fs::path& path) {
  try {
    const posix::Place place = posix::walk(path, posix::LastName::Follow);
    return ::faccessat(place.folder->fd, place.name.c_str(), W_OK,
                       AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
  } catch (const EInOutError&) {
    return false;
  }
}

std::uint32_t linkCountAt(const fs::path& path) {
  const std::optional<struct stat> there = statusAt(File(), path);
  return there && S_ISREG(there->st_mode) ? static_cast<std::uint32_t>(there->st_nlink) : 0;
}

std::uint32_t File::linkCount() {
  return static_cast<std::uint32_t>(posix::statusOf(*this).st_nlink);
}

bool File::mayBeWritten() {
  return (posix::statusOf(*this).st_mode & 0222) != 0;
}

bool File::isAt(const fs::path& path) {
  const std::optional<struct stat> there = statusAt(*this, path);
  return there && identityOf(*there) == identity();
}

void File::lockExclusiveNoWait() {
  posix::checked(FileStep::Lock, path_,
                 [&] { return ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB); });
}

void File::lockSharedNoWait() {
  posix::checked(FileStep::Lock, path_,
                 [&] { return ::flock(static_cast<int>(handle_), LOCK_SH | LOCK_NB); });
}

namespace {

// Moves `size` bytes with `call(done, ask)` (a pread or pwrite of `ask` of the bytes not yet
// moved) until all have moved or a call moves none; returns the count moved. Like
// posix::checked, but a hook may also make a call move nothing, or half.
template <typename Call>
std::size_t transfer(FileStep step, std::size_t size, const fs::path& path, Call call) {
  std::size_t done = 0;
  while (done < size) {
    const int fake = fault::injected(step);
    if (fake == fault::kShortTransfer) break;
    ssize_t n = -1;
    if (fake > 0) {
      errno = fake;
    } else {
      n = call(done, fake == fault::kHalfTransfer ? std::max<std::size_t>(1, (size - done) / 2)
                                                  : size - done);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      throwOsError(errno, path);
    }
    fault::succeeded(step);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

std::size_t File::readAt(void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  return transfer(FileStep::Read, size, path_, [&](std::size_t done, std::size_t ask) {
    return ::pread(static_cast<int>(handle_), bytes + done, ask, static_cast<off_t>(offset + done));
  });
}

void File::writeAt(const void* buffer, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const std::size_t written =
      transfer(FileStep::Write, size, path_, [&](std::size_t done, std::size_t ask) {
        return ::pwrite(static_cast<int>(handle_), bytes + done, ask,
                        static_cast<off_t>(offset + done));
      });
  if (written < size) throw EInOutError(kErrorShortWrite, path_);
}

void File::truncate(std::uint64_t size) {
  posix::checked(FileStep::Write, path_,
                 [&] { return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)); });
}

void File::syncToDisk(FileStep step) {
  posix::checked(step, path_, [&] { return ::fsync(static_cast<int>(handle_)); });
}

void syncFolderOf(const fs::path& path) {
  std::optional<posix::Place> place;
  try {
    place = posix::walk(path, posix::LastName::Keep);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), folderOf(path));
  }
  posix::syncFolder(*place->folder);
}

void removeFile(const fs::path& path) {
  const posix::Place place = posix::walk(path, posix::LastName::Keep);
  posix::checked(FileStep::Remove, path,
                 [&] { return ::unlinkat(place.folder->fd, place.name.c_str(), 0); });
}

void removeQuietly(const fs::path& path) noexcept {
  try {
    const posix::Place place = posix::walk(path, posix::LastName::Keep);
    ::unlinkat(place.folder->fd, place.name.c_str(), 0);
  } catch (...) {
  }
}

}  // namespace quorvane::fileio
