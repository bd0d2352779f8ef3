// SPDX-License-Identifier: MIT
// The I/O error code of a Windows error: the error number itself.
#include "fileio/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

int ioErrorCodeOf(int err, const fs::path&) {
  return err;
}

void throwOsError(int err, const fs::path& path) {
  throw EInOutError(ioErrorCodeOf(err, path), path);
}

}  // namespace quorvane::fileio
