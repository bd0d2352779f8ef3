// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

#include "save/save_image.h"
#include "support/save_bytes.h"

namespace quorvane::testing {

// OS error numbers for the fault seam, and the I/O error code each one becomes.
#ifdef _WIN32
inline constexpr int kOsTooManyOpenFiles = 4, kOsAccessDenied = 5, kOsIoError = 1117,
                     kOsDiskFull = 112;
#else
inline constexpr int kOsTooManyOpenFiles = EMFILE, kOsAccessDenied = EACCES, kOsIoError = EIO,
                     kOsDiskFull = ENOSPC;
#endif

// A fresh folder under the system's temporary folder, removed with everything in it at the
// end of the test. It is world-readable so that a step run as an unprivileged user can reach
// the files inside it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);

// Names of the entries of a folder, sorted.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

// The unprivileged user the tests act as when they run as root (nobody, nogroup).
inline constexpr unsigned kOtherUser = 65534;

#ifndef _WIN32
#ifndef _WIN32
// In a child of the test: has it killed when the test ends, as CTest ends a test whose step
// hangs (a child stopped at a step included). Changing the user clears this, so it is asked
// again after. False if the test has ended already.
bool dieWithTheTest(pid_t test);
#endif

// Runs `step` in a child process and returns its result (0..255); -1 if the child died. It is
// waited for however long it takes: a step that hangs is ended by the test's timeout in CTest,
// and the child dies with the test.
int runInChild(const std::function<int()>& step);

// Runs `step` in a child process as an unprivileged user (uid and gid kOtherUser when the
// tests run as root, the current user otherwise) and returns its result; -1 if the child died.
int runUnprivileged(const std::function<int()>& step);
#endif

struct ProcessResult {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};
// Runs a program with arguments (in UTF-8) in `workDir`, waiting for it to end. On Windows the
// exit status is the process's exit code.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& workDir);
#ifdef _WIN32
// Runs a command line exactly as given, as a user types it after the prompt.
ProcessResult runCommandLine(std::wstring commandLine, const std::filesystem::path& workDir);
#endif

}  // namespace quorvane::testing
