// SPDX-License-Identifier: MIT
// The part of every control that does not depend on the toolkit: the parent and children, the
// tab order and the arrow keys' walk through a group.

#include "vcl/controls.h"

#include <algorithm>

#include "vcl/forms.h"

namespace quorvane::vcl {

TWinControl::TWinControl(TWinControl* parent, NativeControlPtr native)
    : parent_(parent), form_(parent ? parent->form_ : nullptr), native_(std::move(native)) {
  if (parent_ != nullptr) {
    tabOrder_ = static_cast<int>(parent_->children_.size());
    parent_->children_.push_back(this);
    form_->adopt(this);
  } else {
    tabOrder_ = 0;
  }
}

TWinControl::~TWinControl() = default;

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
      next->FocusByKey(forward);
      next->FocusedByArrowKey();
      return;
    }
  }
}

}  // namespace quorvane::vcl
