// SPDX-License-Identifier: MIT
// What a screen reader reads of the containers and the drop-down lists on Qt, where Qt's own
// account misleads it. A panel is a plain panel: Qt gives a frame the role of a window's frame,
// and a screen reader took the panel that fills the window for a second, inactive window and
// read none of its controls. A container lists only the controls that are shown, so that a
// list that is never shown is not met at all. A drop-down list is named for what it is for
// (Qt names it by its current item on Linux), with the item as its value.

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "vcl/qt/native.h"

namespace quorvane::vcl::qt {

namespace {

constexpr char kKindProperty[] = "quorvaneAccessibleKind";

// The widgets below `parent` that a screen reader meets: the shown ones, not other windows.
std::vector<QWidget*> shownChildren(const QWidget* parent) {
  std::vector<QWidget*> shown;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow() && !widget->isHidden()) shown.push_back(widget);
  }
  return shown;
}

class AccessibleContainer final : public QAccessibleWidget {
 public:
  AccessibleContainer(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (auto* group = qobject_cast<QGroupBox*>(widget())) return group->title();
    }
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return static_cast<int>(shownChildren(widget()).size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> shown = shownChildren(widget());
    if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QWidget*> shown = shownChildren(widget());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == child->object()) return static_cast<int>(i);
    }
    return -1;
  }
};

// Its actions open and close the list (a widget's accessible object is its action interface).
// Its current item is its value, and also its text: a screen reader reads a menu's value from
// the selection of its list, which Qt does not give on Linux, or else from the menu's text.
class AccessibleDropDown final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleDropDown(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return combo()->currentText();
    if (kind == QAccessible::Name && combo()->accessibleName().isEmpty())
      return combo()->currentText();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
  }
  // Its one child is the list of its items, whose selection is the current item.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == combo()->view() ? 0 : -1;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      if (combo()->view()->isVisible())
        combo()->hidePopup();
      else
        combo()->showPopup();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The text: the current item, read only, with no selection and the caret at its start.
  QString text(int start, int end) const override {
    const QString item = combo()->currentText();
    start = std::clamp(start, 0, static_cast<int>(item.size()));
    end = end < 0 ? static_cast<int>(item.size())
                  : std::clamp(end, start, static_cast<int>(item.size()));
    return item.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(combo()->currentText().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const QVariant kind = widget->property(kKindProperty);
  if (!kind.isValid()) return nullptr;
  switch (static_cast<AccessibleKind>(kind.toInt())) {
    case AccessibleKind::Panel:
      return new AccessibleContainer(widget, QAccessible::Pane);
    case AccessibleKind::Group:
      return new AccessibleContainer(widget, QAccessible::Grouping);
    case AccessibleKind::DropDown:
      if (auto* combo = qobject_cast<QComboBox*>(widget)) return new AccessibleDropDown(combo);
      break;
  }
  return nullptr;
}

}  // namespace

void describeAs(QWidget* widget, AccessibleKind kind) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)factoryInstalled;
  widget->setProperty(kKindProperty, static_cast<int>(kind));
}

}  // namespace quorvane::vcl::qt
