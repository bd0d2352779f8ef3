// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fileio/fault.h"

namespace quorvane::fileio {

// The folder a file was opened or made in, held open by the POSIX backend so that every later
// step beside the file (a new file, an exchange, a rename, a flush) acts in that very folder
// instead of one a name looks up again. Defined by the backend; none on Windows.
struct Folder;
namespace posix {
struct FileMaker;
}

// What tells one file from another on the same machine: device and inode on POSIX, volume
// serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What any write of a file changes: which file it is, its size, and its change and modification
// times (in nanoseconds, as fine as the file system keeps them).
struct FileState {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t changed = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

enum class Access {
  Read,       // shared with other readers
  ReadWrite,  // on Windows shared with nobody: another program that holds the file gives 32
};

// An open file; every call is checked and a failure throws EInOutError.
class File {
 public:
  // A file descriptor on POSIX, a HANDLE on Windows; kClosed for none.
  using Native = std::intptr_t;
  static constexpr Native kClosed = -1;

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens an existing regular file without ever blocking: a folder, FIFO, socket or device,
  // also one reached through a link, is refused with code 5 before anything is read from it,
  // and so is a link planted by another user in a folder others may write to (everyone, or a
  // group).
  static File openExisting(const std::filesystem::path& path, Access access,
                           FileStep step = FileStep::Open);
  // Creates a file that must not exist yet (80 when it does), for reading and writing, readable
  // and writable by its owner only; a link at `path` is never followed.
  static File createNew(const std::filesystem::path& path, FileStep step);

  bool isOpen() const noexcept { return handle_ != kClosed; }
  Native native() const noexcept { return handle_; }
  const std::filesystem::path& path() const noexcept { return path_; }
  // Where the file was found (POSIX): its folder, held open, and its name there, links
  // resolved. The folder stays open while the File lives, also after close().
  const std::shared_ptr<Folder>& folder() const noexcept { return folder_; }
  const std::string& nameInFolder() const noexcept { return name_; }

  std::uint64_t size();
  // Asked of the system once: an open file stays the same file.
  FileIdentity identity();
  FileState state();
  // The state of this file where `path` names it, asked of the path alone (of the entry in the
  // folder the file was found in, where `path` names one); none where the path names another
  // file or none.
  std::optional<FileState> stateAt(const std::filesystem::path& path);
  // False where the file system may give the same file another index when it is mounted again
  // (FUSE file systems number their files as they meet them), so that the index tells nothing
  // across mounts.
  bool keepsIndexAcrossMounts();
  // The number of names the file has.
  std::uint32_t linkCount();
  // False for a file that nobody may write: no write permission for anyone on POSIX (which
  // stops root too), the read-only attribute on Windows.
  bool mayBeWritten();
  // True when `path` names this very file.
  bool isAt(const std::filesystem::path& path);

  // An exclusive lock without waiting; a file another program holds fails with the sharing
  // violation code. On Windows the share mode of the open already excludes the others.
  void lockExclusiveNoWait();
  // A shared lock without waiting: fails likewise only while another holds it exclusively.
  void lockSharedNoWait();

  // Reads up to `size` bytes at `offset`, retrying until the end of the file; returns the count.
  std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset);
  // Writes all `size` bytes at `offset`; fewer stored fails with code 101.
  void writeAt(const void* buffer, std::size_t size, std::uint64_t offset);
  void truncate(std::uint64_t size);
  void syncToDisk(FileStep step = FileStep::Sync);
  // Closes and checks the result; the file is closed afterwards, whatever the result.
  void close();
  // Closes without checking; for a file that was only read, whose close has nothing to report.
  void closeQuietly() noexcept;

 private:
  friend void syncFolderOf(const std::filesystem::path& path);
  friend struct posix::FileMaker;
  File(Native handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  Native handle_ = kClosed;
  std::filesystem::path path_;
  std::optional<FileIdentity> identity_;
  std::shared_ptr<Folder> folder_;
  std::string name_;
};

// True where this user may write the file at `path`, asked without opening it: an open for
// writing alone changes some file systems (overlayfs copies the file up).
bool mayWriteWithoutOpening(const std::filesystem::path& path);

// The number of names of the file at `path`; 0 where there is none.
std::uint32_t linkCountAt(const std::filesystem::path& path);

// The folder that holds `path`: its parent, or the working folder for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& path);

// Makes a new, renamed or removed entry in the folder of `path` survive a crash: flushes the
// folder on POSIX; nothing on Windows, whose file systems journal their folders themselves.
void syncFolderOf(const std::filesystem::path& path);

// Removes a file; a failure throws EInOutError.
void removeFile(const std::filesystem::path& path);

// Removes a file of ours without asking how it went: for cleaning up after a failure.
void removeQuietly(const std::filesystem::path& path) noexcept;

}  // namespace quorvane::fileio
