// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/cp1252.h"

namespace quorvane::cli {

EOutputError::EOutputError(int err)
    : Exception(std::string("standard output: ") + std::strerror(err)) {}

void Output::write(std::string_view text) {
  if (text.empty()) return;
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
  std::fputs(text.c_str(), stderr);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The bytes that stand as they are: printable ASCII but the double quote and the backslash. A
// table, so that scanning a long name costs one look a byte.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte <= 0x7E; ++byte) plain[byte] = byte != '"' && byte != '\\';
  return plain;
}();

// Writes `piece`, each run of bytes that need no escape whole and every other byte through
// `escape`.
template <typename Escape>
void writeRuns(Output& out, std::string_view piece, Escape escape) {
  auto plain = [](unsigned char byte) { return kPlain[byte]; };
  std::size_t at = 0;
  while (at < piece.size()) {
    std::size_t end = at;
    while (end < piece.size() && plain(static_cast<unsigned char>(piece[end]))) ++end;
    out.write(piece.substr(at, end - at));
    if (end == piece.size()) break;
    escape(static_cast<unsigned char>(piece[end]));
    at = end + 1;
  }
}

}  // namespace

void writeEscaped(Output& out, std::string_view piece) {
  writeRuns(out, piece, [&out](unsigned char byte) {
    if (byte == '"' || byte == '\\') {
      const char escaped[] = {'\\', static_cast<char>(byte)};
      out.write(std::string_view(escaped, 2));
    } else {
      const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      out.write(std::string_view(escaped, 4));
    }
  });
}

void writeJsonEscaped(Output& out, std::string_view piece) {
  writeRuns(out, piece, [&out](unsigned char byte) {
    if (byte == '"' || byte == '\\') {
      const char escaped[] = {'\\', static_cast<char>(byte)};
      out.write(std::string_view(escaped, 2));
      return;
    }
    if (byte < 0x20 || byte == 0x7F) {
      const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      out.write(std::string_view(escaped, 6));
      return;
    }
    const char32_t code = text::charOfCp1252(byte);
    if (code < 0x800) {
      const char utf8[] = {static_cast<char>(0xC0 | (code >> 6)),
                           static_cast<char>(0x80 | (code & 0x3F))};
      out.write(std::string_view(utf8, 2));
    } else {
      const char utf8[] = {static_cast<char>(0xE0 | (code >> 12)),
                           static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (code & 0x3F))};
      out.write(std::string_view(utf8, 3));
    }
  });
}

}  // namespace quorvane::cli
