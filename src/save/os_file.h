// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace quorvane::save {

// Maps an errno value to the Windows error number of the same situation, so that no OS
// number lands on one of our own I/O error codes by accident. `path` tells a missing file
// (2) from a missing folder (3) for ENOENT.
int windowsErrorFromErrno(int err, const std::filesystem::path& path = {});

// Every OS call a file step makes, named so that a test can make any one of them fail.
enum class FileStep {
  Open,
  Lock,
  Stat,
  Read,
  CreateTemp,
  Write,
  SetMode,
  Sync,
  Rename,
  OpenFolder,
  SyncFolder,
  Close,
  SetOwner,
  CopyAttributes,
  CreateJournal,
  Remove,
};

namespace fault {
// Returned by a hook to make a read or write move no bytes at all (a short transfer).
inline constexpr int kShortTransfer = -1;
// A hook returns 0 to let the call run, an errno value to fail it with that error, or
// kShortTransfer. It is consulted before every call of the named step. Tests only.
using Hook = std::function<int(FileStep)>;
void setHook(Hook hook);
// Consults the hook: 0, an errno value or kShortTransfer.
int injected(FileStep step);
}  // namespace fault

// Throws EInOutError for `err` (an errno value) met while working on `path`.
[[noreturn]] void throwOsError(int err, const std::filesystem::path& path);

// The name under which `path` is found: `path` itself when it exists (or when its folder
// cannot be listed), else the first entry of its folder whose name matches ignoring ASCII
// case, else `path` unchanged. Old games write SAVE3.GAM where we look for save3.gam.
std::filesystem::path resolveNameIgnoringCase(const std::filesystem::path& path);

// Refuses (code 5) to follow a symbolic link at `path` that someone else may have planted: in a
// folder that everyone may write to and that has the sticky bit, a link is followed only when
// it belongs to the folder's owner or to the user running the tool. Checks each link of a chain.
void refusePlantedLinks(const std::filesystem::path& path);

// What tells one file from another on the same machine.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
inline FileIdentity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// The folder that holds `path`: its parent, or the working folder for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& path);

// Flushes the folder of `path` to disk, so that a new, renamed or removed entry survives a crash.
void syncFolderOf(const std::filesystem::path& path);

// Removes a file; a failure throws EInOutError.
void removeFile(const std::filesystem::path& path);

// An open file descriptor; every call is checked and a failure throws EInOutError.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Opens an existing file (`flags` as for open(2); O_CLOEXEC is added).
  static FileHandle open(const std::filesystem::path& path, int flags,
                         FileStep step = FileStep::Open);
  // Opens an existing regular file (`flags` O_RDONLY or O_RDWR) without ever blocking: a
  // folder, FIFO, socket or device, also one reached through a link, is refused with code 5
  // before anything is read from it, and so is a link planted by another user.
  static FileHandle openRegular(const std::filesystem::path& path, int flags);

  bool isOpen() const noexcept { return fd_ >= 0; }
  int fd() const noexcept { return fd_; }
  const std::filesystem::path& path() const noexcept { return path_; }

  // An exclusive advisory lock without waiting; a file another process holds locked fails
  // with the sharing violation code.
  void lockExclusiveNoWait();
  // A shared lock without waiting: fails likewise only while another holds it exclusively.
  void lockSharedNoWait();
  struct stat status();
  // Reads up to `size` bytes at `offset`, retrying until the end of the file; returns the count.
  std::size_t readAt(void* buffer, std::size_t size, off_t offset);
  // Writes all `size` bytes at `offset`; fewer stored fails with kErrorShortWrite.
  void writeAt(const void* buffer, std::size_t size, off_t offset);
  void setMode(mode_t mode);
  // Gives the file to `uid` and `gid` (-1 keeps one); false when we may not.
  bool setOwner(uid_t uid, gid_t gid);
  // Makes the file's extended attributes (its access control list among them) those of
  // `source`: copies each one and removes any the source lacks. False where one cannot be
  // copied or removed; the attributes are then partly copied.
  bool copyAttributesFrom(FileHandle& source);
  // True when `path` names this very file.
  bool isAt(const std::filesystem::path& path);
  void syncToDisk(FileStep step = FileStep::Sync);
  void truncate(off_t size);
  // Closes and checks the result; the handle is empty afterwards, whatever the result.
  void close();
  // Closes without checking; for a file that was only read, whose close has nothing to report.
  void closeQuietly() noexcept;

 private:
  void lock(int kind);
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace quorvane::save
