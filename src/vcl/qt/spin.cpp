// SPDX-License-Identifier: MIT
// The spin edit on Qt: a line edit and two arrow buttons in a widget of their own; the keys,
// the typing, the focus loss and the held buttons reach the spin edit's rules.

#include "vcl/spin.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "text/integer_field.h"
#include "vcl/backend_access.h"
#include "vcl/qt/native.h"

namespace quorvane::vcl {

namespace {

struct SpinParts final : NativeControl {
  QLineEdit* edit = nullptr;
  QToolButton* up = nullptr;
  QToolButton* down = nullptr;
};

const SpinParts& partsOf(const TSpinEdit* spin) {
  return static_cast<const SpinParts&>(spin->Native());
}

class SpinField final : public QLineEdit {
 public:
  SpinField(TSpinEdit* spin, QWidget* parent) : QLineEdit(parent), spin_(spin) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      dispatch([&] { Backend::step(spin_, key == Qt::Key_Up ? 1 : -1); });
      return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Beep();
      return;
    }
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (!shortcut && !text.isEmpty() && text.at(0).unicode() >= 0x20 &&
        text.at(0).unicode() != 0x7F) {
      const QString decimalPoint = locale().decimalPoint();
      const char32_t separator = decimalPoint.size() == 1 ? decimalPoint.at(0).unicode() : U'.';
      if (!text::acceptsTyped(text.at(0).unicode(), separator)) {
        Beep();
        return;
      }
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    dispatch([&] { Backend::clampOnFocusLoss(spin_); });
    QLineEdit::focusOutEvent(event);
  }

 private:
  TSpinEdit* spin_;
};

QToolButton* makeArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Holding an arrow button: the spin edit counts the repeats due; a tick every 10 ms asks it.
// Qt's own auto-repeat is not used, since its timing is the style's.
class HoldRepeat final : public QObject {
 public:
  HoldRepeat(QToolButton* button, TSpinEdit* spin, int direction) : QObject(button) {
    ticks_.setInterval(10);
    connect(&ticks_, &QTimer::timeout, this,
            [spin] { dispatch([spin] { Backend::continueHold(spin); }); });
    connect(button, &QToolButton::pressed, this, [this, spin, direction] {
      ticks_.start();
      dispatch([spin, direction] { Backend::beginHold(spin, direction); });
    });
    connect(button, &QToolButton::released, this, [this, spin] {
      ticks_.stop();
      Backend::endHold(spin);
    });
  }

 private:
  QTimer ticks_;
};

// What a screen reader reads of the spin edit: one spin button with the field's value and the
// range, as a stock spin box gives it, not a text and two buttons. It is the field itself, which
// holds the keyboard focus, so that the screen reader tells the spin button as the focus comes
// to it; the name is the spin edit's. Found by the property that the field carries.
constexpr char kSpinProperty[] = "quorvaneSpinEdit";

class AccessibleSpin final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  AccessibleSpin(QWidget* widget, const TSpinEdit* spin)
      : QAccessibleWidget(widget, QAccessible::SpinBox), spin_(spin) {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return partsOf(spin_).edit->text();
    if (kind == QAccessible::Name) return partsOf(spin_).widget->accessibleName();
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return spin_->Value(); }
  void setCurrentValue(const QVariant& value) override {
    partsOf(spin_).edit->setText(QString::number(value.toInt()));
  }
  QVariant maximumValue() const override { return spin_->MaxValue(); }
  QVariant minimumValue() const override { return spin_->MinValue(); }
  QVariant minimumStepSize() const override { return spin_->Increment(); }

 private:
  const TSpinEdit* spin_;
};

QAccessibleInterface* accessibleSpinFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const QVariant spin = widget->property(kSpinProperty);
  if (!spin.isValid()) return nullptr;
  return new AccessibleSpin(widget, static_cast<const TSpinEdit*>(spin.value<void*>()));
}

NativeControlPtr makeSpinParts(TSpinEdit* spin, QWidget* parent) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(accessibleSpinFactory);
    return true;
  }();
  (void)factoryInstalled;
  auto* parts = new SpinParts;
  NativeControlPtr owned(parts);
  parts->widget = new QWidget(parent);
  parts->edit = new SpinField(spin, parts->widget);
  parts->edit->setProperty(kSpinProperty, QVariant::fromValue(static_cast<void*>(spin)));
  parts->up = makeArrowButton(parts->widget, Qt::UpArrow);
  parts->down = makeArrowButton(parts->widget, Qt::DownArrow);
  parts->widget->setFocusProxy(parts->edit);
  parts->focusTarget = parts->edit;
  parts->up->setAccessibleName(QStringLiteral("Up"));
  parts->down->setAccessibleName(QStringLiteral("Down"));
  // A screen reader hears of each new value.
  QObject::connect(parts->edit, &QLineEdit::textChanged, parts->edit, [widget = parts->edit] {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (auto* value = accessible != nullptr ? accessible->valueInterface() : nullptr) {
      QAccessibleValueChangeEvent event(widget, value->currentValue());
      QAccessible::updateAccessibility(&event);
    }
  });
  return owned;
}

}  // namespace

namespace qt {
QLineEdit* editOf(const TSpinEdit* spin) {
  return partsOf(spin).edit;
}
QToolButton* upButtonOf(const TSpinEdit* spin) {
  return partsOf(spin).up;
}
QToolButton* downButtonOf(const TSpinEdit* spin) {
  return partsOf(spin).down;
}
}  // namespace qt

TSpinEdit::TSpinEdit(TWinControl* parent)
    : TWinControl(parent, makeSpinParts(this, qt::widgetOf(parent))) {
  SetTabStop(true);
  const SpinParts& parts = partsOf(this);
  new HoldRepeat(parts.up, this, 1);
  new HoldRepeat(parts.down, this, -1);
  struct Relayout : QObject {
    explicit Relayout(const SpinParts& parts) : QObject(parts.widget), parts_(parts) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize) {
        const int w = parts_.widget->width();
        const int h = parts_.widget->height();
        const int buttonWidth = 15;
        parts_.edit->setGeometry(0, 0, w - buttonWidth, h);
        parts_.up->setGeometry(w - buttonWidth, 0, buttonWidth, h / 2);
        parts_.down->setGeometry(w - buttonWidth, h / 2, buttonWidth, h - h / 2);
      }
      return false;
    }
    const SpinParts& parts_;
  };
  parts.widget->installEventFilter(new Relayout(parts));
}

void TSpinEdit::SetValue(int value) {
  partsOf(this).edit->setText(QString::number(value));
}

std::string TSpinEdit::Text() const {
  return partsOf(this).edit->text().toStdString();
}

}  // namespace quorvane::vcl
