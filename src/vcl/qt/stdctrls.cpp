// SPDX-License-Identifier: MIT
// The standard controls on Qt: the group box, the push button, the check box and the radio
// button (their arrow keys walk the group), the drop-down list and the list box.

#include "vcl/stdctrls.h"

#include <qdrawutil.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::fromQString;
using qt::GroupFrame;
using qt::nativePart;
using qt::toQString;
using qt::widgetOf;

namespace {

bool isArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
bool isForwardArrow(int key) {
  return key == Qt::Key_Right || key == Qt::Key_Down;
}

// Arrow keys on radio buttons and check boxes move through the controls of their group
// instead of Qt's own handling.
template <typename Base>
class ArrowNavigating : public Base {
 public:
  ArrowNavigating(TWinControl* control, QWidget* parent) : Base(parent), control_(control) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (isArrowKey(event->key()) &&
        !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
      dispatch([&] { control_->SelectNextSibling(isForwardArrow(event->key())); });
      return;
    }
    Base::keyPressEvent(event);
  }

 private:
  TWinControl* control_;
};

class QStringsOfCombo final : public TStrings {
 public:
  explicit QStringsOfCombo(QComboBox* combo) : combo_(combo) {}
  void Add(const std::string& text) override { combo_->addItem(toQString(text)); }
  int Count() const override { return combo_->count(); }
  std::string Strings(int index) const override { return fromQString(combo_->itemText(index)); }

 private:
  QComboBox* combo_;
};

class QStringsOfList final : public TStrings {
 public:
  explicit QStringsOfList(QListWidget* list) : list_(list) {}
  void Add(const std::string& text) override { list_->addItem(toQString(text)); }
  int Count() const override { return list_->count(); }
  std::string Strings(int index) const override { return fromQString(list_->item(index)->text()); }

 private:
  QListWidget* list_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGroupBox

namespace qt {
void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const int lineY = metrics.height() / 2;
  qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1);
  if (title().isEmpty()) return;
  const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
  painter.fillRect(caption, palette().brush(backgroundRole()));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title());
}
}  // namespace qt

TGroupBox::TGroupBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, nativePart(new GroupFrame(toQString(caption), widgetOf(parent)))) {}

std::string nativeCaption(const TWinControl& control) {
  const QWidget* widget = widgetOf(&control);
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return fromQString(box->title());
  return fromQString(static_cast<const QAbstractButton*>(widget)->text());
}

// ---------------------------------------------------------------------------------------------
// TButton

namespace {
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Enter presses the button that has the focus, as the space bar does.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};
}  // namespace

TButton::TButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, nativePart(new PushButton(toQString(caption), widgetOf(parent)))) {
  auto* button = static_cast<QPushButton*>(widgetOf(this));
  button->setAutoDefault(false);
  button->setDefault(false);
  SetTabStop(true);
  QObject::connect(button, &QPushButton::clicked, button, [this] { raise(OnClick, this); });
}

// ---------------------------------------------------------------------------------------------
// TCheckBox, TRadioButton

namespace {
// Widens a check box whose caption a style draws wider than the design allows for (a larger
// box, say), as far as its parent has room to the right, so that the caption is not cut.
class CaptionFitting final : public QObject {
 public:
  explicit CaptionFitting(QWidget* box) : QObject(box), box_(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::FontChange) {
      const QWidget* parent = box_->parentWidget();
      const int room = parent ? parent->width() - box_->x() - 2 : box_->width();
      const int wanted = std::min(box_->sizeHint().width(), room);
      if (wanted > box_->width()) box_->resize(wanted, box_->height());
    }
    return false;
  }

 private:
  QWidget* box_;
};

QRadioButton* radioOf(const TRadioButton* control) {
  return static_cast<QRadioButton*>(widgetOf(control));
}
}  // namespace

TCheckBox::TCheckBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, nativePart(new ArrowNavigating<QCheckBox>(this, widgetOf(parent)))) {
  static_cast<QCheckBox*>(widgetOf(this))->setText(toQString(caption));
  new CaptionFitting(widgetOf(this));
  SetTabStop(true);
}

bool TCheckBox::Checked() const {
  return static_cast<QCheckBox*>(widgetOf(this))->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
  static_cast<QCheckBox*>(widgetOf(this))->setChecked(checked);
}

TRadioButton::TRadioButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, nativePart(new ArrowNavigating<QRadioButton>(this, widgetOf(parent)))) {
  QRadioButton* radio = radioOf(this);
  radio->setText(toQString(caption));
  radio->setAutoExclusive(true);
  // toggled(true) comes once the others are unchecked, and only on a real change, so that
  // choosing the checked radio button raises nothing. SetChecked keeps it silent and raises the
  // click itself.
  QObject::connect(radio, &QRadioButton::toggled, radio, [this](bool checked) {
    if (checked) raise(OnClick, this);
  });
}

bool TRadioButton::Checked() const {
  return radioOf(this)->isChecked();
}

void TRadioButton::writeChecked(bool checked) {
  QRadioButton* radio = radioOf(this);
  const QSignalBlocker silent(radio);
  // Qt keeps the checked button of an exclusive set checked; which one is checked is the
  // portable rule's to say.
  radio->setAutoExclusive(false);
  radio->setChecked(checked);
  radio->setAutoExclusive(true);
}

// ---------------------------------------------------------------------------------------------
// TComboBox, TListBox

namespace {
// A drop-down list that the mouse wheel changes only while it has the focus, as the platform's
// own do: a stray scroll over the window changes nothing.
class DropDownList final : public QComboBox {
 public:
  explicit DropDownList(QWidget* parent) : QComboBox(parent) {
    qt::describeAs(this, qt::AccessibleKind::DropDown);
  }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    QComboBox::wheelEvent(event);
  }
};

QComboBox* comboOf(const TComboBox* control) {
  return static_cast<QComboBox*>(widgetOf(control));
}
}  // namespace

TComboBox::TComboBox(TWinControl* parent)
    : TWinControl(parent, nativePart(new DropDownList(widgetOf(parent)))),
      items_(std::make_unique<QStringsOfCombo>(comboOf(this))) {
  QComboBox* combo = comboOf(this);
  combo->setEditable(false);
  combo->setFocusPolicy(Qt::StrongFocus);
  combo->setMaxVisibleItems(dropDownCount_);
  SetTabStop(true);
  // activated() is sent for the user's choices only, never for setCurrentIndex().
  QObject::connect(combo, &QComboBox::activated, combo, [this](int) { raise(OnChange, this); });
}

int TComboBox::ItemIndex() const {
  return comboOf(this)->currentIndex();
}
void TComboBox::SetItemIndex(int index) {
  comboOf(this)->setCurrentIndex(index);
}
void TComboBox::SetDropDownCount(int count) {
  dropDownCount_ = count;
  comboOf(this)->setMaxVisibleItems(count);
}

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, nativePart(new QListWidget(widgetOf(parent)))),
      items_(std::make_unique<QStringsOfList>(static_cast<QListWidget*>(widgetOf(this)))) {
  SetTabStop(true);
}

}  // namespace quorvane::vcl
