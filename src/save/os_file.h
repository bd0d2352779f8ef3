#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>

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
  // Like open(), but returns an empty handle instead of throwing when the file is missing.
  static FileHandle openIfExists(const std::filesystem::path& path, int flags);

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
  void syncToDisk(FileStep step = FileStep::Sync);
  // Closes and checks the result; the handle is empty afterwards, whatever the result.
  void close();

 private:
  void closeQuietly() noexcept;
  void lock(int kind);
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace quorvane::save
