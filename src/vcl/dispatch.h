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
// reported, and the event loop goes on.
void dispatch(const std::function<void()>& handler) noexcept;

// Raises `event` with `sender`, if it is bound, for something the user did.
void raise(const TNotifyEvent& event, TObject* sender) noexcept;

// Raises `event` with `sender`, if it is bound, for a change the tool's own code made (checking
// a radio button from code raises its click). The handler runs right here, as if that code had
// called it, so that a failure passes on to the code that made the change and ends the handler
// that made it. Every setter that raises an event goes through here, with the toolkit's own
// signal for the change kept silent, so that no toolkit frame stands between the two.
void raiseFromCode(const TNotifyEvent& event, TObject* sender);

// The system's warning sound for refused input. Tests may replace it to observe it.
void Beep();
using BeepHandler = std::function<void()>;
void setBeepHandler(BeepHandler handler);

}  // namespace quorvane::vcl
