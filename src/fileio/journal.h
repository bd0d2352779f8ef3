// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "fileio/file.h"
#include "fileio/interrupt_cleanup.h"

namespace quorvane::fileio {

// The rollback journal of a file whose first bytes are replaced in place: those bytes as they
// were, kept beside the file from before its first byte changes until the new bytes are on
// disk. An open that finds one puts the old bytes back before anything else. Internal to
// fileio/.
class Journal {
 public:
  // Writes the journal of the open file `file` (at `target`) holding `old`, and flushes it and
  // its folder entry to disk. It is readable by whoever may read the file. A folder that takes
  // no new file fails with code 5; nothing is left behind then.
  static Journal create(const std::filesystem::path& target, File& file,
                        std::span<const std::uint8_t> old);

  // Removes the journal, the new bytes being on disk. Where it cannot be removed it is emptied
  // instead, so that no later open rolls the file back; false then, or where its folder could
  // not be flushed (a crash may still bring it back). Throws where it could be neither removed
  // nor emptied: the next open will put the old bytes back, so the replacement has failed.
  bool discard();
  // Removes the journal of a file that holds its old bytes again, as far as it can.
  void discardQuietly() noexcept;

  // What lies beside a file: nothing, a whole journal of this very file from someone who could
  // have written it (its old bytes in `old`), one to throw away (torn before the file was
  // touched, or of a file no longer there), or one we may not judge (another user's).
  enum class Found { Nothing, Whole, Stale, NotOurs };
  static Found find(const std::filesystem::path& target, File& file, std::span<std::uint8_t> old);

 private:
  Journal(std::filesystem::path path, File file);
  std::filesystem::path path_;
  File file_;
  std::unique_ptr<interrupt::PendingRemoval> removal_;
};

}  // namespace quorvane::fileio
