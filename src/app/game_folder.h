// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::app {

// Whether `folder` holds a saved game: one of save1.gam to save10.gam, in any case.
bool holdsASave(const std::filesystem::path& folder);

// What is wrong with `folder` as the game's folder given on the command line, in one sentence
// that names it; empty when it holds a save.
std::string gameFolderProblem(const std::filesystem::path& folder);

// Asks for the game's folder in the system's folder picker, which opens at `start` when one is
// given, else at the folder chosen last time, else at the user's home folder. A
// folder with no save is refused with a box that says so, and the picker opens again. The
// folder taken is remembered (the one thing the tool keeps, in `remembered`) for next time;
// nothing when the user cancels.
std::optional<std::filesystem::path> chooseGameFolder(const std::filesystem::path& start,
                                                      const std::filesystem::path& remembered);

// Where the folder chosen last time is kept: a file in the user's configuration folder; empty
// where the system names none (and nothing is kept).
std::filesystem::path rememberedGameFolderFile();

}  // namespace quorvane::app
