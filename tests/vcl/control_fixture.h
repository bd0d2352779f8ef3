// SPDX-License-Identifier: MIT
#pragma once

// The class library's controls on Qt, in a window of their own, shown and active, driven with
// real input on the real widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "vcl/control_cases.h"
#include "vcl/dispatch.h"
#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::editOf;
using qt::widgetOf;

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    setFailureHandler(
        [this](const std::exception& failure) { failures.push_back(failure.what()); });
    form.Show();
  }
  ~ControlTest() override { setFailureHandler(nullptr); }
  void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(&form))); }

  static void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  static void click(TWinControl* control) { click(widgetOf(control)); }
  // A key pressed and released where the focus is.
  static void key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  // The spin edit's text, as a paste puts it there.
  void putText(const char* text) { editOf(form.Spin)->setText(QString::fromLatin1(text)); }

  // The control that has the focus, by its name in the form.
  std::string focused() const {
    for (const auto& [control, name] : form.Named()) {
      if (control->Focused()) return name;
    }
    return "?";
  }

  cases::ControlsForm form;
  // What the dispatch reported, in order.
  std::vector<std::string> failures;
};

}  // namespace quorvane::vcl
