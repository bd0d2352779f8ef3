// SPDX-License-Identifier: MIT
#pragma once

// The extra controls: the bevelled panel and the radio group.

#include <string>
#include <vector>

#include "vcl/stdctrls.h"

namespace quorvane::vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TWinControl* parent);
  // Fills the parent's client area.
  void AlignToClient();
  void SetBevelOuter(TBevelCut cut);
  void SetBevelInner(TBevelCut cut);
  TBevelCut BevelOuter() const { return outer_; }
  TBevelCut BevelInner() const { return inner_; }

 private:
  TBevelCut outer_ = TBevelCut::bvRaised;
  TBevelCut inner_ = TBevelCut::bvNone;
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
  // The radio button of one item.
  TRadioButton* ItemButton(int index) const;
  // Lays the items out in the group's size and font; the backend calls it again when either
  // changes.
  void Arrange();

 private:
  class TGroupButton;
  std::vector<TGroupButton*> buttons_;
  int columns_ = 1;
};

}  // namespace quorvane::vcl
