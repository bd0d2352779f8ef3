// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "fileio/file.h"

namespace quorvane::fileio {

// A file whose first bytes are replaced crash-safely: held exclusively from the read of those
// bytes to the end of their replacement, so that no other writer comes between the two, and
// replaced so that the file is always either the old one or the new one.
class ExclusiveFile {
 public:
  // Opens the existing regular file at `path` for reading and writing (one that nobody may
  // write fails with code 5 before anything else happens) and holds it without waiting (code
  // 32 while another program does). A replacement of its first `guardedSize` bytes that was
  // cut short is rolled back first, and what a killed replacement left beside it is removed.
  static ExclusiveFile open(const std::filesystem::path& path, std::size_t guardedSize);

  ExclusiveFile(ExclusiveFile&&) = default;
  ExclusiveFile& operator=(ExclusiveFile&&) = default;
  ~ExclusiveFile() = default;

  File& file() noexcept { return file_; }

  // What went wrong after the new bytes were in place: the file is replaced, but the user
  // should know.
  struct Report {
    // The folder's entries may not be on disk yet: a crash now may bring back the old file.
    bool folderNotFlushed = false;
  };

  // Replaces the file's first `bytes.size()` bytes (the guarded size) so that the file is
  // always either the old one or the new one, keeping the bytes past them, the file's owner,
  // group, mode, access control list, extended attributes and links, and lets the file go (in
  // any case). A file that the path no longer names (another program replaced or removed it)
  // fails with code 32 and nothing is written.
  //
  // On POSIX a new file is written beside the old one, flushed and renamed over it; where the
  // new file could not keep all of the above, and always on Windows (which renames nothing over
  // an open file), the bytes go in place behind a rollback journal that the next open rolls back.
  Report replaceFirstBytes(std::span<const std::uint8_t> bytes);

  // Lets the file go without writing.
  void release() noexcept { file_.closeQuietly(); }

 private:
  ExclusiveFile(std::filesystem::path target, File file, std::size_t guardedSize)
      : target_(std::move(target)), file_(std::move(file)), guardedSize_(guardedSize) {}
  void rollBackCutShortReplacement();
  void replaceInPlace(std::span<const std::uint8_t> bytes, Report& report);

  std::filesystem::path target_;  // the file itself: the target of a path that is a link
  File file_;
  std::size_t guardedSize_;
};

// Reads the first `out.size()` bytes of the file at `path` without asking for write access
// and without writing: for looking at a file. Holds it shared while it is open, so that a file
// being replaced fails with code 32 instead of being read half-way. Where a replacement in
// place was cut short, the bytes are the old ones from its journal, and the result says so.
struct SharedReadResult {
  std::size_t count = 0;  // bytes read; less than asked for a shorter file
  bool fromJournal = false;
};
SharedReadResult readFirstBytesShared(const std::filesystem::path& path,
                                      std::span<std::uint8_t> out);

// The rollback journal's name beside `target`: starts with a dot, so that no save slot or name
// list matches it.
std::filesystem::path journalPathFor(const std::filesystem::path& target);

}  // namespace quorvane::fileio
