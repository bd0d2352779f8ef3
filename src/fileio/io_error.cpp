// SPDX-License-Identifier: MIT
#include "fileio/io_error.h"

namespace quorvane::fileio {

std::string ioErrorText(int code) {
  switch (code) {
    case kErrorFileNotFound:
      return "File not found";
    case kErrorPathNotFound:
      return "Invalid filename";
    case kErrorTooManyOpenFiles:
      return "Too many open files";
    case kErrorAccessDenied:
      return "File access denied";
    case kErrorReadBeyondEnd:
      return "Read beyond end of file";
    case kErrorShortWrite:
      return "Disk full";
    case kErrorInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace quorvane::fileio
