// SPDX-License-Identifier: MIT
#pragma once

// What the portable part of the class library and the program's start ask of the platform
// beyond its controls and forms; each backend defines it in its platform.cpp.

#include <string>

namespace quorvane::vcl {

// The system's warning sound.
void systemBeep();

// The program file's name without its folder.
std::string programFileName();

// Shows the user a text in UTF-8 that the command line asked for (the help, the version) or
// its refusal (`error`), where the one who started the program sees it: its standard output
// or standard error; on Windows, whose window programs have none, the console it was started
// from, else a message box with the same text.
void showCommandLineText(const std::string& text, bool error);

}  // namespace quorvane::vcl
