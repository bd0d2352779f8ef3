// SPDX-License-Identifier: MIT
// What every control is on Qt: its native part, its place, its visibility and focus, its font;
// and the tool's text to and from Qt.

#include "vcl/controls.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "vcl/forms.h"
#include "vcl/qt/native.h"
#include "vcl/text.h"

namespace quorvane::vcl {

namespace qt {

QString toQString(const std::string& text) {
  const std::u16string utf16 = utf16FromCp1252(text);
  return QString(reinterpret_cast<const QChar*>(utf16.data()),
                 static_cast<qsizetype>(utf16.size()));
}

std::string fromQString(const QString& text) {
  return cp1252FromUtf16(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<std::size_t>(text.size())));
}

QWidget* widgetOf(const TWinControl* control) {
  return control->Native().widget;
}
QWidget* focusTargetOf(const TWinControl* control) {
  return control->Native().focusTarget;
}

NativeControlPtr nativePart(QWidget* widget) {
  NativeControlPtr part(new NativeControl);
  part->widget = widget;
  part->focusTarget = widget;
  return part;
}

}  // namespace qt

using qt::widgetOf;

void NativeControlDeleter::operator()(NativeControl* native) const {
  delete native;
}

namespace {

// The design's fonts are those of another platform; where they are missing the nearest that
// is there stands in: narrow sans-serif faces of about the same width.
void addFontStandIns() {
  static const bool added = [] {
    const QStringList standIns{"Microsoft Sans Serif", "Liberation Sans", "Arial",
                               "DejaVu Sans Condensed"};
    QFont::insertSubstitutions("MS Sans Serif", standIns);
    QFont::insertSubstitutions("Small Fonts", standIns);
    return true;
  }();
  (void)added;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWinControl

void TWinControl::SetBounds(int left, int top, int width, int height) {
  width_ = width;
  height_ = height;
  widgetOf(this)->setGeometry(left, top, width, height);
}

bool TWinControl::Visible() const {
  return !widgetOf(this)->isHidden();
}

void TWinControl::SetVisible(bool visible) {
  widgetOf(this)->setVisible(visible);
}

bool TWinControl::CanFocus() const {
  QWidget* target = Native().focusTarget;
  QWidget* window = form_ ? widgetOf(form_) : widgetOf(this);
  return target->focusPolicy() != Qt::NoFocus && target->isEnabled() &&
         (target == window || target->isVisibleTo(window));
}

void TWinControl::SetFocus() {
  Native().focusTarget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::FocusByKey(bool forward) {
  Native().focusTarget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TWinControl::Focused() const {
  return Native().focusTarget->hasFocus();
}

void TWinControl::SetFont(const std::string& family, int pixelHeight) {
  addFontStandIns();
  QFont font(QString::fromStdString(family));
  font.setPixelSize(pixelHeight);
  font.setStyleHint(QFont::SansSerif);
  widgetOf(this)->setFont(font);
}

int TWinControl::TextHeight() const {
  return widgetOf(this)->fontMetrics().height();
}

}  // namespace quorvane::vcl
