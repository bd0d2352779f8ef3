// SPDX-License-Identifier: MIT
#include "save/os_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "save/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::save {

namespace {

// Wraps POSIX file calls in a handle that owns its descriptor and turns a failed call into an
// EInOutError; throwOsError maps errno to a Windows error number on the way. Changing the owner
// and copying attributes answer with a bool instead, so a caller can go on without them. Steps
// named by a FileStep first consult one process-wide hook, whose positive answer stands in for
// errno. openRegular judges links, opens, then checks the file type on the open descriptor before
// any data moves.
fault::Hook& hookSlot() {
  // Built on first use, so a call made during static initialisation finds it ready.
  static fault::Hook hook;
  return hook;
}

// Only a folder that stat can reach counts: one hidden by a permission error reads as missing. A
// bare name or the default empty path counts as present, so ENOENT without a path maps to file not
// found.
bool folderExists(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) return true;  // the working folder
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

int windowsErrorFromErrno(int err, const fs::path& path) {
  switch (err) {
    case ENOENT:
      return folderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return 6;  // ERROR_INVALID_HANDLE
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV:
      return 17;  // ERROR_NOT_SAME_DEVICE
    case ENXIO:
    case ENODEV:
      return 21;  // ERROR_NOT_READY
    case ESPIPE:
      return 25;       // ERROR_SEEK
    case EWOULDBLOCK:  // flock(LOCK_NB) on a file another process holds
    case ETXTBSY:
      return kErrorSharingViolation;
    case EEXIST:
      return 80;  // ERROR_FILE_EXISTS
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case ENOTEMPTY:
      return 145;  // ERROR_DIR_NOT_EMPTY
    case EBUSY:
      return 170;  // ERROR_BUSY
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EFBIG:
    case EOVERFLOW:
      return 223;  // ERROR_FILE_TOO_LARGE
    case EINTR:
      return 995;  // ERROR_OPERATION_ABORTED
    case EIO:
    case ESTALE:
      return 1117;  // ERROR_IO_DEVICE
    case ELOOP:
      return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

void fault::setHook(Hook hook) {
  hookSlot() = std::move(hook);
}

int fault::injected(FileStep step) {
  const Hook& hook = hookSlot();
  // With no hook set the answer is 0 and the real call runs. Callers other than transfer test only
  // for a positive answer, so kShortTransfer (-1) lets their call run as well.
  return hook ? hook(step) : 0;
}

void throwOsError(int err, const fs::path& path) {
  throw EInOutError(windowsErrorFromErrno(err, path), path);
}

fs::path resolveNameIgnoringCase(const fs::path& path) {
  struct stat st {};
  // lstat, so a dangling link counts as found and is not replaced by a name in another case.
  if (::lstat(path.c_str(), &st) == 0) return path;
  fs::path folder = path.parent_path();
  const std::string wanted = path.filename().string();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return path;
  fs::path best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    // The smallest matching name wins, so the result does not hang on the order in which the
    // folder is listed: SAVE3.GAM beats Save3.gam, as 'A' sorts before 'a'.
    if (equalIgnoringAsciiCase(name.string(), wanted) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? path : folder / best;
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    closeQuietly();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileHandle::~FileHandle() {
  closeQuietly();
}

void FileHandle::closeQuietly() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileHandle FileHandle::open(const fs::path& path, int flags, FileStep step) {
  int fd;
  do {
    const int fake = fault::injected(step);
    if (fake > 0) {
      errno = fake;
      fd = -1;
    } else {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    }
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwOsError(errno, path);
  return FileHandle(fd, path);
}

void refusePlantedLinks(const fs::path& path) {
  fs::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
    const fs::path folder = folderOf(at);
    struct stat dir {};
    // With a folder of mode 1777 owned by uid 0 and the tool run by uid 1000, a link of uid 0 or
    // 1000 is followed and one of uid 1001 is refused. Both bits must be set; in other folders the
    // owner of the link is not judged.
    if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
        link.st_uid != dir.st_uid && link.st_uid != ::geteuid()) {
      throw EInOutError(kErrorAccessDenied, path);
    }
    std::error_code ec;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) return;  // gone meanwhile: the open tells what is there now
    // A relative target counts from the folder of the link: data/a pointing to b leads on to
    // data/b.
    at = next.is_absolute() ? next : folder / next;
  }
}

fs::path folderOf(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

void syncFolderOf(const fs::path& path) {
  FileHandle dir = FileHandle::open(folderOf(path), O_RDONLY | O_DIRECTORY, FileStep::OpenFolder);
  dir.syncToDisk(FileStep::SyncFolder);
  dir.close();
}

void removeFile(const fs::path& path) {
  const int fake = fault::injected(FileStep::Remove);
  if (fake > 0) throwOsError(fake, path);
  if (::unlink(path.c_str()) < 0) throwOsError(errno, path);
}

FileHandle FileHandle::openRegular(const fs::path& path, int flags) {
  refusePlantedLinks(path);
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it has no effect on
  // the regular files that are all we go on to use. O_NOCTTY: a terminal never becomes ours.
  FileHandle file = open(path, flags | O_NONBLOCK | O_NOCTTY);
  // The type is read from the descriptor, not the path, so a file swapped in after the opening
  // cannot be mistaken for the one in hand.
  if (!S_ISREG(file.status().st_mode)) throw EInOutError(kErrorAccessDenied, path);
  return file;
}

void FileHandle::lockExclusiveNoWait() {
  lock(LOCK_EX);
}
void FileHandle::lockSharedNoWait() {
  lock(LOCK_SH);
}

// flock ties the lock to the open file description, so it normally lasts until the descriptor is
// closed, and a second open of the same file in this process conflicts as well. LOCK_NB makes a
// held lock fail with EWOULDBLOCK, which maps to the sharing violation.
void FileHandle::lock(int kind) {
  int result;
  do {
    const int fake = fault::injected(FileStep::Lock);
    if (fake > 0) {
      errno = fake;
      result = -1;
    } else {
      result = ::flock(fd_, kind | LOCK_NB);
    }
  } while (result < 0 && errno == EINTR);
  if (result < 0) throwOsError(errno, path_);
}

struct stat FileHandle::status() {
  struct stat st {};
  const int fake = fault::injected(FileStep::Stat);
  if (fake > 0) throwOsError(fake, path_);
  if (::fstat(fd_, &st) < 0) throwOsError(errno, path_);
  return st;
}

namespace {

// Moves `size` bytes with `call(done)` (a pread or pwrite of the bytes not yet moved) until
// all have moved or a call moves none; retries interrupted calls and throws for failed ones.
// Returns the count moved.
template <typename Call>
std::size_t transfer(FileStep step, std::size_t size, const fs::path& path, Call call) {
  std::size_t done = 0;
  // For 100 bytes, a call that moves 60 leads to a next one at done = 60 for the other 40; if that
  // one moves 0, 60 is returned. A size of 0 makes no call at all.
  while (done < size) {
    const int fake = fault::injected(step);
    ssize_t n;
    if (fake == fault::kShortTransfer) {
      n = 0;
    } else if (fake > 0) {
      errno = fake;
      n = -1;
    } else {
      n = call(done);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      throwOsError(errno, path);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

std::size_t FileHandle::readAt(void* buffer, std::size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  return transfer(FileStep::Read, size, path_, [&](std::size_t done) {
    return ::pread(fd_, bytes + done, size - done, offset + static_cast<off_t>(done));
  });
}

void FileHandle::writeAt(const void* buffer, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const std::size_t written = transfer(FileStep::Write, size, path_, [&](std::size_t done) {
    return ::pwrite(fd_, bytes + done, size - done, offset + static_cast<off_t>(done));
  });
  // transfer stops without an error when a call moves nothing, so the shortfall has to be caught
  // here.
  if (written < size) throw EInOutError(kErrorShortWrite, path_);
}

void FileHandle::setMode(mode_t mode) {
  const int fake = fault::injected(FileStep::SetMode);
  if (fake > 0) throwOsError(fake, path_);
  if (::fchmod(fd_, mode) < 0) throwOsError(errno, path_);
}

// fchown may clear the set-user-ID and set-group-ID bits, so a mode that holds them has to be set
// after the owner.
bool FileHandle::setOwner(uid_t uid, gid_t gid) {
  const int fake = fault::injected(FileStep::SetOwner);
  if (fake > 0) return false;
  return ::fchown(fd_, uid, gid) == 0;
}

namespace {

// The names of a file's extended attributes; empty where the file system keeps none.
std::optional<std::vector<std::string>> attributeNames(int fd) {
  // The list can grow between asking for its size and fetching it; after four such misses the
  // names count as unreadable.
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
    // Names lie end to end, each closed by a NUL: user.a and user.b take 14 bytes, and at goes 0,
    // 7, 14.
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

}  // namespace

bool FileHandle::copyAttributesFrom(FileHandle& source) {
  if (fault::injected(FileStep::CopyAttributes) > 0) return false;
  const auto wanted = attributeNames(source.fd_);
  const auto present = attributeNames(fd_);
  if (!wanted || !present) return false;
  // Both lists are read before any change. With user.a and user.b here and user.b and user.c in
  // the source, user.a is removed, user.b overwritten and user.c added.
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(fd_, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *wanted) {
    const auto value = attributeValue(source.fd_, name);
    if (!value || ::fsetxattr(fd_, name.c_str(), value->data(), value->size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

bool FileHandle::isAt(const fs::path& path) {
  struct stat there {};
  // stat follows links, so a link to this file counts too. A path that cannot be examined gives
  // false, while a failing status() on the handle throws.
  return ::stat(path.c_str(), &there) == 0 && identityOf(there) == identityOf(status());
}

void FileHandle::syncToDisk(FileStep step) {
  const int fake = fault::injected(step);
  if (fake > 0) throwOsError(fake, path_);
  if (::fsync(fd_) < 0) throwOsError(errno, path_);
}

void FileHandle::truncate(off_t size) {
  const int fake = fault::injected(FileStep::Write);
  if (fake > 0) throwOsError(fake, path_);
  if (::ftruncate(fd_, size) < 0) throwOsError(errno, path_);
}

void FileHandle::close() {
  // The handle is emptied before anything can throw, so the destructor cannot close the number
  // again after another open has reused it. A second close() throws kErrorFileNotOpen.
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) throw EInOutError(kErrorFileNotOpen, path_);
  // An injected error is raised only after the real close, so a simulated failure leaks no
  // descriptor.
  const int fake = fault::injected(FileStep::Close);
  // close(2) releases the descriptor even when it reports an error, so it is never retried.
  const int result = ::close(fd);
  if (fake > 0) throwOsError(fake, path_);
  if (result < 0 && errno != EINTR) throwOsError(errno, path_);
}

}  // namespace quorvane::save
