// SPDX-License-Identifier: MIT
#pragma once

// What the portable part of the file layer asks of the platform's backend beyond the file
// handle. Internal to fileio/.

#include <cstdint>
#include <filesystem>
#include <span>

#include "fileio/file.h"

namespace quorvane::fileio::backend {

// The file a replacement must change: the target of a path that is a symbolic link, so that the
// link stays a link.
std::filesystem::path replacementTarget(const std::filesystem::path& path);

// Removes what a killed replacement of `target` left beside it. Called with the file held, so
// that whatever is found belongs to no running replacement.
void removeLeftovers(const std::filesystem::path& target);

// Replaces the first bytes of `file` (at `target`) with `bytes` through a new file that takes
// its place and keeps its tail, owner, group, mode and attributes. False, with nothing changed,
// where the platform or the folder allows no such file or it could not keep all of that; the
// caller then writes in place. `folderNotFlushed` is set where the new file is in place but
// its folder could not be flushed.
bool replaceThroughNewFile(File& file, const std::filesystem::path& target,
                           std::span<const std::uint8_t> bytes, bool& folderNotFlushed);

// True where the folder of `target` takes new files but lets none be removed (append-only):
// a new file or journal made there would stay for ever.
bool folderRefusesRemoval(const std::filesystem::path& target);

// The file's permission bits, set-id bits included (0 where the platform has none), and
// setting them again after a write that cleared some: false where they are lost, as when the
// writer is neither the file's owner nor root.
using Permissions = std::uint32_t;
Permissions permissionsOf(File& file);
bool restorePermissions(File& file, Permissions permissions);

// Lets whoever may read the file `save` read its journal, and the next writer use it.
void shareLikeSave(File& journal, File& save);

// True when the journal could only have been written by someone who may write `save`: a
// journal from anyone else could put bytes of their choosing into the file. Judged by who
// owns the journal, never by its group alone, which a folder with the set-group-ID bit gives
// to every file made in it.
bool mayTrustJournal(File& journal, File& save);

}  // namespace quorvane::fileio::backend
