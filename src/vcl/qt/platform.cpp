// SPDX-License-Identifier: MIT
// The platform on Qt: the warning sound, the program's file name and the command line's texts.

#include "vcl/platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <iostream>

namespace quorvane::vcl {

void systemBeep() {
  QApplication::beep();
}

std::string programFileName() {
  std::string name = QCoreApplication::applicationFilePath().section('/', -1).toStdString();
  if (name.empty() && QCoreApplication::instance() == nullptr) name = "quorvane";
  return name;
}

void showCommandLineText(const std::string& text, bool error) {
  std::ostream& stream = error ? std::cerr : std::cout;
  stream << text << std::flush;
}

}  // namespace quorvane::vcl
