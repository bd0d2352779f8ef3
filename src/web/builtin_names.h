// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quorvane::web {

// The neutral name lists that ship with the tool ("Tech 1", "Field 1", ...), for a player who
// opens none of the game's own.
extern const std::string_view kBuiltinTechList;
extern const std::string_view kBuiltinFieldList;

}  // namespace quorvane::web
