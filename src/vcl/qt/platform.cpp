// SPDX-License-Identifier: MIT
// The platform on Qt: the warning sound and the program's file name.

#include "vcl/platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>

namespace quorvane::vcl {

void systemBeep() {
  QApplication::beep();
}

std::string programFileName() {
  std::string name = QCoreApplication::applicationFilePath().section('/', -1).toStdString();
  if (name.empty() && QCoreApplication::instance() == nullptr) name = "quorvane";
  return name;
}

}  // namespace quorvane::vcl
