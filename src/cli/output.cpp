// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/cp1252.h"

namespace quorvane::cli {

// Writes results to standard output and messages to standard error, and prepares names for text
// and JSON. Output::write does not throw on a failed write: it records the first error, and finish
// flushes and throws it as EOutputError, so a caller must end with finish to learn of a failure.
EOutputError::EOutputError(int err)
    : Exception(std::string("standard output: ") + std::strerror(err)) {}

void Output::write(std::string_view text) {
  if (text.empty()) return;
  // Cleared so that an error left by an earlier call is not reported as this one's.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && error_ == 0) {
    error_ = errno != 0 ? errno : EIO;
  }
}

void Output::finish() {
  errno = 0;
  if (std::fflush(stdout) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  if (error_ == 0 && std::ferror(stdout)) error_ = EIO;
  if (error_ != 0) throw EOutputError(error_);
}

void printError(const std::string& text) {
  std::fputs((std::string(kProgram) + ": " + text + "\n").c_str(), stderr);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string escaped(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += {'\\', c};
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      // The unsigned byte keeps both indexes in 0..15: 0xE9 becomes \xe9.
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return out;
}

std::string jsonEscaped(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += {'\\', c};
    } else if (byte < 0x20 || byte == 0x7F) {
      out += {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    } else {
      out += c;
    }
  }
  // The escapes are ASCII, which the code page and UTF-8 share.
  return text::utf8FromCp1252(out);
}

}  // namespace quorvane::cli
