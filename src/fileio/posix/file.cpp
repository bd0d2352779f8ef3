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
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "fileio/io_error.h"
#include "fileio/posix/checked.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// True for a link that someone else may have planted: in a folder that others than its owner
// may write to (everyone, or its group, as in a game folder shared with a group, set-group-ID or
// not), only root, the folder's owner and the user running the tool are trusted with links.
bool isPlantedLink(const struct stat& link, const fs::path& folder) {
  struct stat dir {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 &&
         (dir.st_mode & (S_IWOTH | S_IWGRP)) && link.st_uid != 0 && link.st_uid != dir.st_uid &&
         link.st_uid != ::geteuid();
}

// Refuses (code 5) to follow a symbolic link that someone else may have planted, anywhere on
// the way to `path`: each folder of the path and each link of a chain is resolved as the system
// would resolve it, and every link met is judged in the folder that holds it.
void refusePlantedLinks(const fs::path& path) {
  // What is still to be walked, last component first, and the folder reached so far, which
  // holds no link: ".." then steps back within it.
  std::vector<fs::path> ahead;
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty()) ahead.push_back(part);
  }
  std::reverse(ahead.begin(), ahead.end());
  fs::path reached = path.root_path();
  int links = 0;
  while (!ahead.empty()) {
    const fs::path part = std::move(ahead.back());
    ahead.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      if (reached.empty() || reached.filename() == "..") {
        reached /= "..";
      } else if (reached.has_relative_path()) {
        reached = reached.parent_path();
      }
      continue;
    }
    const fs::path at = reached / part;
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0) return;  // missing: the open tells what is there
    if (!S_ISLNK(link.st_mode)) {
      reached = at;
      continue;
    }
    if (isPlantedLink(link, reached)) throw EInOutError(kErrorAccessDenied, path);
    if (++links > 40) return;  // the open fails with a loop of links
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return;  // gone meanwhile: the open tells what is there now
    std::vector<fs::path> parts;
    for (const fs::path& p : target.relative_path()) {
      if (!p.empty()) parts.push_back(p);
    }
    ahead.insert(ahead.end(), parts.rbegin(), parts.rend());
    if (target.is_absolute()) reached = target.root_path();
  }
}

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileState stateOf(const struct stat& st) {
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return {identityOf(st), static_cast<std::uint64_t>(st.st_size), ns(st.st_ctim), ns(st.st_mtim)};
}

int openChecked(const fs::path& path, int flags, FileStep step) {
  return posix::checked(step, path, [&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0600); });
}

}  // namespace

struct stat posix::statusOf(File& file) {
  struct stat st {};
  posix::checked(FileStep::Stat, file.path(), [&] { return ::fstat(fdOf(file), &st); });
  return st;
}

File File::openExisting(const fs::path& path, Access access, FileStep step) {
  refusePlantedLinks(path);
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it has no effect on
  // the regular files that are all we go on to use. O_NOCTTY: a terminal never becomes ours.
  const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  try {
    fd = openChecked(path, flags, step);
  } catch (const EInOutError&) {
    // A socket or device refuses the open with an error of its own: anything but a regular
    // file is refused alike.
    struct stat there {};
    if (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
      throw EInOutError(kErrorAccessDenied, path);
    }
    throw;
  }
  File file(fd, path);
  const struct stat st = posix::statusOf(file);
  if (!S_ISREG(st.st_mode)) throw EInOutError(kErrorAccessDenied, path);
  file.identity_ = identityOf(st);
  return file;
}

File File::createNew(const fs::path& path, FileStep step) {
  return File(openChecked(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, step), path);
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

std::optional<FileState> File::stateAt(const fs::path& path) {
  struct stat there {};
  if (::stat(path.c_str(), &there) != 0 || identityOf(there) != identity()) return std::nullopt;
  return stateOf(there);
}

bool File::keepsIndexAcrossMounts() {
  constexpr decltype(statfs::f_type) kFuse = 0x65735546;  // FUSE_SUPER_MAGIC
  struct statfs fs {};
  return ::fstatfs(static_cast<int>(handle_), &fs) != 0 || fs.f_type != kFuse;
}

bool mayWriteWithoutOpening(const fs::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::uint32_t linkCountAt(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint32_t>(st.st_nlink) : 0;
}

std::uint32_t File::linkCount() {
  return static_cast<std::uint32_t>(posix::statusOf(*this).st_nlink);
}

bool File::mayBeWritten() {
  return (posix::statusOf(*this).st_mode & 0222) != 0;
}

bool File::isAt(const fs::path& path) {
  struct stat there {};
  return ::stat(path.c_str(), &there) == 0 && identityOf(there) == identity();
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
  const fs::path folder = folderOf(path);
  File dir(openChecked(folder, O_RDONLY | O_DIRECTORY, FileStep::OpenFolder), folder);
  dir.syncToDisk(FileStep::SyncFolder);
  dir.close();
}

void removeFile(const fs::path& path) {
  posix::checked(FileStep::Remove, path, [&] { return ::unlink(path.c_str()); });
}

std::vector<std::string> argumentsInUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

fs::path programFile() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

void printInUtf8() {}

}  // namespace quorvane::fileio
