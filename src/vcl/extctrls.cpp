// SPDX-License-Identifier: MIT
// The radio group's items, their layout and the choice among them.

#include "vcl/extctrls.h"

#include <algorithm>

namespace quorvane::vcl {

// The chosen item is the group's tab stop; with none chosen, the first item is, so that the
// keyboard can still reach the group.
class TRadioGroup::TGroupButton final : public TRadioButton {
 public:
  TGroupButton(TRadioGroup* group, const std::string& caption)
      : TRadioButton(group, caption), group_(group) {}
  bool TabStop() const override {
    return Checked() || (group_->ItemIndex() < 0 && group_->ItemButton(0) == this);
  }

 private:
  TRadioGroup* group_;
};

void TRadioGroup::SetItems(const std::vector<std::string>& items, int columns) {
  // At least one column, since Arrange divides by this.
  columns_ = std::max(1, columns);
  for (const std::string& item : items) buttons_.push_back(new TGroupButton(this, item));
  Arrange();
}

void TRadioGroup::Arrange() {
  if (buttons_.empty()) return;
  const int count = static_cast<int>(buttons_.size());
  // Rounded up so that every item finds a place: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 per
  // column, items 0 to 2 in the first and 3 and 4 in the second.
  const int perColumn = (count + columns_ - 1) / columns_;
  const int fontHeight = TextHeight();
  const int buttonWidth = (Width() - 10) / columns_;
  const int usable = Height() - fontHeight - 5;
  const int buttonHeight = usable / perColumn;
  // Half of the pixels the division leaves over goes above the first row. With height 100, font
  // height 13 and 4 rows, usable is 82, each button gets 20, and the margin is 13 + 1 + 1 = 15.
  const int topMargin = fontHeight + 1 + (usable % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<std::size_t>(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                                     (i % perColumn) * buttonHeight + topMargin,
                                                     buttonWidth, buttonHeight);
  }
}

int TRadioGroup::ItemIndex() const {
  // The choice is not stored but read from the buttons, so it cannot disagree with them.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->Checked()) return static_cast<int>(i);
  }
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  // The size is cast before the subtraction, so an empty group gives an upper bound of -1 and any
  // index becomes -1.
  index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
  if (index >= 0) {
    buttons_[static_cast<std::size_t>(index)]->SetChecked(true);
    return;
  }
  for (TGroupButton* button : buttons_) button->SetChecked(false);
}

std::string TRadioGroup::Caption() const {
  return nativeCaption(*this);
}

TRadioButton* TRadioGroup::ItemButton(int index) const {
  // A negative index turns into a huge unsigned one, so at() throws std::out_of_range for it as
  // for one past the end.
  return buttons_.at(static_cast<std::size_t>(index));
}

}  // namespace quorvane::vcl
