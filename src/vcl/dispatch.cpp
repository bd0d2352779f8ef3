// SPDX-License-Identifier: MIT
#include "vcl/dispatch.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "vcl/platform.h"

namespace quorvane::vcl {

namespace {

FailureHandler& failureHandler() {
  static FailureHandler handler;
  return handler;
}

BeepHandler& beepHandler() {
  static BeepHandler handler;
  return handler;
}

int dispatchDepth = 0;
std::exception_ptr pendingFailure;

void report(const std::exception_ptr& failure) noexcept {
  // The report may run a loop of its own (a message box); handlers that run meanwhile are
  // dispatched afresh.
  const int depth = std::exchange(dispatchDepth, 0);
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      if (failureHandler()) {
        failureHandler()(e);
      } else {
        std::cerr << e.what() << ".\n";
      }
    } catch (...) {
      const std::runtime_error unknown("Unknown failure");
      if (failureHandler()) {
        failureHandler()(unknown);
      } else {
        std::cerr << unknown.what() << ".\n";
      }
    }
  } catch (...) {
    // A failing report has nowhere left to go.
  }
  dispatchDepth = depth;
}

}  // namespace

void setFailureHandler(FailureHandler handler) {
  failureHandler() = std::move(handler);
}

void dispatch(const std::function<void()>& handler) noexcept {
  std::exception_ptr failure;
  ++dispatchDepth;
  try {
    handler();
  } catch (...) {
    failure = std::current_exception();
  }
  --dispatchDepth;
  if (!failure) return;
  if (dispatchDepth > 0) {
    pendingFailure = failure;
  } else {
    report(failure);
  }
}

void rethrowPendingFailure() {
  if (pendingFailure) std::rethrow_exception(std::exchange(pendingFailure, nullptr));
}

void raise(const TNotifyEvent& event, TObject* sender) noexcept {
  if (event) dispatch([&] { event(sender); });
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
