#pragma once

#include <string>

#include "save/exception.h"

namespace quorvane::save {

// I/O error codes of our own; the others are Windows error numbers (see os_error.h).
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorSharingViolation = 32;
inline constexpr int kErrorDiskFull = 112;
inline constexpr int kErrorReadBeyondEnd = 100;
inline constexpr int kErrorShortWrite = 101;
inline constexpr int kErrorNoFileName = 102;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorInvalidNumericInput = 106;

// The message text for an I/O error code: "File not found", ..., else "I/O error <code>".
std::string ioErrorText(int code);

// A failed file step: carries the I/O error code and the text chosen by it.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception(ioErrorText(code)), code_(code) {}
  int ErrorCode() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace quorvane::save
