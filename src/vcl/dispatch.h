// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>

#include "vcl/classes.h"

namespace quorvane::vcl {

// Shows a failure that escaped a handler. Set by the application; without one the failure's
// text goes to standard error.
using FailureHandler = std::function<void(const std::exception& failure)>;
void setFailureHandler(FailureHandler handler);

// Runs tool code on behalf of the toolkit. Every callback of the toolkit enters the tool's code
// through here, so that no exception crosses the toolkit: a failure ends the handler and is
// reported, and the event loop goes on. An event raised by the tool's own code while a handler runs
// (checking a radio button from code raises its click) belongs to that handler: its failure is kept
// and thrown again by rethrowPendingFailure() once the toolkit has returned to the code that caused
// the event, so that it ends the outer handler as if that had called the inner one directly.
void dispatch(const std::function<void()>& handler) noexcept;
void rethrowPendingFailure();

// Raises `event` with `sender`, if it is bound.
void raise(const TNotifyEvent& event, TObject* sender) noexcept;

// The system's warning sound for refused input. Tests may replace it to observe it.
void Beep();
using BeepHandler = std::function<void()>;
void setBeepHandler(BeepHandler handler);

}  // namespace quorvane::vcl
