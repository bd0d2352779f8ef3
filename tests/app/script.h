// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

namespace quorvane::testing {

// Steps run from inside the program's own event loop, one timer tick at a time, so that each
// returns before the next: a step that closes a message box lets the box's loop end before the
// next step looks. A step returns false to be tried again at the next tick, for as long as it
// takes: the script sets no deadline of its own, since one would fail a run that is slow but
// right; a step that never holds is ended by the test's timeout in CTest. A step must not
// itself wait in a loop (an input event that opens a box does: post it with later()).
class Script {
 public:
  Script() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(10);
  }
  void then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  bool finished() const { return steps_.empty(); }
  // How many steps have run to their end.
  int stepsDone() const { return done_; }

 public:
  // Runs `action` from the event loop once the current step has returned.
  static void later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

 private:
  void tick() {
    if (running_ || steps_.empty()) return;
    running_ = true;
    if (steps_.front()()) {
      steps_.pop_front();
      ++done_;
      tries_ = 0;
    } else if (++tries_ % kTriesBetweenNotes == 0) {
      // Told, never acted on: the output of a test that CTest ends shows the step it hung at.
      std::fprintf(stderr, "script: stuck after step %d: the next not done in %d tries\n", done_,
                   tries_);
    }
    running_ = false;
  }
  // About ten seconds of ticks on an idle machine.
  static constexpr int kTriesBetweenNotes = 1000;
  QTimer timer_;
  std::deque<std::function<bool()>> steps_;
  bool running_ = false;
  int done_ = 0;
  int tries_ = 0;
};

// The message box that is open, if any.
inline QMessageBox* openMessageBox() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

}  // namespace quorvane::testing
