// SPDX-License-Identifier: MIT
// The part of the form and the application that does not depend on the toolkit: the tab walk,
// the activation rule, the failure texts.

#include "vcl/forms.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "text/failure_text.h"
#include "vcl/platform.h"

namespace quorvane::vcl {

TApplication* Application = nullptr;

// ---------------------------------------------------------------------------------------------
// TForm

void TForm::activate() {
  if (activated_) return;
  activated_ = true;  // recorded first: a failed activation is not run again
  // A failing handler is reported inside raise, so nothing is thrown to the caller.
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
  // The lambda is handed to itself because it cannot name itself to recurse. The form is only the
  // starting parent and does not appear in the list.
  visit(visit, this);
  return list;
}

TWinControl* TForm::FirstTabStop() const {
  for (TWinControl* control : TabOrderList()) {
    if (control->TabStop() && control->CanFocus()) return control;
  }
  return nullptr;
}

void TForm::SelectNext(bool forward) {
  const std::vector<TWinControl*> list = TabOrderList();
  if (list.empty()) return;
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t i = -1;
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    if (list[static_cast<std::size_t>(k)]->Focused()) i = k;
  }
  // With no control focused, the start is chosen so that the first step lands on the first control
  // going forward, or on the last going back.
  if (i < 0) i = forward ? n - 1 : 0;
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    // Going back adds n - 1 because % of a negative number is not positive in C++: from 0 of 5, (0
    // + 4) % 5 = 4. The walk takes n steps, so the starting control is tried last.
    i = (i + (forward ? 1 : n - 1)) % n;
    TWinControl* next = list[static_cast<std::size_t>(i)];
    if (next->TabStop() && next->CanFocus()) {
      next->FocusByKey(forward);
      return;
    }
  }
}

TPoint placeOnScreen(const TRect& wanted, const TRect& screen) {
  // The outer max decides when the window is larger than the screen: its left edge stays visible
  // and the right side runs off. For a window 400 wide wanted at 1700 on a screen from 0 to 1920,
  // min gives 1520 and max keeps it.
  const int x = std::max(screen.Left, std::min(wanted.Left, screen.Right - wanted.Width()));
  const int y = std::max(screen.Top, std::min(wanted.Top, screen.Bottom - wanted.Height()));
  return {x, y};
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() {
  Application = this;
  setFailureHandler([this](const std::exception& failure) { ShowException(failure); });
}

TApplication::~TApplication() {
  // The handler captures this object, so it is removed before anything is torn down; a failure
  // reported while the main window goes is then written to standard error.
  setFailureHandler(nullptr);
  mainForm_.reset();
  if (Application == this) Application = nullptr;
}

std::string failureBoxText(const std::exception& failure) {
  return text::failureText(failure.what());
}

std::string failureKind(const std::exception& failure) {
  int status = 0;
  // typeid on a reference to a polymorphic class yields the type actually thrown, not
  // std::exception. The returned buffer is malloc'ed, so it is freed once copied into kind; when
  // demangling fails, the raw name is used.
  char* demangled = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && demangled ? demangled : typeid(failure).name();
  std::free(demangled);
  // The class name alone: EInOutError, bad_alloc.
  const std::size_t scope = kind.rfind("::");
  // "std::bad_alloc" has its last "::" at 3, so the text from 5 on, "bad_alloc", is returned.
  return scope == std::string::npos ? kind : kind.substr(scope + 2);
}

std::string applicationErrorText(const std::exception& failure) {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&failure));
  std::string message = failure.what();
  // Emptiness is tested first because back() on an empty string is undefined. "Disk full" gains a
  // period, "Disk full." and an empty message do not.
  const bool needsPeriod = !message.empty() && message.back() != '.';
  return "Exception " + failureKind(failure) + " in module " + programFileName().substr(0, 63) +
         " at " + address + ".\n" + message + (needsPeriod ? "." : "");
}

}  // namespace quorvane::vcl
