// SPDX-License-Identifier: MIT
// Quorvane: the window. Run it from a folder one level below the game's saves, with the
// name lists tech.txt and techfields.txt in that folder.

#include <QApplication>

#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  return quorvane::app::runApplication(quorvane::app::makeMainWindow);
}
