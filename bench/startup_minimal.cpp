// SPDX-License-Identifier: MIT
// A plain Qt Widgets form with the window's controls in the default font and none of our own
// code: a button, two groups, five radio buttons, eight drop-down lists of 13 names each, two
// check boxes, a list, a number field with two arrow buttons, a ten-item radio group and two
// panels; shown, activated and closed. The baseline for the window's start-up.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QWidget window;
  window.setFixedSize(488, 192);
  auto* outer = new QFrame(&window);
  outer->setGeometry(0, 0, 488, 192);
  auto* button = new QPushButton("Quorvanize", outer);
  button->setGeometry(8, 8, 73, 17);
  auto* inner = new QFrame(outer);
  inner->setGeometry(8, 32, 73, 73);
  auto* levels = new QGroupBox("Tech Levels", outer);
  levels->setGeometry(96, 8, 385, 113);
  const char* presets[] = {"Pre Warp", "Average", "Advanced", "Custom", "Maxed Out"};
  for (int i = 0; i < 5; ++i) {
    (new QRadioButton(presets[i], levels))->setGeometry(8, 16 + 16 * i, 80, 17);
  }
  for (int area = 0; area < 8; ++area) {
    auto* menu = new QComboBox(levels);
    menu->setGeometry(area < 4 ? 88 : 240, 16 + 24 * (area % 4), 145, 21);
    for (int level = 0; level < 13; ++level) menu->addItem("Field " + QString::number(level));
  }
  (new QCheckBox("Change", levels))->setGeometry(8, 96, 65, 17);
  auto* list = new QListWidget(levels);
  list->setGeometry(8, 96, 73, 17);
  for (int tech = 0; tech < 203; ++tech) list->addItem("Tech " + QString::number(tech));
  list->hide();
  auto* chooser = new QGroupBox("Saved game selection", outer);
  chooser->setGeometry(96, 128, 385, 57);
  for (int i = 0; i < 10; ++i) {
    (new QRadioButton(i < 9 ? "Slot " + QString::number(i + 1) : QString("Auto Save"), chooser))
        ->setGeometry(8 + 75 * (i / 2), 16 + 16 * (i % 2), 75, 17);
  }
  auto* cash = new QGroupBox("Cash", outer);
  cash->setGeometry(8, 112, 81, 73);
  (new QCheckBox("Change", cash))->setGeometry(8, 16, 57, 17);
  auto* field = new QLineEdit("100", cash);
  field->setGeometry(8, 35, 42, 22);
  for (int i = 0; i < 2; ++i) {
    auto* arrow = new QToolButton(cash);
    arrow->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setGeometry(50, 35 + 11 * i, 15, 11);
  }
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&window] {
    if (window.isActiveWindow()) window.close();
  });
  poll.start(0);
  window.show();
  window.activateWindow();
  return QApplication::exec();
}
