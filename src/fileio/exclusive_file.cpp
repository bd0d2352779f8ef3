// SPDX-License-Identifier: MIT
#include "fileio/exclusive_file.h"

#include <memory>
#include <optional>
#include <vector>

#include "fileio/backend.h"
#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "fileio/journal.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

ExclusiveFile ExclusiveFile::open(const fs::path& path, std::size_t guardedSize) {
  // A replacement that ends between our open and our lock has put a new file in the path's
  // place, so the lock we hold is that of the old file and guards nothing: the current file is
  // opened and locked again, and a file replaced that often counts as in use by another program.
  for (int attempt = 0; attempt < 8; ++attempt) {
    File file = File::openExisting(path, Access::ReadWrite);
    if (!file.mayBeWritten()) throw EInOutError(kErrorAccessDenied, path);
    file.lockExclusiveNoWait();
    fs::path target = backend::replacementTarget(path);
    if (!file.isAt(target)) continue;
    ExclusiveFile held(std::move(target), std::move(file), guardedSize);
    held.rollBackCutShortReplacement();
    backend::removeLeftovers(held.target_);
    return held;
  }
  throw EInOutError(kErrorSharingViolation, path);
}

void ExclusiveFile::rollBackCutShortReplacement() {
  const auto old = std::make_unique_for_overwrite<std::uint8_t[]>(guardedSize_);
  switch (Journal::find(target_, file_, {old.get(), guardedSize_})) {
    case Journal::Found::Whole:
      file_.writeAt(old.get(), guardedSize_, 0);
      file_.syncToDisk();
      removeFile(journalPathFor(target_));
      break;
    case Journal::Found::Stale:
      removeFile(journalPathFor(target_));
      break;
    case Journal::Found::Nothing:
    case Journal::Found::NotOurs:
      break;
  }
}

ExclusiveFile::Report ExclusiveFile::replaceFirstBytes(std::span<const std::uint8_t> bytes) {
  // Whatever the outcome, the file is let go: a failed write blocks no later one.
  struct ReleaseAtEnd {
    File& file;
    ~ReleaseAtEnd() { file.closeQuietly(); }
  } release{file_};
  if (!file_.isAt(target_)) throw EInOutError(kErrorSharingViolation, target_);
  Report report;
  // A rename would split a file with more than one name from its other names.
  if (file_.linkCount() == 1 &&
      backend::replaceThroughNewFile(file_, target_, bytes, report.folderNotFlushed)) {
    return report;
  }
  replaceInPlace(bytes, report);
  return report;
}

void ExclusiveFile::replaceInPlace(std::span<const std::uint8_t> bytes, Report& report) {
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
  const std::span<std::uint8_t> old(buffer.get(), bytes.size());
  if (file_.readAt(old.data(), old.size(), 0) < old.size()) {
    throw EInOutError(kErrorReadBeyondEnd, target_);
  }
  // A folder that takes no new file takes no journal either: the file is then written in place
  // unguarded against a crash, the only way such a folder lets it be changed at all.
  std::optional<Journal> journal;
  try {
    journal.emplace(Journal::create(target_, file_, old));
  } catch (const EInOutError& e) {
    if (e.ErrorCode() != kErrorAccessDenied) throw EInOutError(e.ErrorCode(), target_);
  }
  // Another program may have put a file of its own in the path's place meanwhile.
  if (!file_.isAt(target_)) {
    if (journal) journal->discardQuietly();
    throw EInOutError(kErrorSharingViolation, target_);
  }
  {
    interrupt::PendingRestore restore(file_, old.data(), old.size());
    try {
      file_.writeAt(bytes.data(), bytes.size(), 0);
      file_.syncToDisk();
    } catch (...) {
      // Put the old bytes back; where even that fails the journal stays for the next open.
      bool restored = false;
      try {
        file_.writeAt(old.data(), old.size(), 0);
        file_.syncToDisk();
        restored = true;
      } catch (const EInOutError&) {
      }
      if (journal && restored) journal->discardQuietly();
      throw;
    }
    restore.disarm();
  }
  if (journal && !journal->discard()) report.folderNotFlushed = true;
}

SharedReadResult readFirstBytesShared(const fs::path& path, std::span<std::uint8_t> out) {
  File file = File::openExisting(path, Access::Read);
  file.lockSharedNoWait();
  SharedReadResult result;
  try {
    result.fromJournal =
        Journal::find(backend::replacementTarget(path), file, out) == Journal::Found::Whole;
  } catch (const EInOutError&) {
    // A journal we may not read is not ours to show.
  }
  result.count = result.fromJournal ? out.size() : file.readAt(out.data(), out.size(), 0);
  file.close();
  return result;
}

}  // namespace quorvane::fileio
