// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// Whether none of the 64 bytes at `bytes` needs an escape in a quoted name. Sixteen at a time
// with the compiler's vector types: a name can be a hundred megabytes long, and a byte at a
// time would cost more than reading it.
bool plainSixtyFour(const char* bytes) {
  using Sixteen = unsigned char __attribute__((vector_size(16)));
  Sixteen escaped{};
  for (std::size_t at = 0; at < 64; at += sizeof(Sixteen)) {
    Sixteen x;
    std::memcpy(&x, bytes + at, sizeof x);
    escaped |= reinterpret_cast<Sixteen>((x - 0x20 > 0x5E) | (x == '"') | (x == '\\'));
  }
  std::uint64_t halves[2];
  std::memcpy(halves, &escaped, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

}  // namespace

void writeEscaped(Output& out, std::string_view piece) {
  static const char kHex[] = "0123456789abcdef";
  auto plain = [](unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
  };
  std::size_t at = 0;
  while (at < piece.size()) {
    std::size_t end = at;
    while (end + 64 <= piece.size() && plainSixtyFour(piece.data() + end)) end += 64;
    while (end < piece.size() && plain(static_cast<unsigned char>(piece[end]))) ++end;
    out.write(piece.substr(at, end - at));
    if (end == piece.size()) break;
    const auto byte = static_cast<unsigned char>(piece[end]);
    if (byte == '"' || byte == '\\') {
      const char escaped[] = {'\\', piece[end]};
      out.write(std::string_view(escaped, 2));
    } else {
      const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      out.write(std::string_view(escaped, 4));
    }
    at = end + 1;
  }
}

}  // namespace quorvane::cli
