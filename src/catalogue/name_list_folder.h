// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace quorvane::catalogue {

// The folder whose name lists `quorvane --game-dir` and `quorvane-cli list` read, for a game
// whose tool folder is `toolFolder` (the working folder, or the game's folder's "quorvane"):
// the first of `toolFolder`, the program's own folder (as the Windows download and installer
// lay them out), share/quorvane beside the program's bin folder (as installed from the source)
// and the folder the package installs to, in which anything stands at "tech.txt" in any case.
// A FIFO or a link there counts, so that opening it refuses it rather than passing over it to
// other lists. Where none holds it, `toolFolder`, whose missing file the failure then names.
std::filesystem::path nameListFolder(const std::filesystem::path& toolFolder);

}  // namespace quorvane::catalogue
