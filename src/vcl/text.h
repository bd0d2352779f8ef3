// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace quorvane::vcl {

// The tool's texts are bytes of the Windows Western code page (1252), in which the name lists
// are written; the toolkits take UTF-16. A byte the code page leaves undefined becomes the
// replacement character; a character the code page lacks becomes "?".
std::u16string utf16FromCp1252(const std::string& text);
std::string cp1252FromUtf16(const std::u16string& text);

}  // namespace quorvane::vcl
