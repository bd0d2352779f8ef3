// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "save/interrupt_cleanup.h"
#include "save/os_file.h"
#include "save/save_image.h"

namespace quorvane::save {

// The rollback journal of a save written in place: the save's old image, kept beside it from
// before the first byte of the save changes until the new image is on disk. A patch that finds
// one puts the old image back before it reads the save.
class Journal {
 public:
  // The journal's name beside `save`: starts with a dot, so that no save slot matches it.
  static std::filesystem::path pathFor(const std::filesystem::path& save);

  // Writes the journal of the open save `file` (at `target`, status `saveStatus`) holding
  // `old`, and flushes it and its folder entry to disk. It is readable by whoever may read the
  // save. A folder that takes no new file fails with code 5; nothing is left behind then.
  static Journal create(const std::filesystem::path& target, FileHandle& file,
                        const struct stat& saveStatus, const SaveImage& old);

  // Removes the journal, the new image being on disk. Returns false, with the journal made
  // unusable instead, where it could not be removed or its folder not flushed.
  bool discard() noexcept;

  // What lies beside a save: nothing, a whole journal of this very file from a user who could
  // have written it (its old image in `old`), one to throw away (torn before the save was
  // touched, or of a file no longer there), or one we may not judge (another user's).
  enum class Found { Nothing, Whole, Stale, NotOurs };
  static Found find(const std::filesystem::path& target, FileHandle& file,
                    const struct stat& saveStatus, SaveImage& old);

 private:
  Journal(std::filesystem::path path, FileHandle file);
  std::filesystem::path path_;
  FileHandle file_;
  std::unique_ptr<interrupt::PendingRemoval> removal_;
};

}  // namespace quorvane::save
