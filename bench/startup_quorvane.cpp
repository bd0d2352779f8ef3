// SPDX-License-Identifier: MIT
// The real start-up of the window, closed as soon as its activation has filled the menus: the
// whole process from start to activation done, for timing beside a minimal Qt program.

#include <QApplication>
#include <QTimer>

#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (quorvane::ui::Form1 != nullptr && quorvane::ui::Form1->Activated() &&
        quorvane::ui::Form1->ComboBox1->Items()->Count() > 0) {
      quorvane::ui::Form1->Close();
    }
  });
  poll.start(0);
  return quorvane::app::runApplication(quorvane::app::makeMainWindow);
}
