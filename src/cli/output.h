// SPDX-License-Identifier: MIT
#pragma once

// What quorvane-cli writes: standard output that tells when it could not be written, standard
// error, and names quoted so that scripts can read them.

#include <string>
#include <string_view>

#include "text/exception.h"

namespace quorvane::cli {

// Output that did not reach standard output: a full disk, a closed pipe, /dev/full.
class EOutputError : public Exception {
 public:
  explicit EOutputError(int err);
};

// Standard output through the C library's buffer (a long run goes straight to the system);
// the first failure's error is kept for the message.
class Output {
 public:
  void write(std::string_view text);
  void write(char c) { write(std::string_view(&c, 1)); }
  // Flushes standard output; fails when any of it could not be written.
  void finish();

 private:
  int error_ = 0;
};

// The program's name, which starts every line it writes to standard error.
inline constexpr std::string_view kProgram = "quorvane-cli";

// Writes "quorvane-cli: TEXT" and a line end to standard error.
void printError(const std::string& text);

// A name as it stands between double quotes, readable by scripts: printable ASCII stands as it
// is but for the double quote and the backslash, which get a backslash; every other byte is
// written as a backslash, x and two lower-case hex digits.
std::string escaped(std::string_view name);

// A name as it stands in a JSON string: the name lists' bytes are text of the Windows Western
// code page (1252), written in UTF-8, with the double quote, the backslash and the control
// characters escaped.
std::string jsonEscaped(std::string_view name);

}  // namespace quorvane::cli
