// SPDX-License-Identifier: MIT
#include "fileio/exclusive_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "fileio/interrupt_cleanup.h"
#include "fileio/io_error.h"
#include "fileio/journal.h"
#include "fileio/replace.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

[[noreturn]] void refuseForeign(const Journal::Found& found) {
  throw EJournalInTheWay(
      found.path, "this " + found.what + " is not a journal of this tool; remove it to patch");
}

}  // namespace

ExclusiveFile ExclusiveFile::open(const fs::path& path, std::size_t guardedSize, Purpose purpose) {
  // A replacement that ends between our open and our lock has put a new file in the path's
  // place, so the lock we hold is that of the old file and guards nothing: the current file is
  // opened and locked again, and a file replaced that often counts as in use by another program.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Counted before the open, which on overlayfs copies one name of the file up.
    const std::uint32_t names = linkCountAt(path);
    // A trial opens nothing for writing: on some file systems that alone changes the file.
    File file =
        File::openExisting(path, purpose == Purpose::Trial ? Access::Read : Access::ReadWrite);
    if (!file.mayBeWritten() || (purpose == Purpose::Trial && !mayWriteWithoutOpening(path))) {
      throw EInOutError(kErrorAccessDenied, path);
    }
    file.lockExclusiveNoWait();
    fs::path target = backend::replacementTarget(path, file);
    if (!file.isAt(target)) continue;
    ExclusiveFile held(std::move(target), std::move(file), guardedSize, purpose);
    held.namesAtOpen_ = names;
    held.settleJournal();
    if (purpose == Purpose::Replace) backend::removeLeftovers(held.target_, &held.file_);
    held.asRead_ = held.file_.state();
    if (purpose == Purpose::Replace) held.keepCopy();
    return held;
  }
  throw EInOutError(kErrorSharingViolation, path);
}

// Acts on what lies at the journal's name before the file is read: a write cut short is rolled
// back, a journal the file no longer matches is dropped without touching the file, and anything
// this tool will not use stops the replacement before it begins. A trial only tells of what the
// replacement would do.
void ExclusiveFile::settleJournal() {
  Journal::Found found = Journal::find(target_, file_, guardedSize_);
  if (purpose_ == Purpose::Trial) {
    if (found.state == Journal::State::Foreign) refuseForeign(found);
    if (found.state == Journal::State::Stale) report_.staleJournal = found.path;
    if (found.state == Journal::State::CutShort) {
      report_.wouldRollBack = true;
      trialStart_ = std::move(found.old);
    }
    return;
  }
  switch (found.state) {
    case Journal::State::None:
      return;
    case Journal::State::Foreign:
      refuseForeign(found);
    case Journal::State::Stale:
      report_.staleJournal = found.path;
      [[fallthrough]];
    case Journal::State::Unused:
      if (Journal::discardFound(found.path) != Journal::Discarded::Removed) {
        report_.journalLeft = found.path;
      }
      return;
    case Journal::State::CutShort:
      Journal::rollBack(found, file_);
      // The file holds its old bytes again, so that the journal holds nothing to undo; one that
      // could be neither removed nor emptied is the user's to remove.
      switch (Journal::discardFound(found.path)) {
        case Journal::Discarded::Removed:
          return;
        case Journal::Discarded::Emptied:
          report_.journalLeft = found.path;
          return;
        case Journal::Discarded::Left:
          throw EJournalInTheWay(found.path,
                                 "the save was put back as it was before a patch that was cut "
                                 "short, but this journal of that patch could not be removed; "
                                 "remove it to patch");
      }
  }
}

std::size_t ExclusiveFile::readGuarded(std::span<std::uint8_t> out) {
  out = out.first(std::min(out.size(), guardedSize_));
  if (!trialStart_.empty()) {
    std::copy_n(trialStart_.begin(), out.size(), out.data());
    return out.size();
  }
  if (purpose_ == Purpose::Trial) return file_.readAt(out.data(), out.size(), 0);
  const std::size_t count = std::min(out.size(), bytesRead_.size());
  std::copy_n(bytesRead_.begin(), count, out.data());
  return count;
}

void ExclusiveFile::keepCopy() {
  // The whole file, to be compared before the write and after it: a write within the file
  // system's time resolution (two seconds on FAT) changes no time, and a game may write any
  // byte, the tail past the guarded bytes too.
  bytesRead_.resize(static_cast<std::size_t>(asRead_.size));
  if (file_.readAt(bytesRead_.data(), bytesRead_.size(), 0) != bytesRead_.size()) {
    throw EWrittenMeanwhile(target_);
  }
}

void ExclusiveFile::ensureStillAsRead(const fs::path& at, bool renamed) {
  // An empty path asks of the held file alone, which may have no name any more: then its size
  // and bytes tell, as some disks (FAT through FUSE) show other times for a file whose name
  // was taken by a rename.
  std::optional<FileState> state = at.empty() ? file_.state() : file_.stateAt(at);
  if (!state) throw EWrittenMeanwhile(target_);
  if (renamed) state->changed = asRead_.changed;
  if (at.empty()) state->modified = asRead_.modified;
  if (*state != asRead_) throw EWrittenMeanwhile(target_);
  // The whole file, as it was read: a game may write any byte of it, the tail too. Read back
  // in pieces: a buffer of the file's size would be as many fresh pages. The size was compared
  // above.
  std::array<std::uint8_t, 16384> piece;
  for (std::size_t offset = 0; offset < bytesRead_.size();) {
    const std::size_t want = std::min(piece.size(), bytesRead_.size() - offset);
    if (file_.readAt(piece.data(), want, offset) != want ||
        !std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(want),
                    bytesRead_.begin() + static_cast<std::ptrdiff_t>(offset))) {
      throw EWrittenMeanwhile(target_);
    }
    offset += want;
  }
}

ExclusiveFile::Report ExclusiveFile::replaceFirstBytes(std::span<const std::uint8_t> bytes) {
  // Whatever the outcome, the file is let go: a failed write blocks no later one.
  struct ReleaseAtEnd {
    File& file;
    ~ReleaseAtEnd() { file.closeQuietly(); }
  } release{file_};
  if (purpose_ == Purpose::Trial) throw EInOutError(kErrorAccessDenied, target_);  // writes nothing
  // A rename would split a file with more than one name from its other names.
  const auto stillAsRead = [this](const fs::path& at, bool renamed) {
    ensureStillAsRead(at, renamed);
  };
  if (file_.linkCount() != 1 || !backend::replaceThroughNewFile(file_, target_, bytes, stillAsRead,
                                                                report_.folderNotFlushed)) {
    replaceInPlace(bytes);
  }
  // Only a file that had more than one name can have lost one.
  const std::uint32_t names = namesAtOpen_ > 1 ? linkCountAt(target_) : namesAtOpen_;
  if (names < namesAtOpen_) {
    report_.namesBefore = namesAtOpen_;
    report_.namesAfter = names;
  }
  return report_;
}

void ExclusiveFile::replaceInPlace(std::span<const std::uint8_t> bytes) {
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
  const std::span<std::uint8_t> old(buffer.get(), bytes.size());
  if (file_.readAt(old.data(), old.size(), 0) < old.size()) {
    ensureStillAsRead(target_);  // cut short by another program, most likely
    throw EInOutError(kErrorReadBeyondEnd, target_);
  }
  const backend::Permissions permissions = backend::permissionsOf(file_);
  // A folder that takes no new file takes no journal either, and one that takes new files but
  // lets none be removed would keep the journal for ever: the file is then written in place
  // unguarded against a crash, the only way such a folder lets it be changed at all.
  std::optional<Journal> journal;
  if (!backend::folderRefusesRemoval(target_, &file_)) {
    try {
      journal.emplace(Journal::create(target_, file_, old, bytes));
    } catch (const EInOutError& e) {
      if (e.ErrorCode() == 80) {
        throw EJournalInTheWay(journalPathFor(target_),
                               "this earlier journal could not be removed, and the patch must "
                               "write its own here; remove it to patch");
      }
      if (e.ErrorCode() != kErrorAccessDenied) throw EInOutError(e, target_);
    }
  }
  report_.writtenUnguarded = !journal;
  // Another program may have written the file or put one of its own in its place meanwhile.
  try {
    ensureStillAsRead(target_);
  } catch (const EWrittenMeanwhile&) {
    if (journal) journal->discard();
    throw;
  }
  {
    interrupt::PendingRestore restore(file_, old.data(), old.size());
    try {
      file_.writeAt(bytes.data(), bytes.size(), 0);
      if (journal) journal->stampNew(file_);
      // A write by anyone but root clears the set-id bits; they are set again where we may.
      report_.setIdBitsLost = !backend::restorePermissions(file_, permissions);
      file_.syncToDisk();
    } catch (...) {
      // Put the old bytes back; where even that fails the journal stays for the next open.
      bool restored = false;
      try {
        file_.writeAt(old.data(), old.size(), 0);
        if (journal) journal->stampOld(file_);
        file_.syncToDisk();
        restored = true;
      } catch (const EInOutError&) {
      }
      if (journal && restored) journal->discard();
      throw;
    }
    restore.disarm();
  }
  if (journal) {
    bool flushed = true;
    if (journal->discard(&flushed) != Journal::Discarded::Removed) {
      report_.journalLeft = journalPathFor(target_);
    }
    report_.folderNotFlushed = report_.folderNotFlushed || !flushed;
  }
}

SharedReadResult readFirstBytesShared(const fs::path& path, std::span<std::uint8_t> out) {
  File file = File::openExisting(path, Access::Read);
  file.lockSharedNoWait();
  SharedReadResult result;
  try {
    const Journal::Found found =
        Journal::find(backend::replacementTarget(path, file), file, out.size());
    result.fromJournal = found.state == Journal::State::CutShort;
    if (result.fromJournal) std::copy(found.old.begin(), found.old.end(), out.begin());
    if (found.state == Journal::State::Stale) result.staleJournal = found.path;
    if (found.state == Journal::State::Foreign) {
      result.foreignJournal = found.path;
      result.foreignWhat = found.what;
    }
  } catch (const EInOutError&) {
    // A journal we may not read is not ours to show.
  }
  result.count = result.fromJournal ? out.size() : file.readAt(out.data(), out.size(), 0);
  file.close();
  return result;
}

}  // namespace quorvane::fileio
