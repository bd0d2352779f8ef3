// SPDX-License-Identifier: MIT
#include "vcl/dispatch.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "text/failure_text.h"
#include "vcl/platform.h"

namespace quorvane::vcl {

namespace {

// Built on first use, so that a static initialiser in another file can already set it.
FailureHandler& failureHandler() {
  static FailureHandler handler;
  return handler;
}

BeepHandler& beepHandler() {
  static BeepHandler handler;
  return handler;
}

// Being noexcept, this would end the program if the failure handler or the output threw, hence the
// outer try around both branches.
void report(const std::exception_ptr& failure) noexcept {
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      if (failureHandler()) {
        failureHandler()(e);
      } else {
        std::cerr << text::failureText(e.what()) << "\n";
      }
    } catch (...) {
      // The thrown value is not a std::exception and has no what(), yet the handler takes only
      // that type, so one is made for it.
      const std::runtime_error unknown("Unknown failure");
      if (failureHandler()) {
        failureHandler()(unknown);
      } else {
        std::cerr << text::failureText(unknown.what()) << "\n";
      }
    }
  } catch (...) {
    // A failing report has nowhere left to go.
  }
}

}  // namespace

void setFailureHandler(FailureHandler handler) {
  failureHandler() = std::move(handler);
}

void dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    report(std::current_exception());
  }
}

void raise(const TNotifyEvent& event, TObject* sender) noexcept {
  // An unbound event would throw std::bad_function_call if called. Capturing by reference is
  // enough because dispatch runs the lambda before it returns.
  if (event) dispatch([&] { event(sender); });
}

void raiseFromCode(const TNotifyEvent& event, TObject* sender) {
  if (event) event(sender);
}

void Beep() {
  if (beepHandler()) {
    beepHandler()();
  } else {
    systemBeep();
  }
}

void setBeepHandler(BeepHandler handler) {
  beepHandler() = std::move(handler);
}

}  // namespace quorvane::vcl
