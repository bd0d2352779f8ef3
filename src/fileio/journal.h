// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/interrupt_cleanup.h"

namespace quorvane::fileio {

// The rollback journal of a file whose first bytes are replaced in place: those bytes as they
// were and as they are meant to become, kept beside the file from before its first byte changes
// until the new bytes are on disk. It is a promise about one file in one state: an open that
// finds it puts the old bytes back only while the file holds a mix of the two, which is what a
// write cut short leaves, and while the file's modification time is one the journal's own
// writes can have left; a file that holds anything else, or was stamped by a later write, has
// been written since, and the journal is dropped without touching it. Internal to fileio/.
class Journal {
 public:
  // Writes the journal of the open file `file` (at `target`) about to change from `old` to
  // `replacement`, and flushes it and its folder entry to disk. It is readable by whoever may
  // read the file. A folder that takes no new file fails with code 5, a name that is taken
  // with 80; nothing is left behind then.
  static Journal create(const std::filesystem::path& target, File& file,
                        std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> replacement);

  Journal(Journal&&) = default;
  Journal& operator=(Journal&&) = default;

  // Stamps the file, after a write of its new or (undoing it) its old bytes, with the time the
  // journal recorded for it, so that a later write by anyone else tells by its own time. Where
  // the system lets only the file's owner set a time, the write's own stays, which lies in the
  // span the journal allows for its writes unless the patch stalled.
  void stampNew(File& file) noexcept;
  void stampOld(File& file) noexcept;

  // How a journal went away.
  enum class Discarded { Removed, Emptied, Left };
  // Removes the journal, the file holding its old or its new bytes whole. Where it cannot be
  // removed it is emptied instead, so that it holds nothing a later open could act on.
  // `folderFlushed`, where given, is cleared when the removal may not be on disk yet.
  Discarded discard(bool* folderFlushed = nullptr) noexcept;

  // What lies at the journal's name beside a file, judged against the file as it is now.
  enum class State {
    None,      // nothing
    Unused,    // torn before the file was touched, or the file holds its old or new bytes
               // whole: nothing to undo
    CutShort,  // the file holds a mix of the old and the new bytes: the old ones go back
    Stale,     // of another file, or of this one before someone else wrote it since
    Foreign,   // not a journal this tool may use: a link, a folder, another user's file...
  };
  struct Found {
    State state = State::None;
    std::filesystem::path path;
    std::string what;                 // for Foreign: what stands there ("symbolic link", ...)
    std::vector<std::uint8_t> old;    // for CutShort: the file's first bytes as they were
    std::int64_t modifiedBefore = 0;  // for CutShort: the file's time as it was, where known
    bool timed = false;               // the journal records the times of its writes
  };
  // Judges the journal of the first `size` bytes of `file` (at `target`). Memory for the bytes
  // is taken only where a journal is there, which is seldom.
  static Found find(const std::filesystem::path& target, File& file, std::size_t size);

  // Puts the old bytes of a journal found CutShort back into `file`, with the time the file had
  // before, and flushes them. The journal first extends the span of its own writes' times to
  // this one, so that a rollback cut short in its turn is still rolled back.
  static void rollBack(const Found& found, File& file);

  // Removes a journal that holds nothing to undo, or empties it where it cannot be removed;
  // `folderFlushed` as for discard().
  static Discarded discardFound(const std::filesystem::path& path,
                                bool* folderFlushed = nullptr) noexcept;

 private:
  Journal(std::filesystem::path path, File file) : path_(std::move(path)), file_(std::move(file)) {}
  std::filesystem::path path_;
  File file_;
  std::int64_t modifiedBefore_ = 0;
  std::int64_t stamp_ = 0;
  std::unique_ptr<interrupt::PendingRemoval> removal_;
};

// The rollback journal's name beside `target`: starts with a dot, so that no save slot or name
// list matches it.
std::filesystem::path journalPathFor(const std::filesystem::path& target);

}  // namespace quorvane::fileio
