// SPDX-License-Identifier: MIT
#pragma once

// The Windows Western code page (1252), in which the name lists are written: the one table of
// its characters, for the window's controls and for the command line's UTF-8 output alike.

#include <string>
#include <string_view>

namespace quorvane::text {

// The character of one byte: the bytes 0x80 to 0x9F as the code page has them, U+FFFD for the
// five it leaves undefined, every other byte the Latin-1 character of its value.
char16_t charOfCp1252(unsigned char byte);

// A whole text, byte by byte as above.
std::u16string utf16FromCp1252(const std::string& text);

// A whole text in UTF-8, byte by byte as above.
std::string utf8FromCp1252(std::string_view text);

// The bytes of UTF-16 text; a character the code page lacks becomes "?".
std::string cp1252FromUtf16(const std::u16string& text);

}  // namespace quorvane::text
