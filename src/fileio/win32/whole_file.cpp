// SPDX-License-Identifier: MIT
#include "fileio/whole_file.h"

#include <windows.h>

#include <random>
#include <string>

#include "fileio/io_error.h"
#include "fileio/win32/long_path.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

// A new file beside `path` (hidden while it is ours), flushed, made visible and moved over it;
// it takes the folder's access rights, as any new file there.
void writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes, File*) {
  static std::mt19937_64 generator{std::random_device{}() ^ ::GetCurrentProcessId()};
  File temp;
  for (int attempt = 0;; ++attempt) {
    // In the same folder, so that the final move stays on one volume: "a.sav" gets a name like
    // ".a.sav.quorvane-123456789".
    const fs::path name = path.parent_path() / (L"." + path.filename().wstring() + L".quorvane-" +
                                                std::to_wstring(generator() % 1'000'000'000));
    try {
      temp = File::createNew(name, FileStep::CreateTemp);
      break;
    } catch (const EInOutError& e) {
      // Only a name already taken is worth another draw, up to 17 names in all; other errors end
      // the loop at once, reported for `path` rather than the temporary name.
      if (e.ErrorCode() != ERROR_FILE_EXISTS || attempt >= 16) {
        throw EInOutError(e.ErrorCode(), path);
      }
    }
  }
  const fs::path tempPath = temp.path();
  try {
    temp.writeAt(bytes.data(), bytes.size(), 0);
    // The times left at zero tell Windows to keep them; zero attributes would mean the same, hence
    // FILE_ATTRIBUTE_NORMAL to clear the hidden one.
    FILE_BASIC_INFO visible{};
    visible.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(reinterpret_cast<HANDLE>(temp.native()), FileBasicInfo,
                                      &visible, sizeof visible)) {
      throwOsError(static_cast<int>(::GetLastError()), path);
    }
    temp.syncToDisk();
    // The handle shares the file with nobody, so it must be closed before the move can open it.
    temp.close();
    if (!::MoveFileExW(win32::win32Name(tempPath).c_str(), win32::win32Name(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throwOsError(static_cast<int>(::GetLastError()), path);
    }
  } catch (const EInOutError& e) {
    // Closed first, or the removal would fail; after a failed move this does nothing, as the
    // handle is already gone.
    temp.closeQuietly();
    removeQuietly(tempPath);
    throw EInOutError(e.ErrorCode(), path);
  }
}

}  // namespace quorvane::fileio
