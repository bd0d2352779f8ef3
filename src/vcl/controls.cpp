// SPDX-License-Identifier: MIT
#include "vcl/controls.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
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
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>

namespace quorvane::vcl {

namespace {

// Bytes 0x80 to 0x9F of the Windows Western code page (1252), in which the name lists are
// written; the five it leaves undefined are the replacement character. The other bytes are
// the Latin-1 code points of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88..8F
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98..9F
};

}  // namespace

QString toQString(const std::string& text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out[static_cast<qsizetype>(i)] =
        QChar(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t{byte});
  }
  return out;
}

std::string fromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    char byte = '?';
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      byte = static_cast<char>(code);
    } else {
      for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == code && code != 0xFFFD) byte = static_cast<char>(0x80 + i);
      }
    }
    out += byte;
  }
  return out;
}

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

// Qt keeps the checked button of an exclusive set checked; unchecking from code is allowed
// here, without events.
void uncheckFromCode(QRadioButton* radio) {
  if (!radio->isChecked()) return;
  radio->setAutoExclusive(false);
  radio->setChecked(false);
  radio->setAutoExclusive(true);
}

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
// TWinControl

TWinControl::TWinControl(TWinControl* parent, QWidget* widget)
    : parent_(parent), form_(parent ? parent->form_ : nullptr), widget_(widget) {
  if (parent_ != nullptr) {
    tabOrder_ = static_cast<int>(parent_->children_.size());
    parent_->children_.push_back(this);
    form_->adopt(this);
  } else {
    tabOrder_ = 0;
  }
}

TWinControl::~TWinControl() = default;

void TWinControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

bool TWinControl::Visible() const {
  return !widget_->isHidden();
}

void TWinControl::SetVisible(bool visible) {
  widget_->setVisible(visible);
}

bool TWinControl::CanFocus() const {
  QWidget* target = FocusTarget();
  QWidget* window = form_ ? form_->Handle() : widget_;
  return target->focusPolicy() != Qt::NoFocus && target->isEnabled() &&
         (target == window || target->isVisibleTo(window));
}

void TWinControl::SetFocus() {
  FocusTarget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  return FocusTarget()->hasFocus();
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

void TWinControl::SetFont(const std::string& family, int pixelHeight) {
  addFontStandIns();
  QFont font(QString::fromStdString(family));
  font.setPixelSize(pixelHeight);
  font.setStyleHint(QFont::SansSerif);
  widget_->setFont(font);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list = children_;
  std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
    return a->tabOrder_ < b->tabOrder_;
  });
  return list;
}

void TWinControl::SelectNextSibling(bool forward) {
  if (parent_ == nullptr) return;
  const std::vector<TWinControl*> siblings = parent_->TabList();
  const auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self == siblings.end()) return;
  const auto n = static_cast<std::ptrdiff_t>(siblings.size());
  std::ptrdiff_t i = self - siblings.begin();
  for (std::ptrdiff_t step = 1; step < n; ++step) {
    i = (i + (forward ? 1 : n - 1)) % n;
    TWinControl* next = siblings[static_cast<std::size_t>(i)];
    if (next->CanFocus()) {
      next->FocusTarget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      next->FocusedByArrowKey();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TPanel, TGroupBox

namespace {
// A panel with an outer and an inner bevel, each one pixel wide.
class PanelFrame final : public QFrame {
 public:
  using QFrame::QFrame;
  TBevelCut outer = TBevelCut::bvRaised;
  TBevelCut inner = TBevelCut::bvNone;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect area = rect();
    for (TBevelCut cut : {outer, inner}) {
      if (cut == TBevelCut::bvNone) continue;
      qDrawShadePanel(&painter, area, palette(), cut == TBevelCut::bvLowered, 1);
      area.adjust(1, 1, -1, -1);
    }
  }
};
}  // namespace

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new PanelFrame(parent->Handle())) {}

void TPanel::AlignToClient() {
  QWidget* parentWidget = Handle()->parentWidget();
  Handle()->setGeometry(0, 0, parentWidget->width(), parentWidget->height());
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  static_cast<PanelFrame*>(Handle())->outer = cut;
  Handle()->update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  static_cast<PanelFrame*>(Handle())->inner = cut;
  Handle()->update();
}

TBevelCut TPanel::BevelOuter() const {
  return static_cast<PanelFrame*>(Handle())->outer;
}
TBevelCut TPanel::BevelInner() const {
  return static_cast<PanelFrame*>(Handle())->inner;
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
    : TWinControl(parent, new GroupFrame(toQString(caption), parent->Handle())) {}

std::string TGroupBox::Caption() const {
  return fromQString(static_cast<QGroupBox*>(Handle())->title());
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
    : TWinControl(parent, new PushButton(toQString(caption), parent->Handle())) {
  auto* button = static_cast<QPushButton*>(Handle());
  button->setAutoDefault(false);
  button->setDefault(false);
  SetTabStop(true);
  QObject::connect(button, &QPushButton::clicked, button, [this] { raise(OnClick, this); });
}

std::string TButton::Caption() const {
  return fromQString(static_cast<QPushButton*>(Handle())->text());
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
}  // namespace

TCheckBox::TCheckBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, new ArrowNavigating<QCheckBox>(this, parent->Handle())) {
  static_cast<QCheckBox*>(Handle())->setText(toQString(caption));
  new CaptionFitting(Handle());
  SetTabStop(true);
}

std::string TCheckBox::Caption() const {
  return fromQString(static_cast<QCheckBox*>(Handle())->text());
}
bool TCheckBox::Checked() const {
  return static_cast<QCheckBox*>(Handle())->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
  static_cast<QCheckBox*>(Handle())->setChecked(checked);
}

TRadioButton::TRadioButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, new ArrowNavigating<QRadioButton>(this, parent->Handle())) {
  auto* radio = static_cast<QRadioButton*>(Handle());
  radio->setText(toQString(caption));
  radio->setAutoExclusive(true);
  // toggled(true) comes once the others are unchecked, and only on a real change, so that
  // choosing the checked radio button raises nothing.
  QObject::connect(radio, &QRadioButton::toggled, radio, [this](bool checked) {
    if (checked) raise(OnClick, this);
  });
}

std::string TRadioButton::Caption() const {
  return fromQString(static_cast<QRadioButton*>(Handle())->text());
}
bool TRadioButton::Checked() const {
  return static_cast<QRadioButton*>(Handle())->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
  auto* radio = static_cast<QRadioButton*>(Handle());
  if (checked) {
    radio->setChecked(true);  // raises OnClick, synchronously, if it was unchecked
    rethrowPendingFailure();
  } else {
    uncheckFromCode(radio);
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
}  // namespace

TComboBox::TComboBox(TWinControl* parent)
    : TWinControl(parent, new DropDownList(parent->Handle())),
      items_(std::make_unique<QStringsOfCombo>(static_cast<QComboBox*>(Handle()))) {
  auto* combo = static_cast<QComboBox*>(Handle());
  combo->setEditable(false);
  combo->setFocusPolicy(Qt::StrongFocus);
  SetTabStop(true);
  // activated() is sent for the user's choices only, never for setCurrentIndex().
  QObject::connect(combo, &QComboBox::activated, combo, [this](int) { raise(OnChange, this); });
}

TComboBox::~TComboBox() = default;
int TComboBox::ItemIndex() const {
  return static_cast<QComboBox*>(Handle())->currentIndex();
}
void TComboBox::SetItemIndex(int index) {
  static_cast<QComboBox*>(Handle())->setCurrentIndex(index);
}
int TComboBox::DropDownCount() const {
  return static_cast<QComboBox*>(Handle())->maxVisibleItems();
}
void TComboBox::SetDropDownCount(int count) {
  static_cast<QComboBox*>(Handle())->setMaxVisibleItems(count);
}

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, new QListWidget(parent->Handle())),
      items_(std::make_unique<QStringsOfList>(static_cast<QListWidget*>(Handle()))) {
  SetTabStop(true);
}

TListBox::~TListBox() = default;

// ---------------------------------------------------------------------------------------------
// TRadioGroup

class TRadioGroup::TGroupButton final : public TWinControl {
 public:
  TGroupButton(TRadioGroup* group, const std::string& caption)
      : TWinControl(group, new ArrowNavigating<QRadioButton>(this, group->Handle())),
        group_(group) {
    radio()->setText(toQString(caption));
    radio()->setAutoExclusive(true);
  }
  QRadioButton* radio() const { return static_cast<QRadioButton*>(Handle()); }
  // The chosen item is the group's tab stop; with none chosen, the first item is, so that the
  // keyboard can still reach the group.
  bool TabStop() const override {
    return radio()->isChecked() || (group_->ItemIndex() < 0 && group_->ItemButton(0) == radio());
  }

 protected:
  void FocusedByArrowKey() override { radio()->setChecked(true); }

 private:
  TRadioGroup* group_;
};

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, new GroupFrame(toQString(caption), parent->Handle())) {
  struct Relayout : QObject {
    explicit Relayout(TRadioGroup* group) : QObject(group->Handle()), group_(group) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) group_->arrange();
      return false;
    }
    TRadioGroup* group_;
  };
  Handle()->installEventFilter(new Relayout(this));
}

std::string TRadioGroup::Caption() const {
  return fromQString(static_cast<QGroupBox*>(Handle())->title());
}

void TRadioGroup::SetItems(const std::vector<std::string>& items, int columns) {
  columns_ = std::max(1, columns);
  for (const std::string& item : items) buttons_.push_back(new TGroupButton(this, item));
  arrange();
}

void TRadioGroup::arrange() {
  if (buttons_.empty()) return;
  const int count = static_cast<int>(buttons_.size());
  const int perColumn = (count + columns_ - 1) / columns_;
  const int fontHeight = Handle()->fontMetrics().height();
  const int buttonWidth = (Handle()->width() - 10) / columns_;
  const int usable = Handle()->height() - fontHeight - 5;
  const int buttonHeight = usable / perColumn;
  const int topMargin = fontHeight + 1 + (usable % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<std::size_t>(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                                     (i % perColumn) * buttonHeight + topMargin,
                                                     buttonWidth, buttonHeight);
  }
}

int TRadioGroup::ItemIndex() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->radio()->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
  if (index >= 0) {
    buttons_[static_cast<std::size_t>(index)]->radio()->setChecked(true);
    return;
  }
  for (TGroupButton* button : buttons_) uncheckFromCode(button->radio());
}

QRadioButton* TRadioGroup::ItemButton(int index) const {
  return buttons_.at(static_cast<std::size_t>(index))->radio();
}

// ---------------------------------------------------------------------------------------------
// TSpinEdit
//
// - Value reads the text as a decimal integer (an optional sign and digits, however many, a
//   number past int's range brought to its end); any other text
//   (empty, a lone sign, a fraction, pasted letters) reads as MinValue. Reading changes nothing.
// - The arrow buttons and the Up and Down keys set Value +/- Increment, brought into
//   MinValue..MaxValue, and write it back as the text. Holding a button steps at the press,
//   repeats after 400 ms, then every 100 ms, and does nothing at the release.
// - Typing accepts digits, "+", "-", the locale's decimal separator and control keys; any other
//   key, Enter included, is refused with a beep. Pasting is not filtered.
// - On losing the focus, an integer outside MinValue..MaxValue becomes the nearer bound; a text
//   that is not an integer stays.

class TSpinEdit::Edit final : public QLineEdit {
 public:
  Edit(TSpinEdit* spin, QWidget* parent) : QLineEdit(parent), spin_(spin) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      dispatch([&] { spin_->step(key == Qt::Key_Up ? 1 : -1); });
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
      const QChar c = text.at(0);
      const QString decimalPoint = locale().decimalPoint();
      if (!(c.isDigit() && c.unicode() < 0x80) && c != '+' && c != '-' &&
          QString(c) != decimalPoint) {
        Beep();
        return;
      }
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    dispatch([&] { spin_->clampOnFocusLoss(); });
    QLineEdit::focusOutEvent(event);
  }

 private:
  TSpinEdit* spin_;
};

namespace {

// The text as a decimal integer: an optional sign and digits, however many; a number past the
// range of int is brought to its nearer end, so that it is still a number (and becomes the
// bound on losing the focus). Anything else is none.
std::optional<long long> parseInteger(const std::string& text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start == text.size()) return std::nullopt;
  constexpr long long kPastInt = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  long long value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = std::min(value * 10 + (text[i] - '0'), kPastInt);
  }
  return std::clamp<long long>(negative ? -value : value, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max());
}

QToolButton* makeArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

std::function<long long()>& repeatClock() {
  static std::function<long long()> clock;
  return clock;
}

long long nowInMilliseconds() {
  if (repeatClock()) return repeatClock()();
  static QElapsedTimer since;
  if (!since.isValid()) since.start();
  return since.elapsed();
}

// Holding an arrow button: one step at the press, the first repeat 400 ms later, then one
// every 100 ms, nothing at the release. The repeats due are counted from the time of the press,
// so that a late tick catches up instead of shifting the rest.
class HoldRepeat final : public QObject {
 public:
  HoldRepeat(QToolButton* button, std::function<void()> step)
      : QObject(button), step_(std::move(step)) {
    ticks_.setInterval(10);
    connect(&ticks_, &QTimer::timeout, this, [this] { catchUp(); });
    connect(button, &QToolButton::pressed, this, [this] {
      pressedAt_ = nowInMilliseconds();
      repeats_ = 0;
      ticks_.start();
      step_();
    });
    connect(button, &QToolButton::released, this, [this] { ticks_.stop(); });
  }

 private:
  void catchUp() {
    const long long held = nowInMilliseconds() - pressedAt_;
    const long long due = held < 400 ? 0 : 1 + (held - 400) / 100;
    while (ticks_.isActive() && repeats_ < due) {
      ++repeats_;
      step_();
    }
  }
  std::function<void()> step_;
  QTimer ticks_;
  long long pressedAt_ = 0;
  long long repeats_ = 0;
};

}  // namespace

TSpinEdit::TSpinEdit(TWinControl* parent) : TWinControl(parent, new QWidget(parent->Handle())) {
  edit_ = new Edit(this, Handle());
  up_ = makeArrowButton(Handle(), Qt::UpArrow);
  down_ = makeArrowButton(Handle(), Qt::DownArrow);
  Handle()->setFocusProxy(edit_);
  SetTabStop(true);
  new HoldRepeat(up_, [this] { dispatch([this] { step(1); }); });
  new HoldRepeat(down_, [this] { dispatch([this] { step(-1); }); });
  struct Relayout : QObject {
    explicit Relayout(TSpinEdit* spin) : QObject(spin->Handle()), spin_(spin) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize) {
        const int w = spin_->Handle()->width();
        const int h = spin_->Handle()->height();
        const int buttonWidth = 15;
        spin_->edit_->setGeometry(0, 0, w - buttonWidth, h);
        spin_->up_->setGeometry(w - buttonWidth, 0, buttonWidth, h / 2);
        spin_->down_->setGeometry(w - buttonWidth, h / 2, buttonWidth, h - h / 2);
      }
      return false;
    }
    TSpinEdit* spin_;
  };
  Handle()->installEventFilter(new Relayout(this));
}

void TSpinEdit::SetClockForTests(std::function<long long()> milliseconds) {
  repeatClock() = std::move(milliseconds);
}

int TSpinEdit::Value() const {
  const std::optional<long long> value = parseInteger(Text());
  return value ? static_cast<int>(*value) : min_;
}

void TSpinEdit::SetValue(int value) {
  edit_->setText(QString::number(value));
}

std::string TSpinEdit::Text() const {
  return edit_->text().toStdString();
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
}

QWidget* TSpinEdit::FocusTarget() const {
  return edit_;
}

void TSpinEdit::step(int direction) {
  const long long next =
      static_cast<long long>(Value()) + direction * static_cast<long long>(increment_);
  SetValue(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TSpinEdit::clampOnFocusLoss() {
  const std::optional<long long> value = parseInteger(Text());
  if (value && (*value < min_ || *value > max_))
    SetValue(static_cast<int>(std::clamp<long long>(*value, min_, max_)));
}

// ---------------------------------------------------------------------------------------------
// TForm

class TForm::Window final : public QWidget {
 public:
  explicit Window(TForm* form) : form_(form) {}

 protected:
  bool focusNextPrevChild(bool next) override {
    dispatch([&] { form_->SelectNext(next); });
    return true;
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      if (!framed_) {
        framed_ = true;
        form_->keepOnScreen();
      }
      form_->activate();
    }
    return QWidget::event(event);
  }

 private:
  TForm* form_;
  bool framed_ = false;
};

TForm::TForm() : TWinControl(nullptr, new Window(this)) {
  form_ = this;
  window_.reset(Handle());
  Handle()->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
  // Alt+F4 closes the window also where no window manager does it.
  auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), Handle());
  QObject::connect(closeKey, &QShortcut::activated, Handle(), [this] { Handle()->close(); });
  // The first arrival of the focus in the window is its activation too.
  focusConnection_ =
      QObject::connect(qApp, &QApplication::focusChanged, Handle(), [this](QWidget*, QWidget* now) {
        if (now == nullptr || now->window() != Handle()) return;
        if (!focusMarkShown_) {
          focusMarkShown_ = true;
          // The focus mark shows from the start, as on the platform, not only once a key has
          // moved the focus; Qt hides it for the focus an activation gives.
          Handle()->setAttribute(Qt::WA_KeyboardFocusChange);
          now->update();
        }
        activate();
      });
}

TForm::~TForm() {
  QObject::disconnect(focusConnection_);
  window_.reset();  // the widgets go before the controls that wrap them
}

std::string TForm::Caption() const {
  return fromQString(Handle()->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
  Handle()->setWindowTitle(toQString(caption));
}
void TForm::SetPosition(int left, int top) {
  Handle()->move(left, top);
}
void TForm::SetClientSize(int width, int height) {
  Handle()->setFixedSize(width, height);
}

QPoint placeOnScreen(const QRect& wanted, const QRect& screen) {
  const int x =
      std::max(screen.left(), std::min(wanted.left(), screen.right() + 1 - wanted.width()));
  const int y =
      std::max(screen.top(), std::min(wanted.top(), screen.bottom() + 1 - wanted.height()));
  return {x, y};
}

namespace {
// Gives every widget below `parent` the font it inherits, as its own: an application style
// sheet stops fonts from passing down, and the design's layout needs the design's font.
void fixInheritedFonts(QWidget* parent) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(parent->font());
    fixInheritedFonts(widget);
  }
}
}  // namespace

void TForm::Show() {
  fixInheritedFonts(Handle());
  for (TWinControl* control : TabOrderList()) {
    if (control->TabStop() && control->CanFocus()) {
      control->SetFocus();
      break;
    }
  }
  keepOnScreen();
  Handle()->show();
  Handle()->raise();
  Handle()->activateWindow();
}

// The design position where the window fits on its screen, else the nearest one where all of
// it is on the screen (a large scale on a small screen). Run before the window is shown and
// again once the window manager has given it its frame, whose size only then is known.
void TForm::keepOnScreen() {
  const QRect frame = Handle()->frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QPoint place = placeOnScreen(frame, screen->availableGeometry());
  if (place != frame.topLeft()) Handle()->move(Handle()->pos() + (place - frame.topLeft()));
}

void TForm::Close() {
  Handle()->close();
}

void TForm::activate() {
  if (activated_) return;
  activated_ = true;  // recorded first: a failed activation is not run again
  raise(OnActivate, this);
}

std::vector<TWinControl*> TForm::TabOrderList() const {
  std::vector<TWinControl*> list;
  // Depth first: each control, then its children in tab order.
  auto visit = [&list](auto&& self, const TWinControl* parent) -> void {
    for (TWinControl* child : parent->TabList()) {
      list.push_back(child);
      self(self, child);
    }
  };
  visit(visit, this);
  return list;
}

void TForm::SelectNext(bool forward) {
  const std::vector<TWinControl*> list = TabOrderList();
  if (list.empty()) return;
  QWidget* focus = QApplication::focusWidget();
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t i = -1;
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    if (list[static_cast<std::size_t>(k)]->FocusTarget() == focus) i = k;
  }
  if (i < 0) i = forward ? n - 1 : 0;
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    i = (i + (forward ? 1 : n - 1)) % n;
    TWinControl* next = list[static_cast<std::size_t>(i)];
    if (next->TabStop() && next->CanFocus()) {
      next->FocusTarget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

}  // namespace quorvane::vcl
