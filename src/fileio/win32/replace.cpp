// SPDX-License-Identifier: MIT
// Replacing a file's first bytes on Windows: always in place behind the rollback journal.
// Windows renames nothing over a file that is open, and we hold the file from the read to the
// end of the write; written in place, the file also keeps its ACL, streams, links and owner.
#include <windows.h>

#include <random>
#include <string>

#include "fileio/backend.h"
#include "fileio/exclusive_file.h"
#include "fileio/io_error.h"
#include "fileio/win32/long_path.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

fs::path backend::replacementTarget(const fs::path& path) {
  return path;  // written in place, a link's target gets the bytes through the link
}

// Nothing is ever made beside the file but the journal, which the open itself rolls back.
void backend::removeLeftovers(const fs::path&) {}

bool backend::replaceThroughNewFile(File&, const fs::path&, std::span<const std::uint8_t>, bool&) {
  return false;
}

// Windows has no append-only folders; an ACL that lets a file be made but not removed is met
// as a failed removal, and the journal is then emptied.
bool backend::folderRefusesRemoval(const fs::path&) {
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

// Who may make a file in the file's folder is the folder's ACL's to say; a journal that names
// this very file (its volume and file index) and whose checksum holds is the old bytes.
bool backend::mayTrustJournal(File&, File&) {
  return true;
}

// A new file beside `path` (hidden while it is ours), flushed, made visible and moved over it;
// it takes the folder's access rights, as any new file there.
void writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes, File&) {
  static std::mt19937_64 generator{std::random_device{}() ^ ::GetCurrentProcessId()};
  File temp;
  for (int attempt = 0;; ++attempt) {
    const fs::path name = path.parent_path() / (L"." + path.filename().wstring() + L".quorvane-" +
                                                std::to_wstring(generator() % 1'000'000'000));
    try {
      temp = File::createNew(name, FileStep::CreateTemp);
      break;
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != ERROR_FILE_EXISTS || attempt >= 16) {
        throw EInOutError(e.ErrorCode(), path);
      }
    }
  }
  const fs::path tempPath = temp.path();
  try {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    FILE_BASIC_INFO visible{};
    visible.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(reinterpret_cast<HANDLE>(temp.native()), FileBasicInfo,
                                      &visible, sizeof visible)) {
      throwOsError(static_cast<int>(::GetLastError()), path);
    }
    temp.syncToDisk();
    temp.close();
    if (!::MoveFileExW(win32::win32Name(tempPath).c_str(), win32::win32Name(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throwOsError(static_cast<int>(::GetLastError()), path);
    }
  } catch (const EInOutError& e) {
    temp.closeQuietly();
    removeQuietly(tempPath);
    throw EInOutError(e.ErrorCode(), path);
  }
}

}  // namespace quorvane::fileio
