// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace quorvane::fileio {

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
// Returned by a hook to make a read or write move at most half the bytes asked (at least one),
// as a system may: the caller goes on with the rest, so a write is split into steps.
inline constexpr int kHalfTransfer = -2;
// A hook returns 0 to let the call run, an OS error number (errno on POSIX, a Windows error on
// Windows) to fail it with that error, kShortTransfer or kHalfTransfer. It is consulted before
// every call of the named step. Tests only.
using Hook = std::function<int(FileStep)>;
void setHook(Hook hook);
// Consults the hook: 0, an OS error number, kShortTransfer or kHalfTransfer.
int injected(FileStep step);

// Called right after every call of a step that succeeded, before its result is used: where a
// test stops a run here, a signal finds what the call made (a file just created, a rename
// done) before the code that called it has seen it. Tests only.
using AfterHook = std::function<void(FileStep)>;
void setAfterHook(AfterHook hook);
void succeeded(FileStep step);
}  // namespace fault

}  // namespace quorvane::fileio
