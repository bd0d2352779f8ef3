// SPDX-License-Identifier: MIT
#include "fileio/bytes_read.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane::fileio {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

// The file as read, its replacement and the file now, each a byte changed at the given offset
// (none for -1), judged whole and piece by piece: the kept ranges are [10, 14) and [40, 50).
TEST(BytesRead, TheFileMatchesOnlyWhereItHoldsWhatWasRead) {
  const Bytes read = counting(64);
  const ByteRange changing[] = {{10, 4}, {40, 10}};
  const BytesRead kept(read, changing);
  const struct {
    const char* what;
    int replacementChanges, fileChanges;
    bool matches;
  } cases[] = {
      {"nothing changed", -1, -1, true},
      {"the replacement changes a kept byte", 12, -1, true},
      {"the replacement changes the last kept byte", 49, -1, true},
      {"another program wrote a kept byte", -1, 41, false},
      {"another program wrote the byte the replacement changes", 41, 41, false},
      {"another program wrote a byte between the kept ranges", 12, 20, false},
      {"another program wrote the first byte", -1, 0, false},
      {"another program wrote the last byte", 45, 63, false},
      {"the replacement changes a byte it said it would not", 30, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes replacement = read, now = read;
    if (c.replacementChanges >= 0) replacement[c.replacementChanges] ^= 0xFF;
    if (c.fileChanges >= 0) now[c.fileChanges] ^= 0x5A;
    EXPECT_EQ(kept.matches(now, 0, replacement), c.matches);
    // In pieces of every size, as the file is read back, one piece differing is enough.
    for (std::size_t piece = 1; piece <= now.size(); ++piece) {
      bool all = true;
      for (std::size_t at = 0; at < now.size(); at += piece) {
        const std::size_t n = std::min(piece, now.size() - at);
        all = all && kept.matches(std::span(now).subspan(at, n), at, replacement);
      }
      EXPECT_EQ(all, c.matches) << "pieces of " << piece;
    }
  }
}

TEST(BytesRead, KeepingAllComparesEveryByteWithTheBytesRead) {
  const Bytes read = counting(100);
  const BytesRead kept(read);
  EXPECT_EQ(kept.size(), 100u);
  Bytes other = read;
  other[99] ^= 1;
  // The replacement stands for nothing: every byte must be as read.
  EXPECT_TRUE(kept.matches(read, 0, other));
  EXPECT_FALSE(kept.matches(other, 0, read));
  // Nothing past the bytes read matches, and ranges past them are cut to them.
  EXPECT_FALSE(kept.matches(Bytes(1, read[0]), 100, read));
  const ByteRange past[] = {{90, 50}, {200, 5}};
  const BytesRead cut(read, past);
  EXPECT_TRUE(cut.matches(read, 0, read));
  EXPECT_FALSE(cut.matches(other, 0, other));
}

}  // namespace
}  // namespace quorvane::fileio
