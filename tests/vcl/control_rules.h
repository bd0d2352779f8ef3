// SPDX-License-Identifier: MIT
#pragma once

// The control rules that hold on both toolkits, written once against a driver of real input:
// each toolkit's fixture `T` has the form (`form`), what the dispatch reported (`failures`),
// and the input: `click(control)`, `clickArrow(up)` on the spin edit's arrow buttons,
// `press(key, shift)` where the focus is, `putText(text)` into the spin edit's field as a paste
// puts it there.

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/control_cases.h"

namespace quorvane::vcl::rules {

enum class Key { Tab, Space, Up, Down, Left, Right };

// stdctrls

template <typename T>
void settingTheMenusItemFromCodeRaisesNoChangeAndTheUsersChoiceDoes(T& t) {
  cases::ControlsForm& form = t.form;
  int changes = 0;
  form.Menu->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, form.Menu);
    ++changes;
  };
  form.Menu->SetItemIndex(2);
  EXPECT_EQ(form.Menu->ItemIndex(), 2);
  EXPECT_EQ(changes, 0);
  t.click(form.Check);  // the focus elsewhere, then to the menu by the keyboard
  t.press(Key::Tab, true);
  EXPECT_EQ(t.form.FocusedName(), "Menu");
  EXPECT_EQ(changes, 0);
  t.press(Key::Down);
  EXPECT_EQ(form.Menu->ItemIndex(), 3);
  EXPECT_EQ(changes, 1);
  t.press(Key::Up);
  EXPECT_EQ(form.Menu->ItemIndex(), 2);
  EXPECT_EQ(changes, 2);
}

template <typename T>
void checkingAnUncheckedRadioFromCodeUnchecksItsSiblingsThenRaisesItsClick(T& t) {
  cases::ControlsForm& form = t.form;
  std::vector<std::array<bool, 3>> seen;
  form.Radio[0]->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, form.Radio[0]);
    seen.push_back({form.Radio[0]->Checked(), form.Radio[1]->Checked(), form.Radio[2]->Checked()});
  };
  form.Radio[0]->SetChecked(true);
  // Raised before SetChecked returned, with the siblings already unchecked.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::array<bool, 3>{true, false, false}));
  EXPECT_FALSE(form.Radio[1]->Checked());
}

template <typename T>
void choosingTheCheckedRadioRaisesNothing(T& t) {
  cases::ControlsForm& form = t.form;
  int clicks = 0;
  for (TRadioButton* radio : form.Radio) radio->OnClick = [&](TObject*) { ++clicks; };
  t.click(form.Radio[1]);  // already checked
  form.Radio[1]->SetChecked(true);
  t.press(Key::Space);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(form.Radio[1]->Checked());
  t.click(form.Radio[2]);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(form.Radio[2]->Checked());
  EXPECT_FALSE(form.Radio[1]->Checked());
  // Unchecking from code raises nothing and leaves none checked.
  form.Radio[2]->SetChecked(false);
  EXPECT_EQ(clicks, 1);
  for (TRadioButton* radio : form.Radio) EXPECT_FALSE(radio->Checked()) << radio->Caption();
}

// extctrls

template <typename T>
void theRadioGroupsChoiceMovesButTheUserCannotClearIt(T& t) {
  cases::ControlsForm& form = t.form;
  EXPECT_EQ(form.Slots->ItemIndex(), -1);  // nothing chosen until an item is
  t.click(form.Slots->ItemButton(2));
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  t.click(form.Slots->ItemButton(2));
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  t.press(Key::Space);
  EXPECT_EQ(form.Slots->ItemIndex(), 2);
  t.click(form.Slots->ItemButton(0));
  EXPECT_EQ(form.Slots->ItemIndex(), 0);
  // From code the choice may be cleared, and an index past either end is brought to it.
  form.Slots->SetItemIndex(99);
  EXPECT_EQ(form.Slots->ItemIndex(), 3);
  form.Slots->SetItemIndex(-5);
  EXPECT_EQ(form.Slots->ItemIndex(), -1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(form.Slots->ItemButton(i)->Checked()) << i;
}

// spin

template <typename T>
void valueReadsTheTextAsADecimalIntegerAndAnyOtherTextAsMinValue(T& t) {
  cases::ControlsForm& form = t.form;
  for (const cases::ValueCase& c : cases::kValueCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\", MinValue " + std::to_string(c.min));
    form.Spin->SetRange(c.min, 250);
    t.putText(c.text);
    EXPECT_EQ(form.Spin->Value(), c.value);
    EXPECT_EQ(form.Spin->Text(), c.text);  // reading changes nothing
  }
}

template <typename T>
void arrowsStepByTheIncrementWithinTheRangeAndTheFocusLossBringsAnIntegerIn(T& t) {
  cases::ControlsForm& form = t.form;
  for (const cases::SpinCase& c : cases::kSpinCases) {
    SCOPED_TRACE(std::string("\"") + c.start + "\", input " +
                 std::to_string(static_cast<int>(c.input)));
    t.click(form.Spin);
    t.putText(c.start);
    switch (c.input) {
      case cases::SpinInput::UpKey:
        t.press(Key::Up);
        break;
      case cases::SpinInput::DownKey:
        t.press(Key::Down);
        break;
      case cases::SpinInput::UpButton:
        t.clickArrow(true);
        break;
      case cases::SpinInput::DownButton:
        t.clickArrow(false);
        break;
      case cases::SpinInput::FocusLoss:
        t.press(Key::Tab);
        EXPECT_FALSE(form.Spin->Focused());
        break;
    }
    EXPECT_EQ(form.Spin->Text(), c.after);
  }
}

// controls

template <typename T>
void arrowKeysMoveTheFocusWithinItsParentInTabOrderAndCheckRadios(T& t) {
  cases::ControlsForm& form = t.form;
  int clicks = 0;
  for (TRadioButton* radio : form.Radio) radio->OnClick = [&](TObject*) { ++clicks; };
  t.click(form.Radio[1]);  // the checked one: the focus, no click
  int expectedClicks = 0;
  for (const cases::ArrowCase& c : cases::kArrowWalk) {
    t.press(c.forward ? Key::Down : Key::Left);
    EXPECT_EQ(t.form.FocusedName(), c.focused);
    EXPECT_EQ(clicks, ++expectedClicks) << c.focused;
    for (TRadioButton* radio : form.Radio)
      EXPECT_EQ(radio->Checked(), radio->Caption() == c.focused) << radio->Caption();
  }
  // A check box's arrows reach its siblings whether they are tab stops or not, and pass over
  // what cannot take the focus (the radio group's frame, the hidden button).
  t.click(form.Check);
  t.press(Key::Right);
  EXPECT_EQ(t.form.FocusedName(), "Button");
  t.click(form.Check);
  t.press(Key::Up);
  EXPECT_EQ(t.form.FocusedName(), "Menu");
  EXPECT_FALSE(form.Check->Checked());  // clicked twice
}

// forms

template <typename T>
void tabVisitsTheTabStopsDepthFirstInTabOrderAndShiftTabGoesBack(T& t) {
  const std::vector<std::string>& order = cases::kTabWalk;
  std::vector<std::string> seen{
      t.form.FocusedName()};  // the first tab stop has the focus at the start
  for (std::size_t i = 1; i < order.size(); ++i) {
    t.press(Key::Tab);
    seen.push_back(t.form.FocusedName());
  }
  EXPECT_EQ(seen, order);
  std::vector<std::string> back{t.form.FocusedName()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    t.press(Key::Tab, true);
    back.push_back(t.form.FocusedName());
  }
  EXPECT_EQ(back, std::vector<std::string>(order.rbegin(), order.rend()));
}

template <typename T>
void theTabStopOfARadioGroupIsItsCheckedButton(T& t) {
  cases::ControlsForm& form = t.form;
  t.click(form.Radio[2]);
  t.click(form.Slots->ItemButton(3));
  t.click(form.Spin);
  t.press(Key::Tab);
  EXPECT_EQ(t.form.FocusedName(), "Radio 3");
  t.click(form.Check);
  t.press(Key::Tab);
  EXPECT_EQ(t.form.FocusedName(), "Slot 4");
}

// dispatch

template <typename T>
void aFailureEscapingAHandlerIsReportedOnceAndTheNextEventIsServed(T& t) {
  cases::ControlsForm& form = t.form;
  int clicks = 0;
  form.Button->OnClick = [&](TObject*) {
    ++clicks;
    throw std::runtime_error(cases::kButtonFailure);
  };
  t.click(form.Button);
  EXPECT_EQ(t.failures, std::vector<std::string>{cases::kButtonFailure});
  t.click(form.Button);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(t.failures.size(), 2u);
  t.click(form.Radio[2]);
  EXPECT_TRUE(form.Radio[2]->Checked());
  form.Button->OnClick = [](TObject*) { throw 42; };  // not an exception of the library's kind
  t.click(form.Button);
  ASSERT_EQ(t.failures.size(), 3u);
  EXPECT_EQ(t.failures[2], "Unknown failure");
}

// A click raised from code while a handler runs belongs to that handler: its failure ends the
// handler that raised it, and is reported once, as if that had failed itself.
template <typename T>
void aFailureOfAClickRaisedFromCodeEndsTheHandlerThatRaisedIt(T& t) {
  cases::ControlsForm& form = t.form;
  form.Radio[0]->OnClick = [](TObject*) { throw std::runtime_error(cases::kRadioFailure); };
  bool ranOn = false;
  form.Button->OnClick = [&](TObject*) {
    form.Radio[0]->SetChecked(true);
    ranOn = true;
  };
  t.click(form.Button);
  EXPECT_EQ(t.failures, std::vector<std::string>{cases::kRadioFailure});
  EXPECT_FALSE(ranOn);
  EXPECT_TRUE(form.Radio[0]->Checked());
}

// A failure of a click raised from code inside another click raised from code reaches the
// handler that made the outer change, as a direct call's would: that handler may catch it, and
// nothing is left over for a later event.
template <typename T>
void aFailureOfANestedClickReachesTheHandlerThatCausedIt(T& t) {
  cases::ControlsForm& form = t.form;
  form.Radio[2]->OnClick = [](TObject*) { throw std::runtime_error(cases::kRadioFailure); };
  form.Radio[0]->OnClick = [&](TObject*) { form.Radio[2]->SetChecked(true); };
  std::vector<std::string> caught;
  form.Button->OnClick = [&](TObject*) {
    try {
      form.Radio[0]->SetChecked(true);
    } catch (const std::runtime_error& e) {
      caught.emplace_back(e.what());
    }
  };
  t.click(form.Button);
  EXPECT_EQ(caught, std::vector<std::string>{cases::kRadioFailure});
  EXPECT_TRUE(t.failures.empty());
  EXPECT_TRUE(form.Radio[2]->Checked());
  // Nothing was kept back: an unrelated click from code raises only its own handler.
  form.Radio[2]->OnClick = nullptr;
  int clicks = 0;
  form.Radio[1]->OnClick = [&](TObject*) { ++clicks; };
  form.Radio[1]->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  t.click(form.Button);
  EXPECT_EQ(caught.size(), 1u);
  EXPECT_TRUE(t.failures.empty());
  EXPECT_TRUE(form.Radio[2]->Checked());
}

}  // namespace quorvane::vcl::rules
