// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does: one empty window, shown, activated and closed.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QWidget window;
  window.resize(488, 192);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&window] {
    if (window.isActiveWindow()) window.close();
  });
  poll.start(0);
  window.show();
  window.activateWindow();
  return QApplication::exec();
}
