// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvane::fileio {

// Bytes `offset` to `offset + length` of a file's first bytes.
struct ByteRange {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// What a replacement of a file's first bytes must still find in the file right before it takes
// effect: the bytes it read. Of them only the ranges the caller may change are copied, and the
// replacement's own bytes stand for the rest; a copy of the whole would be as many fresh pages
// of memory as the bytes, each a fault of its own. Internal to fileio/.
class BytesRead {
 public:
  BytesRead() = default;
  // Keeps all of `read`.
  explicit BytesRead(std::span<const std::uint8_t> read);
  // Keeps the ranges of `changing` (in order and apart) of `read`.
  BytesRead(std::span<const std::uint8_t> read, std::span<const ByteRange> changing);

  // The count of bytes read.
  std::size_t size() const noexcept { return size_; }

  // True where `now`, the file's bytes from `offset` on, are the bytes read: the kept ones, and
  // outside them those of `replacement`.
  bool matches(std::span<const std::uint8_t> now, std::size_t offset,
               std::span<const std::uint8_t> replacement) const;

 private:
  std::size_t size_ = 0;
  std::vector<ByteRange> kept_;
  std::vector<std::uint8_t> bytes_;  // the kept ranges' bytes, one after the other
};

}  // namespace quorvane::fileio
