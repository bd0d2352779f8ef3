// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>

#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/techpl.h"
#include "ui/window_cases.h"
#include "vcl/qt/native.h"

namespace quorvane::ui {

using vcl::qt::downButtonOf;
using vcl::qt::editOf;
using vcl::qt::upButtonOf;
using vcl::qt::widgetOf;

// A game folder with saves and the tool's folder below it holding the name lists, and the
// main window on it, shown and activated.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { cases::writeNameLists(tool()); }
  ~WindowTest() override {
    form.reset();
    vcl::setBeepHandler(nullptr);
    vcl::setFailureHandler(nullptr);
  }

  std::filesystem::path tool() const { return game / "tool"; }

  void open() {
    form = std::make_unique<TForm1>(tool());
    form->Show();
    testing::waitUntilActive(widgetOf(form.get()));
    ASSERT_TRUE(form->Activated());
  }

  static void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  static void click(vcl::TWinControl* control) { click(widgetOf(control)); }
  static void key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  // Opens the menu's list with the mouse and clicks item `index` in it.
  static void chooseItem(vcl::TComboBox* menu, int index) {
    auto* combo = static_cast<QComboBox*>(widgetOf(menu));
    click(combo);
    QAbstractItemView* view = combo->view();
    testing::waitUntilExposed(view->window());
    // The list takes no release that comes within a double-click time of its opening, and on a
    // busy machine that time may not have passed yet: the click is made again, on the same
    // item, until the list has taken it and closed.
    const QRect item = view->visualRect(view->model()->index(index, 0));
    while (view->window()->isVisible()) {
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      if (!view->window()->isVisible()) break;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    }
  }

  std::array<int, 8> levels() const {
    std::array<int, 8> row{};
    for (int area = 1; area <= 8; ++area) row[area - 1] = form->AreaMenu(area)->ItemIndex();
    return row;
  }
  // The checked preset radio button's caption.
  std::string checkedPreset() const {
    std::string caption;
    for (vcl::TRadioButton* radio : {form->RadioButton1, form->RadioButton2, form->RadioButton3,
                                     form->RadioButton4, form->RadioButton5}) {
      if (radio->Checked()) caption += radio->Caption();
    }
    return caption;
  }

  testing::TempDir game;
  std::unique_ptr<TForm1> form;
};

}  // namespace quorvane::ui
