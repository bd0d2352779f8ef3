// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::catalogue {

// The lines of a name list, its bytes taken as they are:
// - a line ends at a carriage return (13); a line feed (10) right after it belongs to the line
//   end, a line feed anywhere else is an ordinary byte of the line;
// - the data ends at the end of the bytes or at their first byte 26 (Ctrl-Z), whichever comes
//   first;
// - the end of the data is tested after each line, never before the first: empty bytes give
//   one empty line, and a line end right before the end of the data gives no extra line.
std::vector<std::string> parseNameList(std::string_view bytes);

// The name that `lines` give id `id`: line `id`, counting from 1; the empty name for id 0 and
// for every id past the last line.
std::string_view nameOfId(const std::vector<std::string>& lines, int id);

}  // namespace quorvane::catalogue
