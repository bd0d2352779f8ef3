// SPDX-License-Identifier: MIT
// Replacing a file's first bytes on Windows: always in place behind the rollback journal.
// Windows renames nothing over a file that is open, and we hold the file from the read to the
// end of the write; written in place, the file also keeps its ACL, streams, links and owner.
#include <windows.h>

#include "fileio/io_error.h"
#include "fileio/replace.h"
#include "fileio/win32/long_path.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

fs::path backend::replacementTarget(const fs::path& path, const File&) {
  return path;  // written in place, a link's target gets the bytes through the link
}

// Nothing is ever made beside the file but the journal, which the open itself rolls back.
void backend::removeLeftovers(const fs::path&, const File*) {}

bool backend::replaceThroughNewFile(File&, const fs::path&, std::span<const std::uint8_t>,
                                    const StillAsRead&, bool&) {
  return false;
}

// Windows has no append-only folders; an ACL that lets a file be made but not removed is met
// as a failed removal, and the journal is then emptied.
bool backend::folderRefusesRemoval(const fs::path&, const File*) {
  return false;
}

// A write keeps a file's attributes on Windows.
backend::Permissions backend::permissionsOf(File&) {
  return 0;
}
bool backend::restorePermissions(File&, Permissions) {
  return true;
}

// The journal takes the access rights of the folder, as the file did when it was made there.
void backend::shareLikeSave(File&, File&) {}

}  // namespace quorvane::fileio
