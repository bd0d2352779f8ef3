// SPDX-License-Identifier: MIT
// The program's start-up with a main window that fails while it is being created: the
// Application Error box is found, printed to standard output and closed, and the exit status
// is what the start-up returns.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <iostream>

#include "app/script.h"
#include "app/startup.h"
#include "fileio/io_error.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  quorvane::testing::Script script;
  script.then([] {
    QMessageBox* box = quorvane::testing::openMessageBox();
    if (box == nullptr || !box->isVisible()) return false;
    std::cout << box->windowTitle().toStdString() << "\n" << box->text().toStdString() << std::endl;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    return true;
  });
  return quorvane::app::runApplication(
      []() -> std::unique_ptr<quorvane::ui::TForm1> { throw quorvane::fileio::EInOutError(5); });
}
