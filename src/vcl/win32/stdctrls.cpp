// SPDX-License-Identifier: MIT
// The standard controls on the system's own: BUTTON (push button, check box, radio button, group
// box), COMBOBOX with a drop-down list and LISTBOX; what their clicks, keys and notifications
// mean.

#include "vcl/stdctrls.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::ansiOf;
using win32::bind;
using win32::createNative;
using win32::handleOf;
using win32::textOf;
using win32::wideOf;

namespace win32 {

void radioClicked(TRadioButton* radio) {
  // The system checks an automatic radio button itself and reports every click, also one on
  // the button already checked; the control's own state tells a change from a repeat.
  if (radio->Native().checked) return;
  dispatch([radio] { radio->SetChecked(true); });
}

// Before a drop-down list opens, its window is made as high as its field and the items it
// shows, up to DropDownCount, so that they show without scrolling: the system takes the open
// list's height from the window's.
void fitDropDown(const TComboBox* menu) {
  HWND window = handleOf(menu);
  RECT field;
  GetWindowRect(window, &field);
  const int items = std::clamp(menu->Items()->Count(), 1, std::max(1, menu->DropDownCount()));
  const auto itemHeight = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
  SetWindowPos(window, nullptr, 0, 0, field.right - field.left,
               field.bottom - field.top + items * std::max(itemHeight, 1) + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Enter presses the button that has the focus, as the space bar does; a held key does not
// repeat the press.
bool buttonKey(TButton* button, WPARAM key, LPARAM flags) {
  if (key != VK_RETURN) return false;
  const bool repeat = (flags & (1 << 30)) != 0;
  if (!repeat) raise(button->OnClick, button);
  return true;
}

}  // namespace win32

// ---------------------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Container, L"BUTTON", caption,
                                       BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

std::string nativeCaption(const TWinControl& control) {
  return ansiOf(textOf(handleOf(&control)));
}

// ---------------------------------------------------------------------------------------------
// TButton, TCheckBox, TRadioButton

TButton::TButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Button, L"BUTTON", caption,
                                       BS_PUSHBUTTON | WS_TABSTOP)) {
  bind(this);
  SetTabStop(true);
}

TCheckBox::TCheckBox(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::CheckBox, L"BUTTON", caption,
                                       BS_AUTOCHECKBOX | WS_TABSTOP)) {
  bind(this);
  SetTabStop(true);
}

bool TCheckBox::Checked() const {
  return SendMessageW(handleOf(this), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TCheckBox::SetChecked(bool checked) {
  SendMessageW(handleOf(this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TRadioButton::TRadioButton(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::RadioButton, L"BUTTON", caption,
                                       BS_AUTORADIOBUTTON)) {
  bind(this);
}

bool TRadioButton::Checked() const {
  return Native().checked;
}

void TRadioButton::writeChecked(bool checked) {
  Native().checked = checked;
  HWND window = handleOf(this);
  SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Only the checked radio button is a tab stop, for the system's keyboard handling too.
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

// ---------------------------------------------------------------------------------------------
// TComboBox, TListBox

namespace {

// The items of a COMBOBOX or LISTBOX, by the class's own messages.
class NativeStrings final : public TStrings {
 public:
  NativeStrings(const TWinControl* list, UINT add, UINT count, UINT length, UINT text)
      : list_(list), add_(add), count_(count), length_(length), text_(text) {}
  void Add(const std::string& text) override {
    const LRESULT at =
        SendMessageW(handleOf(list_), add_, 0, reinterpret_cast<LPARAM>(wideOf(text).c_str()));
    if (at < 0) throw std::runtime_error("Unable to insert a line");
  }
  int Count() const override {
    return static_cast<int>(SendMessageW(handleOf(list_), count_, 0, 0));
  }
  std::string Strings(int index) const override {
    HWND window = handleOf(list_);
    const LRESULT length = SendMessageW(window, length_, static_cast<WPARAM>(index), 0);
    if (length < 0) throw std::out_of_range("List index out of bounds");
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, text_, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return ansiOf(text);
  }

 private:
  const TWinControl* list_;  // its window is made when it is first needed
  UINT add_, count_, length_, text_;
};

}  // namespace

TComboBox::TComboBox(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::ComboBox, L"COMBOBOX", "",
                                       CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
      items_(std::make_unique<NativeStrings>(this, CB_ADDSTRING, CB_GETCOUNT, CB_GETLBTEXTLEN,
                                             CB_GETLBTEXT)) {
  bind(this);
  SetTabStop(true);
}

int TComboBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(handleOf(this), CB_GETCURSEL, 0, 0));
}
void TComboBox::SetItemIndex(int index) {
  SendMessageW(handleOf(this), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
void TComboBox::SetDropDownCount(int count) {
  dropDownCount_ = count;
}

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::ListBox, L"LISTBOX", "",
                                       LBS_NOINTEGRALHEIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE)),
      items_(std::make_unique<NativeStrings>(this, LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXTLEN,
                                             LB_GETTEXT)) {
  bind(this);
  SetTabStop(true);
}

}  // namespace quorvane::vcl
