// SPDX-License-Identifier: MIT
#pragma once

// The class library's controls on Qt, in a window of their own, shown and active, driven with
// real input on the real widgets: the driver of the shared control rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "support/qt_wait.h"
#include "vcl/control_cases.h"
#include "vcl/control_rules.h"
#include "vcl/dispatch.h"
#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::widgetOf;

class ControlTest : public ::testing::Test {
 public:
  ControlTest() {
    setFailureHandler(
        [this](const std::exception& failure) { failures.push_back(failure.what()); });
    form.Show();
  }
  ~ControlTest() override { setFailureHandler(nullptr); }
  void SetUp() override { testing::waitUntilActive(widgetOf(&form)); }

  static void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // On the part of the control that takes the focus: the spin edit's field.
  static void click(TWinControl* control) { click(qt::focusTargetOf(control)); }
  void clickArrow(bool up) { click(up ? qt::upButtonOf(form.Spin) : qt::downButtonOf(form.Spin)); }
  // A key pressed and released where the focus is.
  static void press(rules::Key key, bool shift = false) {
    static constexpr Qt::Key kKeys[] = {Qt::Key_Tab,  Qt::Key_Space, Qt::Key_Up,
                                        Qt::Key_Down, Qt::Key_Left,  Qt::Key_Right};
    QTest::keyClick(QApplication::focusWidget(), kKeys[static_cast<int>(key)],
                    shift ? Qt::ShiftModifier : Qt::NoModifier);
  }
  void putText(const char* text) { qt::editOf(form.Spin)->setText(QString::fromLatin1(text)); }

  cases::ControlsForm form;
  // What the dispatch reported, in order.
  std::vector<std::string> failures;
};

}  // namespace quorvane::vcl
