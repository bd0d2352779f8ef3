// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "fileio/file.h"

namespace quorvane::fileio::interrupt {

// What an interrupted program undoes of the replacement in progress before it ends. On POSIX,
// SIGINT, SIGTERM and SIGHUP put the old bytes back and remove the replacement's new file or
// journal, then end the program with the signal's usual status; SIGXFSZ (a file size limit) is
// ignored, so that a write past the limit fails as a disk full does and is cleaned up like any
// failure. The handlers use only async-signal-safe calls. On Windows a stopped console program
// is ended by the system without running our code: the journal stays, and the next open rolls
// the file back.
void installCleanupHandlers();

// A file this run creates and a signal removes while it is armed. The file is created with the
// cleanup signals held from before the call until the removal is armed, so that a signal at any
// moment finds either no file or one it removes; the handler removes the name only while it
// still names the very file created, never one another program put there since.
class PendingRemoval {
 public:
  PendingRemoval() = default;
  ~PendingRemoval();
  PendingRemoval(const PendingRemoval&) = delete;
  PendingRemoval& operator=(const PendingRemoval&) = delete;
  // Creates the file as File::createNew does and arms its removal.
  File create(const std::filesystem::path& path, FileStep step);
  // The same for the file `name` in `folder`, held open: that very folder and no other that a
  // name leads to now (POSIX).
  File createIn(const std::shared_ptr<Folder>& folder, const std::string& name, FileStep step);
  // The file is needed from now on (or is gone): a signal leaves it.
  void disarm() noexcept;

 private:
  void arm(const File& file);
  int slot_ = -1;
};

// Holds the cleanup signals off while it lives, for steps that must not be parted (the swap of
// two files and the removal or undoing that follows it); one that arrives meanwhile runs at the
// end. Not nested.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// While armed, a signal first writes `size` bytes from `bytes` back at the start of `file`
// and flushes it; the removals run only when that succeeded, so that a journal stays for
// the next patch when the old image could not be put back. `bytes` must outlive the guard.
class PendingRestore {
 public:
  PendingRestore(File& file, const void* bytes, std::size_t size);
  ~PendingRestore();
  PendingRestore(const PendingRestore&) = delete;
  PendingRestore& operator=(const PendingRestore&) = delete;
  void disarm() noexcept;
};

}  // namespace quorvane::fileio::interrupt
