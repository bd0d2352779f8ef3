// SPDX-License-Identifier: MIT
#pragma once

// Our stand-in for the platform class library: each control a small class over its Qt widget,
// with the semantics the window relies on. Controls are created with `new`, given their
// parent, and owned by the form they belong to.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/dispatch.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace quorvane::vcl {

class TForm;

// Text of the tool (bytes of the system's code page) to and from Qt.
QString toQString(const std::string& text);
std::string fromQString(const QString& text);

// A list of texts a control shows.
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Add(const std::string& text) = 0;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
};

// A control with a widget of its own, inside a parent control.
class TWinControl : public TObject {
 public:
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;
  ~TWinControl() override;

  QWidget* Handle() const { return widget_; }
  TWinControl* Parent() const { return parent_; }
  TForm* Form() const { return form_; }

  // Position and size in the parent's client area, in pixels.
  void SetBounds(int left, int top, int width, int height);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  // Whether Tab stops here; a radio button is a tab stop exactly while it is checked.
  virtual bool TabStop() const { return tabStop_; }
  bool Visible() const;
  void SetVisible(bool visible);
  // Visible and enabled, with its parents, and able to hold the focus.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
  // Font by family and character height in pixels; children without a font of their own
  // take it.
  void SetFont(const std::string& family, int pixelHeight);

  // The children in tab order.
  std::vector<TWinControl*> TabList() const;
  // The widget that takes the keyboard focus for this control.
  virtual QWidget* FocusTarget() const { return widget_; }
  // The arrow keys: the focus goes to the previous or next control of the same parent in tab
  // order, wrapping around, whether it is a tab stop or not.
  void SelectNextSibling(bool forward);

 protected:
  // `parent` is null only for a form.
  TWinControl(TWinControl* parent, QWidget* widget);
  // Called when the arrow keys bring the focus here; a radio button becomes checked.
  virtual void FocusedByArrowKey() {}

 private:
  friend class TForm;
  TWinControl* parent_;
  TForm* form_;
  QWidget* widget_;  // owned by the parent's widget (or, for a form, by the form)
  std::vector<TWinControl*> children_;
  int tabOrder_;
  bool tabStop_ = false;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TWinControl* parent);
  // Fills the parent's client area.
  void AlignToClient();
  void SetBevelOuter(TBevelCut cut);
  void SetBevelInner(TBevelCut cut);
  TBevelCut BevelOuter() const;
  TBevelCut BevelInner() const;
};

class TGroupBox : public TWinControl {
 public:
  TGroupBox(TWinControl* parent, const std::string& caption);
  std::string Caption() const;
};

// A push button: clicked with the mouse, or with the space bar or Enter while it has the
// focus. It is never a default or cancel button.
class TButton : public TWinControl {
 public:
  TButton(TWinControl* parent, const std::string& caption);
  std::string Caption() const;
  TNotifyEvent OnClick;
};

class TCheckBox : public TWinControl {
 public:
  TCheckBox(TWinControl* parent, const std::string& caption);
  std::string Caption() const;
  bool Checked() const;
  void SetChecked(bool checked);
};

// A radio button, exclusive with the other radio buttons of its parent. Checking an unchecked
// one (from code, by the user or by the arrow keys) unchecks the others and then raises
// OnClick; checking the one already checked does nothing.
class TRadioButton : public TWinControl {
 public:
  TRadioButton(TWinControl* parent, const std::string& caption);
  std::string Caption() const;
  bool Checked() const;
  void SetChecked(bool checked);
  bool TabStop() const override { return Checked(); }
  TNotifyEvent OnClick;

 protected:
  void FocusedByArrowKey() override { SetChecked(true); }
};

// A drop-down list the user can only pick from. Setting ItemIndex from code raises nothing;
// OnChange follows a choice the user makes with the mouse or the keyboard.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TWinControl* parent);
  ~TComboBox() override;
  TStrings* Items() const { return items_.get(); }
  int ItemIndex() const;  // -1 when no item is selected
  void SetItemIndex(int index);
  int DropDownCount() const;
  void SetDropDownCount(int count);
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TStrings> items_;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TWinControl* parent);
  ~TListBox() override;
  TStrings* Items() const { return items_.get(); }

 private:
  std::unique_ptr<TStrings> items_;
};

// A captioned group of radio buttons, one per item, laid out in columns that fill top to
// bottom. ItemIndex is -1 until an item is chosen; the user can move the choice but not clear
// it.
class TRadioGroup : public TWinControl {
 public:
  TRadioGroup(TWinControl* parent, const std::string& caption);
  std::string Caption() const;
  void SetItems(const std::vector<std::string>& items, int columns);
  int ItemIndex() const;
  // Clamped to -1 .. the last item; -1 clears the choice.
  void SetItemIndex(int index);
  // The radio button of one item, for tests and keyboard handling.
  QRadioButton* ItemButton(int index) const;

 private:
  class TGroupButton;
  void arrange();
  std::vector<TGroupButton*> buttons_;
  int columns_ = 1;
};

// An edit field for an integer with two arrow buttons. See the .cpp for the rules.
class TSpinEdit : public TWinControl {
 public:
  explicit TSpinEdit(TWinControl* parent);
  // The text read as a decimal integer; a text that is not one reads as MinValue.
  int Value() const;
  void SetValue(int value);
  std::string Text() const;
  void SetRange(int minValue, int maxValue);
  void SetIncrement(int increment) { increment_ = increment; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Increment() const { return increment_; }
  QWidget* FocusTarget() const override;
  QToolButton* UpButton() const { return up_; }
  // The clock in milliseconds that holding an arrow button counts its repeats by; an empty one
  // is the real clock. Tests only, so that a hold lasts exactly as long as they say.
  static void SetClockForTests(std::function<long long()> milliseconds);
  QToolButton* DownButton() const { return down_; }

 private:
  class Edit;
  friend class Edit;
  void step(int direction);
  void clampOnFocusLoss();
  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  int min_ = 0;
  int max_ = 0;
  int increment_ = 1;
};

// Where a window of `wanted`'s size goes so that all of it is on `screen`: `wanted`'s place
// when it fits, else the nearest place that does.
QPoint placeOnScreen(const QRect& wanted, const QRect& screen);

// A top-level window with a fixed frame: it can be minimised and closed, not resized or
// maximised. OnActivate is raised the first time the window takes the focus, never again.
class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetPosition(int left, int top);
  void SetClientSize(int width, int height);
  // Shows the window, activates it and gives the focus to the first tab stop.
  void Show();
  void Close();
  bool Activated() const { return activated_; }
  // Tab and Shift+Tab: the next or previous tab stop of the whole window, depth first.
  void SelectNext(bool forward);
  // Every control of the window in tab order, depth first.
  std::vector<TWinControl*> TabOrderList() const;

  TNotifyEvent OnActivate;

 private:
  class Window;
  friend class TWinControl;
  void adopt(TWinControl* control) { owned_.emplace_back(control); }
  void activate();
  void keepOnScreen();
  // Declared before the window so that the window and its widgets go first.
  std::vector<std::unique_ptr<TWinControl>> owned_;
  std::unique_ptr<QWidget> window_;
  bool activated_ = false;
  bool focusMarkShown_ = false;
  QMetaObject::Connection focusConnection_;
};

}  // namespace quorvane::vcl
