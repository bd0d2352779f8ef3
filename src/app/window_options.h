// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvane::app {

// What the window's command line asks for.
struct Options {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::string gameDir;  // UTF-8; empty: none given
  bool chooseGame = false;
  std::string refusal;  // for Refuse: what was wrong, as the command line words it
  std::string refused;  // for Refuse: the argument it was about
  // The toolkit's own options, which the toolkit reads itself: -platform's and -display's
  // values (empty: not given).
  std::string platform;
  std::string display;
};

// Reads the arguments after the program's name with the command line's reader, against the
// window's table of options. Without --game-dir the game's folder is `gameDirVariable`
// (QUORVANE_GAME_DIR's value) where it is set and not empty, as for quorvane-cli.
Options readOptions(const std::vector<std::string>& arguments,
                    const std::optional<std::string>& gameDirVariable);
// The same, with QUORVANE_GAME_DIR read from the environment.
Options readOptions(const std::vector<std::string>& arguments);

// The text --help prints, and --version's line.
std::string helpText(const std::string& program);
std::string versionText(const std::string& program);

}  // namespace quorvane::app
