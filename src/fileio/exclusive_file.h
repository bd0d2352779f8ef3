// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fileio/file.h"

namespace quorvane::fileio {

// A file whose first bytes are replaced crash-safely: held exclusively from the read of those
// bytes to the end of their replacement, so that no other writer comes between the two, and
// replaced so that the file is always either the old one or the new one.
class ExclusiveFile {
 public:
  // What the file is opened for: a replacement, or a trial that does every step of one but
  // writes nothing anywhere.
  enum class Purpose { Replace, Trial };

  // Opens the existing regular file at `path` for reading and writing (one that nobody may
  // write fails with code 5 before anything else happens; a trial only asks whether it may
  // write it, and opens it for reading) and holds it without waiting (code
  // 32 while another program does). A replacement in place of its first `guardedSize` bytes
  // that was cut short is rolled back first, and what a killed replacement left beside it is
  // removed. A journal that the file no longer matches is dropped and the file left as it is;
  // anything at the journal's name that is not a journal of this tool, or a journal that was
  // rolled back but could not be removed, fails with EJournalInTheWay before anything is written.
  // For a trial the journal is judged the same way but left where it is, and so is the file:
  // readGuarded() then gives the bytes the replacement would start from.
  static ExclusiveFile open(const std::filesystem::path& path, std::size_t guardedSize,
                            Purpose purpose = Purpose::Replace);

  ExclusiveFile(ExclusiveFile&&) = default;
  ExclusiveFile& operator=(ExclusiveFile&&) = default;
  ~ExclusiveFile() = default;

  File& file() noexcept { return file_; }

  // Reads the first `out.size()` bytes (at most the guarded size) as a replacement starts from
  // them: for a trial whose open found a replacement cut short, the old bytes it would put back.
  // A copy of the whole file is kept, to tell before the replacement (and after it, through the
  // file still held) whether the file still holds what was read.
  std::size_t readGuarded(std::span<std::uint8_t> out);

  // What the user should know of an open and a replacement that succeeded.
  struct Report {
    // The folder's entries may not be on disk yet: a crash now may bring back the old file.
    bool folderNotFlushed = false;
    // Written in place without a journal, as the folder lets none be made or removed.
    bool writtenUnguarded = false;
    // The write cleared set-id bits that this user may not set again.
    bool setIdBitsLost = false;
    // A journal of an earlier replacement that the file no longer matched: the file was left
    // as it was. Empty for none.
    std::filesystem::path staleJournal;
    // A journal holding nothing to undo that could not be removed. Empty for none.
    std::filesystem::path journalLeft;
    // For a trial: a replacement cut short that the real one would roll back first.
    bool wouldRollBack = false;
    // The file had more names before the write than after: another name (as on overlayfs, whose
    // open for writing copies one name of a file up) still holds the old file. 0 for none.
    std::uint32_t namesBefore = 0, namesAfter = 0;
  };

  // What the open found, for a trial that writes nothing.
  const Report& trialReport() const noexcept { return report_; }

  // Replaces the file's first `bytes.size()` bytes (the guarded size) so that the file is
  // always either the old one or the new one, keeping the bytes past them, the file's owner,
  // group, mode, access control list, extended attributes and links, and lets the file go (in
  // any case). A file that another program wrote since the read, or that the path no longer
  // names (replaced or removed), fails with EWrittenMeanwhile and nothing is written: it is
  // checked right before the new file takes the old one's place or the write in place begins,
  // and, through the file still held, after the new file took its place and once more after the
  // folder was flushed, the old file put back where it was written meanwhile. The new file is
  // locked before it takes the old one's place, so that no other patch comes between the two.
  // The report tells of the open too.
  //
  // On POSIX a new file is written beside the old one, flushed and renamed over it; where the
  // new file could not keep all of the above, and always on Windows (which renames nothing over
  // an open file), the bytes go in place behind a rollback journal that the next open rolls back.
  Report replaceFirstBytes(std::span<const std::uint8_t> bytes);

  // Lets the file go without writing.
  void release() noexcept { file_.closeQuietly(); }

 private:
  ExclusiveFile(std::filesystem::path target, File file, std::size_t guardedSize, Purpose purpose)
      : target_(std::move(target)),
        file_(std::move(file)),
        guardedSize_(guardedSize),
        purpose_(purpose) {}
  void settleJournal();
  void keepCopy();
  void replaceInPlace(std::span<const std::uint8_t> bytes);
  // Throws EWrittenMeanwhile unless `at` names the file and it is as it was read; `renamed`
  // where this run renamed it since, which changes its change time alone.
  void ensureStillAsRead(const std::filesystem::path& at, bool renamed = false);

  std::filesystem::path target_;  // the file itself: the target of a path that is a link
  File file_;
  std::size_t guardedSize_;
  Purpose purpose_;
  // For a trial that found a replacement cut short: the old bytes it would put back.
  std::vector<std::uint8_t> trialStart_;
  // The file as it was read: its state after the open and the bytes readGuarded() gave.
  FileState asRead_;
  std::vector<std::uint8_t> bytesRead_;
  std::uint32_t namesAtOpen_ = 0;
  Report report_;
};

// Reads the first `out.size()` bytes of the file at `path` without asking for write access
// and without writing: for looking at a file. Holds it shared while it is open, so that a file
// being replaced fails with code 32 instead of being read half-way. Where a replacement in
// place was cut short, the bytes are the old ones from its journal; the result tells of that
// and of a journal the next replacement will drop or refuse.
struct SharedReadResult {
  std::size_t count = 0;  // bytes read; less than asked for a shorter file
  bool fromJournal = false;
  std::filesystem::path staleJournal;  // as in ExclusiveFile::Report
  // Something at the journal's name that the next replacement refuses, and what it is.
  std::filesystem::path foreignJournal;
  std::string foreignWhat;
};
SharedReadResult readFirstBytesShared(const std::filesystem::path& path,
                                      std::span<std::uint8_t> out);

}  // namespace quorvane::fileio
