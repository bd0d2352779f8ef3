// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace quorvane::app {

// What the window's command line asks for.
struct Options {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::string gameDir;  // UTF-8; empty: none given
  bool chooseGame = false;
  std::string refusal;  // for Refuse: what was wrong
  std::string refused;  // for Refuse: the argument it was about
};

// Reads the arguments after the program's name.
Options readOptions(const std::vector<std::string>& arguments);

// The text --help prints, and --version's line.
std::string helpText(const std::string& program);
std::string versionText(const std::string& program);

}  // namespace quorvane::app
