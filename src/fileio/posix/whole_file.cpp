// SPDX-License-Identifier: MIT
#include "fileio/whole_file.h"

#include <sys/stat.h>

#include "fileio/io_error.h"
#include "fileio/posix/checked.h"
#include "fileio/posix/temporary_file.h"
#include "fileio/replace.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

void writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes, File* like) {
  // The caller holds `like` exclusively, so no other run writes this copy now: whatever an
  // earlier, killed one left beside it is ours to remove.
  const posix::Place place = posix::walk(path, posix::LastName::Keep);
  if (like) posix::removeLeftoversAt(place, path);
  // A new file there could not be removed after a failure, nor renamed into place.
  if (posix::refusesRemoval(*place.folder)) throw EInOutError(kErrorAccessDenied, path);
  posix::Replacement replacement;
  replacement.fill = [&](File& temp) {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    if (!like) return true;
    // Owner and group where we may give them; the set-id bits only with both.
    const struct stat want = posix::statusOf(*like);
    const bool owned = posix::setOwner(temp, want.st_uid, want.st_gid);
    if (!owned) posix::setOwner(temp, static_cast<uid_t>(-1), want.st_gid);
    posix::setModeWhereKept(temp, want.st_mode & (owned ? 07777 : 0777));
    return true;
  };
  // The caller's own write in the same folder flushes it again and tells when that fails.
  bool folderNotFlushed = false;
  posix::replaceThroughTemporary(place, replacement, folderNotFlushed);
}

}  // namespace quorvane::fileio
