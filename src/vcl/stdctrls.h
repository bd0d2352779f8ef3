// SPDX-License-Identifier: MIT
#pragma once

// The standard controls: group box, push button, check box, radio button, drop-down list and
// list box.

#include <memory>
#include <string>

#include "vcl/controls.h"

namespace quorvane::vcl {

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

// A check box with two states; each click or space bar toggles it.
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

 private:
  // Checks or unchecks the native control alone, raising nothing.
  void writeChecked(bool checked);
};

// A drop-down list the user can only pick from. Setting ItemIndex from code raises nothing;
// OnChange follows a choice the user makes with the mouse or the keyboard.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TWinControl* parent);
  TStrings* Items() const { return items_.get(); }
  int ItemIndex() const;  // -1 when no item is selected
  void SetItemIndex(int index);
  // How many items the open list shows at most without scrolling.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count);
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TStrings> items_;
  int dropDownCount_ = 8;
};

// A list that collects lines.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TWinControl* parent);
  TStrings* Items() const { return items_.get(); }

 private:
  std::unique_ptr<TStrings> items_;
};

}  // namespace quorvane::vcl
