// SPDX-License-Identifier: MIT
#pragma once

// The one way the POSIX backend makes a file take another's place: a new file beside it with a
// random name, written, flushed and renamed over it, every step in the one folder held open.
// Internal to fileio/posix.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fileio/file.h"
#include "fileio/posix/folder.h"

namespace quorvane::fileio::posix {

// The start of the name of every new file made beside the file named `name`.
std::string temporaryPrefixFor(const std::string& name);

// Removes what a killed replacement of `target` (at `place`) left beside it.
void removeLeftoversAt(const Place& place, const std::filesystem::path& target);

// True where `folder` takes new files but lets none be removed (append-only).
bool refusesRemoval(const Folder& folder);

// Gives the file to `uid` and `gid` (-1 keeps one); false when we may not.
bool setOwner(File& file, uid_t uid, gid_t gid);

// Sets the file's mode. A disk that keeps no modes (FAT, exFAT and NTFS through FUSE) refuses
// the change or does not implement it: that is no failure where the file already has the mode
// or the disk cannot keep one. Where the mode matters and could not be set it fails (code 5).
// True where the system took the change, which then holds all but set-group-ID bits it may
// drop for this user.
bool setModeWhereKept(File& file, mode_t mode);

// What the replacement asks of its caller. `fill` writes the new file and gives it its owner
// and mode; false gives up, with the new file removed and nothing changed.
struct Replacement {
  std::function<bool(File& temp)> fill;
  // Where given, the file to be replaced is held open by the caller, and this throws if it is
  // no longer what was read: called with the path that names that file right before it is
  // replaced; after an exchange of the two files with the new file's old name, which then names
  // the old one, and `renamed` set (the exchange is undone when it throws); and with an empty
  // path, to judge the held file alone, after a plain rename and once more after the folder is
  // flushed. The new file is locked before it takes the old one's place.
  std::function<void(const std::filesystem::path& old, bool renamed)> stillAsRead;
  // Fills a new file with the old one as it is now and gives it its owner and mode: what puts
  // the old file back where a plain rename replaced it after someone wrote it.
  std::function<bool(File& temp)> putBack;
  // A folder that takes no new file gives up (false) instead of failing with code 5.
  bool giveUpWhereNoNewFile = false;
};

// Puts a new file at `target` as described; false where `fill` gave up. A failure throws,
// with the new file removed. `folderNotFlushed` is set where the new file is in place but its
// folder could not be flushed.
bool replaceThroughTemporary(const Place& target, const Replacement& replacement,
                             bool& folderNotFlushed);

}  // namespace quorvane::fileio::posix
