// SPDX-License-Identifier: MIT
#pragma once

// Waiting for what another thread or program does, in the tests on the system's own controls.

#include <windows.h>

namespace quorvane::testing {

// Waits until `condition` holds, however long a busy machine takes. There is no deadline of
// its own: one would fail a run that is slow but right; a wait that never ends is ended by the
// test's TIMEOUT in CTest.
template <typename Condition>
void waitUntil(Condition condition) {
  while (!condition()) Sleep(5);
}

}  // namespace quorvane::testing
