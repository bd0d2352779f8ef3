// SPDX-License-Identifier: MIT
#pragma once

// What the portable part of the class library asks of the platform beyond its controls and
// forms; each backend defines it in its platform.cpp. Included by the library's own sources
// only.

#include <string>

namespace quorvane::vcl {

// The system's warning sound.
void systemBeep();

// The program file's name without its folder.
std::string programFileName();

}  // namespace quorvane::vcl
