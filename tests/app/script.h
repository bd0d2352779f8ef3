// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

namespace quorvane::testing {

// Steps run from inside the program's own event loop, one timer tick at a time, so that each
// returns before the next: a step that closes a message box lets the box's loop end before the
// next step looks. A step returns false to be tried again at the next tick. A step must not
// itself wait in a loop (an input event that opens a box does: post it with later()).
class Script {
 public:
  Script() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(10);
    started_ = std::chrono::steady_clock::now();
  }
  void then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  bool finished() const { return steps_.empty() && !timedOut_; }
  bool timedOut() const { return timedOut_; }
  // How many steps have run to their end.
  int stepsDone() const { return done_; }

 public:
  // Runs `action` from the event loop once the current step has returned.
  static void later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

 private:
  void tick() {
    if (running_) return;
    running_ = true;
    if (timedOut_ || std::chrono::steady_clock::now() - started_ > std::chrono::seconds(30)) {
      giveUp();
    } else if (!steps_.empty() && steps_.front()()) {
      steps_.pop_front();
      ++done_;
    }
    running_ = false;
  }
  // Closes the open box, one a tick, then every window, so that the program under test ends.
  void giveUp() {
    if (!timedOut_) std::fprintf(stderr, "script timed out after %d steps\n", done_);
    timedOut_ = true;
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    } else {
      QApplication::closeAllWindows();
    }
  }
  QTimer timer_;
  std::deque<std::function<bool()>> steps_;
  std::chrono::steady_clock::time_point started_;
  bool timedOut_ = false;
  bool running_ = false;
  int done_ = 0;
};

// The message box that is open, if any.
inline QMessageBox* openMessageBox() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

}  // namespace quorvane::testing
