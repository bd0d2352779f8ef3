#include "save/os_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "save/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::save {

namespace {

fault::Hook& hookSlot() {
  static fault::Hook hook;
  return hook;
}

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
  return hook ? hook(step) : 0;
}

void throwOsError(int err, const fs::path& path) {
  throw EInOutError(windowsErrorFromErrno(err, path));
}

fs::path resolveNameIgnoringCase(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return path;
  fs::path folder = path.parent_path();
  const std::string wanted = path.filename().string();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return path;
  fs::path best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (equalIgnoringAsciiCase(name.string(), wanted) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? path : folder / best;
}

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

FileHandle FileHandle::openIfExists(const fs::path& path, int flags) {
  try {
    return open(path, flags);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorFileNotFound) return FileHandle();
    throw;
  }
}

void FileHandle::lockExclusiveNoWait() {
  lock(LOCK_EX);
}
void FileHandle::lockSharedNoWait() {
  lock(LOCK_SH);
}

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
  if (written < size) throw EInOutError(kErrorShortWrite);
}

void FileHandle::setMode(mode_t mode) {
  const int fake = fault::injected(FileStep::SetMode);
  if (fake > 0) throwOsError(fake, path_);
  if (::fchmod(fd_, mode) < 0) throwOsError(errno, path_);
}

void FileHandle::syncToDisk(FileStep step) {
  const int fake = fault::injected(step);
  if (fake > 0) throwOsError(fake, path_);
  if (::fsync(fd_) < 0) throwOsError(errno, path_);
}

void FileHandle::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) throw EInOutError(kErrorFileNotOpen);
  const int fake = fault::injected(FileStep::Close);
  // close(2) releases the descriptor even when it reports an error, so it is never retried.
  const int result = ::close(fd);
  if (fake > 0) throwOsError(fake, path_);
  if (result < 0 && errno != EINTR) throwOsError(errno, path_);
}

}  // namespace quorvane::save
