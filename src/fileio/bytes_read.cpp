// SPDX-License-Identifier: MIT
#include "fileio/bytes_read.h"

#include <algorithm>

namespace quorvane::fileio {

BytesRead::BytesRead(std::span<const std::uint8_t> read) {
  // One range over everything; for an empty read its length is 0, so the other constructor keeps
  // nothing.
  const ByteRange all{0, read.size()};
  *this = BytesRead(read, {&all, 1});
}

BytesRead::BytesRead(std::span<const std::uint8_t> read, std::span<const ByteRange> changing)
    : size_(read.size()) {
  kept_.reserve(changing.size());
  std::size_t total = 0;
  for (const ByteRange& range : changing) total += range.length;
  // Ranges may reach past the end of the read, so their sum alone could reserve too much.
  bytes_.reserve(std::min(total, read.size()));
  for (ByteRange range : changing) {
    // Ranges come in order, so the later ones start past the end too.
    if (range.offset >= read.size()) break;
    // Cut to what was read: of 10 bytes, offset 8 with length 5 keeps 2.
    range.length = std::min(range.length, read.size() - range.offset);
    if (range.length == 0) continue;
    kept_.push_back(range);
    const auto start = read.begin() + static_cast<std::ptrdiff_t>(range.offset);
    bytes_.insert(bytes_.end(), start, start + static_cast<std::ptrdiff_t>(range.length));
  }
}

// Walks the window from front to back, switching between the two sources. With bytes 4 and 5 kept
// and a window of bytes 0 to 9, bytes 0 to 3 and 6 to 9 are compared with the replacement, 4 and 5
// with the copy.
bool BytesRead::matches(std::span<const std::uint8_t> now, std::size_t offset,
                        std::span<const std::uint8_t> replacement) const {
  const std::size_t end = offset + now.size();
  if (end > size_) return false;
  // Bytes [from, to) of the file against `expected`, which starts with byte `from`.
  auto same = [&](std::size_t from, std::size_t to, const std::uint8_t* expected) {
    return std::equal(now.begin() + static_cast<std::ptrdiff_t>(from - offset),
                      now.begin() + static_cast<std::ptrdiff_t>(to - offset), expected);
  };
  auto sameAsReplacement = [&](std::size_t from, std::size_t to) {
    // A byte that is neither kept nor covered by the replacement has nothing to be compared with,
    // so it counts as a mismatch.
    return to <= replacement.size() && same(from, to, replacement.data() + from);
  };
  std::size_t at = offset;  // the bytes before it are checked
  const std::uint8_t* kept = bytes_.data();
  for (const ByteRange& range : kept_) {
    const std::size_t start = range.offset, stop = range.offset + range.length;
    if (start >= end) break;
    if (stop > at) {
      if (start > at && !sameAsReplacement(at, start)) return false;
      const std::size_t from = std::max(at, start), to = std::min(end, stop);
      // A window may begin inside a range: from byte 5 of a range at 4, the comparison starts 1
      // byte into its copy.
      if (!same(from, to, kept + (from - start))) return false;
      at = to;
    }
    // Advances for skipped ranges too, as their bytes also lie in the copy.
    kept += range.length;
  }
  return at >= end || sameAsReplacement(at, end);
}

}  // namespace quorvane::fileio
