// SPDX-License-Identifier: MIT
// The I/O error code of an errno: the Windows error number of the same situation.
#include "fileio/io_error.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

bool folderExists(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) return true;  // the working folder
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why the disk holding `path` refuses a write where the error number says only "denied": it is
// mounted read-only, or full (FAT through FUSE answers a write to a full disk with EPERM).
// Asked of the file, or of its folder where the file is not there (yet).
std::string diskReason(int err, const fs::path& path) {
  if (err == EROFS) return "the disk is read-only";
  if ((err != EACCES && err != EPERM) || path.empty()) return "";
  struct statvfs disk {};
  if (::statvfs(path.c_str(), &disk) != 0) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (::statvfs(folder.c_str(), &disk) != 0) return "";
  }
  if (disk.f_flag & ST_RDONLY) return "the disk is read-only";
  // Root may write the blocks kept back for it; anyone else only those available to all.
  const bool full = ::geteuid() == 0 ? disk.f_bfree == 0 : disk.f_bavail == 0;
  if (err == EPERM && full) return "the disk is full";
  return "";
}

}  // namespace

int ioErrorCodeOf(int err, const fs::path& path) {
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

void throwOsError(int err, const fs::path& path) {
  EInOutError error(ioErrorCodeOf(err, path), path);
  error.setReason(diskReason(err, path));
  throw error;
}

}  // namespace quorvane::fileio
