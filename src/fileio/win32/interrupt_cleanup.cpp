// SPDX-License-Identifier: MIT
#include "fileio/interrupt_cleanup.h"

// Windows ends a stopped program without running its code on the way (TerminateProcess, the
// console's close), so there is nothing to install: a replacement in place that is cut short
// leaves its journal, and the next open rolls the file back from it.
namespace quorvane::fileio::interrupt {

void installCleanupHandlers() {}

File PendingRemoval::create(const std::filesystem::path& path, FileStep step) {
  return File::createNew(path, step);
}
PendingRemoval::~PendingRemoval() = default;
void PendingRemoval::disarm() noexcept {}

SignalsHeld::SignalsHeld() = default;
SignalsHeld::~SignalsHeld() = default;

PendingRestore::PendingRestore(File&, const void*, std::size_t) {}
PendingRestore::~PendingRestore() = default;
void PendingRestore::disarm() noexcept {}

}  // namespace quorvane::fileio::interrupt
