// SPDX-License-Identifier: MIT
#pragma once

// The Qt backend's side of the controls, for the backend itself and for tests that drive the
// widgets.

#include <QString>
#include <string>

#include "vcl/controls.h"
#include "vcl/spin.h"

class QLineEdit;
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

QWidget* widgetOf(const TWinControl* control);
QWidget* focusTargetOf(const TWinControl* control);
QLineEdit* editOf(const TSpinEdit* spin);
QToolButton* upButtonOf(const TSpinEdit* spin);
QToolButton* downButtonOf(const TSpinEdit* spin);

}  // namespace qt
}  // namespace quorvane::vcl
