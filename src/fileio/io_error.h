// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "text/exception.h"

namespace quorvane::fileio {

// I/O error codes. 100 to 106 are our own; the others are the Windows error numbers of the
// same situation, which every OS error is mapped to (on Windows they are the system's own).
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

// What a code whose text is only "I/O error <code>" means, in a few plain words ("another
// program holds the file"), where the number alone would mislead a reader who knows the
// system's own numbers; empty for every other code.
std::string ioErrorReason(int code);

// Throws EInOutError for `err`, an OS error number (errno on POSIX, GetLastError() on Windows),
// met while working on `path`; a refusal by a disk that is read-only or full carries that
// reason, since the code alone would tell the user only that access was denied.
[[noreturn]] void throwOsError(int err, const std::filesystem::path& path);

// The I/O error code of an OS error: on Windows the error number itself; on POSIX the Windows
// error number of the same situation, so that no OS number lands on one of our own codes by
// accident. `path` tells a missing file (2) from a missing folder (3).
int ioErrorCodeOf(int err, const std::filesystem::path& path = {});

// A failed file step: carries the I/O error code and the text chosen by it, and the file it
// failed on where there is one (the window shows the text alone; the command line names the
// file too).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code, std::filesystem::path path = {})
      : Exception(ioErrorText(code)), code_(code), path_(std::move(path)) {}
  // The same failure told of another file (the save, for a step on a file of its own), its
  // reason kept.
  EInOutError(const EInOutError& failure, std::filesystem::path path)
      : EInOutError(failure.code_, std::move(path)) {
    reason_ = failure.reason_;
  }
  int ErrorCode() const noexcept { return code_; }
  const std::filesystem::path& Path() const noexcept { return path_; }
  // What the disk said of the failure where the code does not say it ("the disk is
  // read-only", "the disk is full" for a refusal); empty otherwise.
  const std::string& Reason() const noexcept { return reason_; }
  void setReason(std::string reason) { reason_ = std::move(reason); }

 protected:
  // A failure whose code alone would not tell the user what to do.
  EInOutError(int code, std::filesystem::path path, const std::string& text)
      : Exception(text), code_(code), path_(std::move(path)) {}

 private:
  int code_;
  std::filesystem::path path_;
  std::string reason_;
};

// Something stands at the name of a file's rollback journal that the tool will not use or could
// not remove, so that the file is not patched; the text says what to do. Code 5, as for any
// refusal.
class EJournalInTheWay : public EInOutError {
 public:
  EJournalInTheWay(std::filesystem::path journal, const std::string& text)
      : EInOutError(kErrorAccessDenied, std::move(journal), text) {}
};

}  // namespace quorvane::fileio

namespace quorvane::fileio {

// Another program wrote the file between its read and its replacement (a game that takes no
// lock): nothing was changed. Code 32, as for a file another program holds.
class EWrittenMeanwhile : public EInOutError {
 public:
  explicit EWrittenMeanwhile(std::filesystem::path file)
      : EInOutError(kErrorSharingViolation, std::move(file),
                    "the save was written by another program while it was being patched; "
                    "nothing was changed, patch it again") {}
};

// A file found beside a save that the tool will not write into it (a backup of another user, a
// file with a second name); the text says what it is. Code 5, as for any refusal.
class ENotTrusted : public EInOutError {
 public:
  ENotTrusted(std::filesystem::path file, const std::string& text)
      : EInOutError(kErrorAccessDenied, std::move(file), text) {}
};

}  // namespace quorvane::fileio
