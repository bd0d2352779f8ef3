// SPDX-License-Identifier: MIT
// What every control is on Qt: its native part, its place, its visibility and focus, its font;
// and the tool's text to and from Qt.

#include "vcl/controls.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>

#include "text/cp1252.h"
#include "vcl/forms.h"
#include "vcl/qt/native.h"

namespace quorvane::vcl {

namespace qt {

QString toQString(const std::string& text) {
  const std::u16string utf16 = text::utf16FromCp1252(text);
  return QString(reinterpret_cast<const QChar*>(utf16.data()),
                 static_cast<qsizetype>(utf16.size()));
}

std::string fromQString(const QString& text) {
  return text::cp1252FromUtf16(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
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

// The design's fonts are those of another platform; where one is missing, the first of its
// stand-ins that is installed takes its place: narrow sans-serif faces of about its width.
// Chosen here, once per name, from the installed families, rather than by Qt's substitution,
// which first has the system's font matching look for the missing name: that took half the
// time of loading the design's font. With neither installed, both design names take the
// system's sans-serif face, narrowed (kFallbackStretch), so that the window still shows one
// family throughout and every caption whole; a face of ordinary width (Liberation Sans, Arial)
// as it is cuts "Change" short of its box.
constexpr int kFallbackStretch = 80;

struct DesignFace {
  QString family;
  bool narrowed = false;
};

DesignFace installedFamily(const std::string& family) {
  static std::map<std::string, DesignFace> chosen;
  if (const auto known = chosen.find(family); known != chosen.end()) return known->second;
  const QString name = QString::fromStdString(family);
  const bool designFont = family == "MS Sans Serif" || family == "Small Fonts";
  QStringList candidates{name};
  if (designFont) {
    candidates << "Microsoft Sans Serif"
               << "DejaVu Sans Condensed";
  }
  const QStringList installed = QFontDatabase::families();
  QString pick;
  for (const QString& candidate : candidates) {
    if (installed.contains(candidate, Qt::CaseInsensitive)) {
      pick = candidate;
      break;
    }
  }
  if (pick.isEmpty() && designFont) {
    QFont sansSerif(QStringLiteral("Sans Serif"));
    sansSerif.setStyleHint(QFont::SansSerif);
    return chosen.emplace(family, DesignFace{QFontInfo(sansSerif).family(), true}).first->second;
  }
  if (pick.isEmpty()) pick = name;  // Qt's own fallback for the name
  return chosen.emplace(family, DesignFace{pick, false}).first->second;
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

void TWinControl::SetAccessibleName(const std::string& name) {
  widgetOf(this)->setAccessibleName(qt::toQString(name));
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
  const DesignFace face = installedFamily(family);
  QFont font(face.family);
  if (face.narrowed) font.setStretch(kFallbackStretch);
  font.setPixelSize(pixelHeight);
  font.setStyleHint(QFont::SansSerif);
  widgetOf(this)->setFont(font);
}

int TWinControl::TextHeight() const {
  return widgetOf(this)->fontMetrics().height();
}

}  // namespace quorvane::vcl
