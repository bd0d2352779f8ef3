// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "ui/techpl.h"

namespace quorvane::app {

using FormFactory = std::function<std::unique_ptr<ui::TForm1>()>;

// The program once Qt is up: the application title, the main window Form1 made by `makeForm`,
// the event loop until the window is closed. Returns the exit status: 0 when the window is
// closed (or the session ends), 1 when the window could not be created.
int runApplication(const FormFactory& makeForm);

// The main window of the real program started without a game folder: the saves in the parent
// of the working folder, the name lists in the working folder itself (in any case).
std::unique_ptr<ui::TForm1> makeMainWindow();

}  // namespace quorvane::app
