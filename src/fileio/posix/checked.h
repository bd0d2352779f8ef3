// SPDX-License-Identifier: MIT
#pragma once

// The one way the POSIX backend calls the system: the fault seam first, then the call, retried
// while a signal interrupts it, and a failure thrown as EInOutError. Internal to fileio/posix.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "fileio/fault.h"
#include "fileio/file.h"
#include "fileio/io_error.h"

namespace quorvane::fileio::posix {

// Runs `call` (a system call returning a negative value and errno on failure) as `step` on
// `path` and returns its result.
template <typename Call>
auto checked(FileStep step, const std::filesystem::path& path, Call call) {
  for (;;) {
    const int fake = fault::injected(step);
    decltype(call()) result = -1;
    if (fake > 0) {
      errno = fake;  // an injected failure takes the path of a real one, EINTR's retry included
    } else {
      result = call();
    }
    if (result >= 0) {
      fault::succeeded(step);
      return result;
    }
    if (errno != EINTR) throwOsError(errno, path);
  }
}

inline int fdOf(const File& file) {
  return static_cast<int>(file.native());
}

// The file's status; a failure throws.
struct stat statusOf(File& file);

}  // namespace quorvane::fileio::posix
