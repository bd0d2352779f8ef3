// SPDX-License-Identifier: MIT
#include "fileio/io_error.h"

namespace quorvane::fileio {

// Turns numeric I/O error codes into words through two switch tables that share no code. The first
// gives the message EInOutError is built with and falls back to the bare number, so that text is
// never empty; the second explains numbers the first leaves bare.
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
    // Code 101, fewer bytes stored than asked; the system's own 112 falls to the default as "I/O
    // error 112" and gets its words from ioErrorReason.
    case kErrorShortWrite:
      return "Disk full";
    case kErrorInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

// Expects codes already mapped by ioErrorCodeOf, not raw errno values: on Linux errno 17 means the
// file exists, which is 80 here, while 17 here means another device.
std::string ioErrorReason(int code) {
  switch (code) {
    case 6:
      return "the file was not open";
    case 8:
      return "not enough memory";
    case 17:
      return "the file is on another device";
    case 19:  // ERROR_WRITE_PROTECT, as Windows tells a read-only disk
      return "the disk is read-only";
    case 21:
      return "the device is not ready";
    case 25:
      return "the file cannot be read at that place";
    case 31:
      return "the system could not do it";
    case kErrorSharingViolation:
      return "another program holds the file or replaced it";
    case 80:
      return "the file exists";
    case 87:
      return "the system refused the request";
    case kErrorDiskFull:
      return "the disk is full";
    case 145:
      return "the folder is not empty";
    case 170:
      return "the file is busy";
    case 206:
      return "the name is too long";
    case 223:
      return "the file would grow past the size limit";
    case 995:
      return "interrupted";
    case 1117:
      return "the device reported an error";
    case 1921:
      return "too many symbolic links on the way";
    // Empty does not prove that ioErrorText has words for the code: 5 has them, 102 has neither.
    default:
      return "";
  }
}

}  // namespace quorvane::fileio
