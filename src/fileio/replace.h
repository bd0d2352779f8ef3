// SPDX-License-Identifier: MIT
#pragma once

// Replacing a file through a new one that takes its place, and what that needs of the
// platform: the link's target, the leftovers of a killed run, the permissions to carry over.
// Internal to fileio/; each backend defines it in its replace.cpp.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "fileio/file.h"

namespace quorvane::fileio::backend {

// The file a replacement must change: the target of a path that is a symbolic link, so that the
// link stays a link. `file` is the file opened at `path`: on POSIX the target is where its open
// found it, never a name looked up again.
std::filesystem::path replacementTarget(const std::filesystem::path& path, const File& file);

// Removes what a killed replacement of `target` left beside it. Called with the file held, so
// that whatever is found belongs to no running replacement; where `held` is given, in the folder
// that file was found in.
void removeLeftovers(const std::filesystem::path& target, const File* held = nullptr);

// Throws, with nothing changed, where the file at the path given is no longer the file as it
// was read: another program wrote it or put a file of its own there. `renamed` where this run
// itself has renamed the file since, which changes its change time but nothing else.
using StillAsRead = std::function<void(const std::filesystem::path&, bool renamed)>;

// Replaces the first bytes of `file` (at `target`) with `bytes` through a new file that takes
// its place and keeps its tail, owner, group, mode and attributes; `stillAsRead` is asked right
// before it does and again after (with an empty path: of the held file alone), and the old file
// is put back where it was written meanwhile. False, with
// nothing changed, where the platform or the folder allows no such file or it could not keep all
// of that; the caller then writes in place. `folderNotFlushed` is set where the new file is in
// place but its folder could not be flushed.
bool replaceThroughNewFile(File& file, const std::filesystem::path& target,
                           std::span<const std::uint8_t> bytes, const StillAsRead& stillAsRead,
                           bool& folderNotFlushed);

// True where the folder of `target` takes new files but lets none be removed (append-only):
// a new file or journal made there would stay for ever.
bool folderRefusesRemoval(const std::filesystem::path& target, const File* held = nullptr);

// The file's permission bits, set-id bits included (0 where the platform has none), and
// setting them again after a write that cleared some: false where they are lost, as when the
// writer is neither the file's owner nor root.
using Permissions = std::uint32_t;
Permissions permissionsOf(File& file);
bool restorePermissions(File& file, Permissions permissions);

// Lets whoever may read the file `save` read its journal, and the next writer use it.
void shareLikeSave(File& journal, File& save);

}  // namespace quorvane::fileio::backend
