// SPDX-License-Identifier: MIT
#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/qt/native.h"
#include "vcl/stdctrls.h"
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

}  // namespace qt

using qt::fromQString;
using qt::toQString;
using qt::widgetOf;

void NativeControlDeleter::operator()(NativeControl* native) const {
  delete native;
}

namespace {

// A control's native part: `widget`, focused through itself.
NativeControlPtr native(QWidget* widget) {
  NativeControlPtr part(new NativeControl);
  part->widget = widget;
  part->focusTarget = widget;
  return part;
}

QWidget* parentWidget(TWinControl* parent) {
  return widgetOf(parent);
}

}  // namespace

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

// ---------------------------------------------------------------------------------------------
// TPanel, TGroupBox

namespace {
// A panel with an outer and an inner bevel, each one pixel wide.
class PanelFrame final : public QFrame {
 public:
  explicit PanelFrame(TPanel* panel, QWidget* parent) : QFrame(parent), panel_(panel) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect area = rect();
    for (TBevelCut cut : {panel_->BevelOuter(), panel_->BevelInner()}) {
      if (cut == TBevelCut::bvNone) continue;
      qDrawShadePanel(&painter, area, palette(), cut == TBevelCut::bvLowered, 1);
      area.adjust(1, 1, -1, -1);
    }
  }

 private:
  TPanel* panel_;
};
}  // namespace

TPanel::TPanel(TWinControl* parent)
    : TWinControl(parent, native(new PanelFrame(this, parentWidget(parent)))) {}

void TPanel::AlignToClient() {
  const QWidget* parent = widgetOf(this)->parentWidget();
  SetBounds(0, 0, parent->width(), parent->height());
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  widgetOf(this)->update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  widgetOf(this)->update();
}

namespace {
// A group frame drawn as the platform draws it, in every style: an etched line at half the
// caption's height, the caption on the line, so that controls placed from Top 16 down lie
// inside the frame and no line crosses them (Qt's styles put the line below the caption).
class GroupFrame final : public QGroupBox {
 public:
  GroupFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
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
};
}  // namespace

TGroupBox::TGroupBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, native(new GroupFrame(toQString(caption), parentWidget(parent)))) {}

std::string TGroupBox::Caption() const {
  return fromQString(static_cast<QGroupBox*>(widgetOf(this))->title());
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
    : TWinControl(parent, native(new PushButton(toQString(caption), parentWidget(parent)))) {
  auto* button = static_cast<QPushButton*>(widgetOf(this));
  button->setAutoDefault(false);
  button->setDefault(false);
  SetTabStop(true);
  QObject::connect(button, &QPushButton::clicked, button, [this] { raise(OnClick, this); });
}

std::string TButton::Caption() const {
  return fromQString(static_cast<QPushButton*>(widgetOf(this))->text());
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
    : TWinControl(parent, native(new ArrowNavigating<QCheckBox>(this, parentWidget(parent)))) {
  static_cast<QCheckBox*>(widgetOf(this))->setText(toQString(caption));
  new CaptionFitting(widgetOf(this));
  SetTabStop(true);
}

std::string TCheckBox::Caption() const {
  return fromQString(static_cast<QCheckBox*>(widgetOf(this))->text());
}
bool TCheckBox::Checked() const {
  return static_cast<QCheckBox*>(widgetOf(this))->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
  static_cast<QCheckBox*>(widgetOf(this))->setChecked(checked);
}

TRadioButton::TRadioButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, native(new ArrowNavigating<QRadioButton>(this, parentWidget(parent)))) {
  QRadioButton* radio = radioOf(this);
  radio->setText(toQString(caption));
  radio->setAutoExclusive(true);
  // toggled(true) comes once the others are unchecked, and only on a real change, so that
  // choosing the checked radio button raises nothing.
  QObject::connect(radio, &QRadioButton::toggled, radio, [this](bool checked) {
    if (checked) raise(OnClick, this);
  });
}

std::string TRadioButton::Caption() const {
  return fromQString(radioOf(this)->text());
}
bool TRadioButton::Checked() const {
  return radioOf(this)->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
  QRadioButton* radio = radioOf(this);
  if (checked) {
    radio->setChecked(true);  // raises OnClick, synchronously, if it was unchecked
    rethrowPendingFailure();
  } else if (radio->isChecked()) {
    // Qt keeps the checked button of an exclusive set checked; unchecking from code is allowed
    // here, without events.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
  }
}

// ---------------------------------------------------------------------------------------------
// TComboBox, TListBox

namespace {
// A drop-down list that the mouse wheel changes only while it has the focus, as the platform's
// own do: a stray scroll over the window changes nothing.
class DropDownList final : public QComboBox {
 public:
  using QComboBox::QComboBox;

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
    : TWinControl(parent, native(new DropDownList(parentWidget(parent)))),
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
    : TWinControl(parent, native(new QListWidget(parentWidget(parent)))),
      items_(std::make_unique<QStringsOfList>(static_cast<QListWidget*>(widgetOf(this)))) {
  SetTabStop(true);
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, native(new GroupFrame(toQString(caption), parentWidget(parent)))) {
  // A change of size or font (the window's font reaches the group at Show) lays the items out
  // again.
  struct Relayout : QObject {
    explicit Relayout(TRadioGroup* group) : QObject(widgetOf(group)), group_(group) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        dispatch([this] { group_->Arrange(); });
      return false;
    }
    TRadioGroup* group_;
  };
  widgetOf(this)->installEventFilter(new Relayout(this));
}

std::string TRadioGroup::Caption() const {
  return fromQString(static_cast<QGroupBox*>(widgetOf(this))->title());
}

// ---------------------------------------------------------------------------------------------
// TSpinEdit: a line edit and two arrow buttons in a widget of their own.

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
      if (!Backend::accepts(text.at(0).unicode(), separator)) {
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

NativeControlPtr makeSpinParts(TSpinEdit* spin, QWidget* parent) {
  auto* parts = new SpinParts;
  NativeControlPtr owned(parts);
  parts->widget = new QWidget(parent);
  parts->edit = new SpinField(spin, parts->widget);
  parts->up = makeArrowButton(parts->widget, Qt::UpArrow);
  parts->down = makeArrowButton(parts->widget, Qt::DownArrow);
  parts->widget->setFocusProxy(parts->edit);
  parts->focusTarget = parts->edit;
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
    : TWinControl(parent, makeSpinParts(this, parentWidget(parent))) {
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
