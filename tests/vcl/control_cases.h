// SPDX-License-Identifier: MIT
#pragma once

// The control rules' cases that the class library's tests of both toolkits share: a form with
// one control of each kind the rules speak of, built through the portable classes only, and the
// tables of inputs and outcomes. Each toolkit has its own driver of real input.

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"

namespace quorvane::vcl::cases {

// A window with a button, a spin edit (0 to 250 in steps of 100), a group of three radio
// buttons, a drop-down menu of five items, a check box, a radio group of four items in two
// columns and a hidden button, in a panel; their tab order differs from the order they were
// made in.
class ControlsForm : public TForm {
 public:
  ControlsForm() {
    SetCaption("Controls");
    SetPosition(100, 100);
    SetClientSize(400, 260);
    Panel = new TPanel(this);
    Panel->AlignToClient();

    Button = new TButton(Panel, "Go");
    Button->SetBounds(8, 8, 73, 25);
    Button->SetTabOrder(0);

    Radios = new TGroupBox(Panel, "Radios");
    Radios->SetBounds(96, 8, 130, 100);
    Radios->SetTabOrder(2);
    for (int i = 0; i < 3; ++i) {
      Radio[i] = new TRadioButton(Radios, "Radio " + std::to_string(i + 1));
      Radio[i]->SetBounds(8, 16 + 26 * i, 80, 20);
    }
    Radio[1]->SetChecked(true);

    Menu = new TComboBox(Panel);
    Menu->SetBounds(240, 8, 120, 21);
    Menu->SetTabOrder(3);
    for (const char* item : {"A", "B", "C", "D", "E"}) Menu->Items()->Add(item);
    Menu->SetItemIndex(0);

    Check = new TCheckBox(Panel, "Check");
    Check->SetBounds(240, 48, 120, 20);
    Check->SetTabOrder(4);

    Spin = new TSpinEdit(Panel);
    Spin->SetBounds(8, 48, 64, 22);
    Spin->SetTabOrder(1);
    Spin->SetRange(0, 250);
    Spin->SetIncrement(100);
    Spin->SetValue(0);

    Slots = new TRadioGroup(Panel, "Slots");
    Slots->SetBounds(8, 120, 160, 90);
    Slots->SetTabOrder(5);
    Slots->SetItems({"Slot 1", "Slot 2", "Slot 3", "Slot 4"}, 2);

    Hidden = new TButton(Panel, "Hidden");
    Hidden->SetBounds(8, 220, 73, 25);
    Hidden->SetTabOrder(6);
    Hidden->SetVisible(false);
  }

  // Every control the focus can reach, by a name for the test's messages.
  std::vector<std::pair<TWinControl*, std::string>> Named() const {
    std::vector<std::pair<TWinControl*, std::string>> named{
        {Button, "Button"}, {Spin, "Spin"}, {Menu, "Menu"}, {Check, "Check"}, {Hidden, "Hidden"}};
    for (int i = 0; i < 3; ++i) named.emplace_back(Radio[i], Radio[i]->Caption());
    for (int i = 0; i < 4; ++i)
      named.emplace_back(Slots->ItemButton(i), "Slot " + std::to_string(i + 1));
    return named;
  }

  // The name of the control that has the focus, "?" where none of them has it.
  std::string FocusedName() const {
    for (const auto& [control, name] : Named()) {
      if (control->Focused()) return name;
    }
    return "?";
  }

  TPanel* Panel;
  TButton* Button;
  TGroupBox* Radios;
  TRadioButton* Radio[3];
  TComboBox* Menu;
  TCheckBox* Check;
  TSpinEdit* Spin;
  TRadioGroup* Slots;
  TButton* Hidden;
};

// Tab from the button: each tab stop of the window, depth first in tab order, and back to the
// button. The group box and the panel are no tab stops, of the radio buttons only the checked
// one is, of the radio group with nothing chosen its first item, and the hidden button is
// passed over.
inline const std::vector<std::string> kTabWalk{"Button", "Spin",   "Radio 2", "Menu",
                                               "Check",  "Slot 1", "Button"};

// The arrow keys from "Radio 2": within the group in tab order, round at its ends, checking each
// radio button they reach.
struct ArrowCase {
  bool forward;
  const char* focused;
};
inline constexpr ArrowCase kArrowWalk[] = {
    {true, "Radio 3"}, {true, "Radio 1"}, {false, "Radio 3"}, {false, "Radio 2"}};

// What the spin edit's Value reads from a text, with MinValue `min` (MaxValue 250). Reading
// changes nothing.
struct ValueCase {
  const char* text;
  int min;
  int value;
};
inline constexpr ValueCase kValueCases[] = {
    {"", 0, 0},
    {"12.5", 0, 0},
    {"+", 0, 0},
    {"-", 0, 0},
    {"4x2", 0, 0},
    {" 7", 0, 0},
    {"-7", 0, -7},
    {"+42", 0, 42},
    {"900", 0, 900},
    {"", 10, 10},
    {"abc", 10, 10},
    {"99999999999", 0, INT_MAX},
    {"-99999999999", 0, INT_MIN},
};

// The spin edit's steps and bounds (0 to 250, Increment 100), from a text in the field: the
// Up and Down keys, a click on an arrow button, or the focus leaving with Tab.
enum class SpinInput { UpKey, DownKey, UpButton, DownButton, FocusLoss };
struct SpinCase {
  const char* start;
  SpinInput input;
  const char* after;
};
inline constexpr SpinCase kSpinCases[] = {
    {"0", SpinInput::UpKey, "100"},       {"200", SpinInput::UpKey, "250"},
    {"250", SpinInput::UpButton, "250"},  {"50", SpinInput::DownKey, "0"},
    {"0", SpinInput::DownButton, "0"},    {"900", SpinInput::DownKey, "250"},
    {"12.5", SpinInput::UpButton, "100"}, {"-40", SpinInput::UpKey, "60"},
    {"-40", SpinInput::FocusLoss, "0"},   {"900", SpinInput::FocusLoss, "250"},
    {"120", SpinInput::FocusLoss, "120"}, {"12.5", SpinInput::FocusLoss, "12.5"},
    {"", SpinInput::FocusLoss, ""},       {"99999999999", SpinInput::FocusLoss, "250"},
};

// The failures a handler lets escape, as the dispatch reports them.
inline constexpr const char kButtonFailure[] = "The button's handler failed";
inline constexpr const char kRadioFailure[] = "The radio button's handler failed";

}  // namespace quorvane::vcl::cases
