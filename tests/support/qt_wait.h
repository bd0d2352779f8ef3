// SPDX-License-Identifier: MIT
#pragma once

// Waiting for what the event loop brings, in the tests on Qt windows.

#include <QTest>
#include <QWidget>

namespace quorvane::testing {

// Processes events until `condition` holds, however long a busy machine takes. There is no
// deadline of its own: one would fail a run that is slow but right; a wait that never ends is
// ended by the test's timeout in CTest.
template <typename Condition>
void waitUntil(Condition condition) {
  while (!condition()) QTest::qWait(10);
}

// Until the window is active, or exposed: Qt's own waits, which give up after their timeout,
// asked again until they hold.
inline void waitUntilActive(QWidget* window) {
  waitUntil([window] { return QTest::qWaitForWindowActive(window, 1000); });
}
inline void waitUntilExposed(QWidget* window) {
  waitUntil([window] { return QTest::qWaitForWindowExposed(window, 1000); });
}

}  // namespace quorvane::testing
