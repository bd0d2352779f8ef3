// SPDX-License-Identifier: MIT
#pragma once

// The Qt backend's side of the controls, for the backend itself and for tests that drive the
// widgets.

#include <QGroupBox>
#include <QString>
#include <string>

#include "vcl/controls.h"
#include "vcl/spin.h"

class QLineEdit;
class QPaintEvent;
class QToolButton;
class QWidget;

namespace quorvane::vcl {

struct NativeControl {
  virtual ~NativeControl() = default;
  QWidget* widget = nullptr;       // owned by the parent's widget (a form's by the form)
  QWidget* focusTarget = nullptr;  // the widget that takes the keyboard focus
};

namespace qt {

// Text of the tool (bytes of the system's code page) to and from Qt.
QString toQString(const std::string& text);
std::string fromQString(const QString& text);

// What a screen reader is told a widget is, where Qt's own account misleads it (accessible.cpp):
// a plain panel, a group frame with its caption, a drop-down list named for its purpose.
enum class AccessibleKind { Panel, Group, DropDown };
void describeAs(QWidget* widget, AccessibleKind kind);

// Keeps a fixed-size top-level window at its size where the compositor would maximise it.
void keepUnmaximized(QWidget* window);

QWidget* widgetOf(const TWinControl* control);
QWidget* focusTargetOf(const TWinControl* control);
// A control's native part: `widget`, focused through itself.
NativeControlPtr nativePart(QWidget* widget);

// A group frame drawn as the platform draws it, in every style: an etched line at half the
// caption's height, the caption on the line, so that controls placed from Top 16 down lie
// inside the frame and no line crosses them (Qt's styles put the line below the caption). The
// frame of a group box and of a radio group.
class GroupFrame final : public QGroupBox {
 public:
  // The caption is set once the kind is: setting it tells the accessibility layer, which then
  // makes the frame's accessible object for good.
  GroupFrame(const QString& caption, QWidget* parent) : QGroupBox(parent) {
    describeAs(this, AccessibleKind::Group);
    setTitle(caption);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
};

QLineEdit* editOf(const TSpinEdit* spin);
QToolButton* upButtonOf(const TSpinEdit* spin);
QToolButton* downButtonOf(const TSpinEdit* spin);

}  // namespace qt
}  // namespace quorvane::vcl
