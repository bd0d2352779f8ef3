// SPDX-License-Identifier: MIT
#include "app/options.h"

namespace quorvane::app {

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "/?" as Windows programs take it.
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?") {
      options.action = Options::Action::Help;
      return options;
    }
    if (argument == "--version" || argument == "-v") {
      options.action = Options::Action::Version;
      return options;
    }
    if (argument == "--choose-game") {
      options.chooseGame = true;
    } else if (argument == "--game-dir" || argument.starts_with("--game-dir=")) {
      if (argument == "--game-dir") {
        if (i + 1 == arguments.size()) {
          options.action = Options::Action::Refuse;
          options.refusal = "Missing value after '--game-dir'.";
          options.refused = argument;
          return options;
        }
        options.gameDir = arguments[++i];
      } else {
        options.gameDir = argument.substr(std::string("--game-dir=").size());
      }
      if (options.gameDir.empty()) {
        options.action = Options::Action::Refuse;
        options.refusal = "The game's folder given with '--game-dir' is empty.";
        options.refused = argument;
        return options;
      }
    } else {
      options.action = Options::Action::Refuse;
      options.refused = argument;
      options.refusal = (argument.starts_with("-") ? "Unknown option '" : "Unexpected argument '") +
                        argument + "'.";
      return options;
    }
  }
  return options;
}

std::string helpText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "Sets the research state and cash of every player in a saved game. Started without an\n"
         "option, the saves lie in the parent of the working folder and the name lists in it.\n"
         "\n"
         "Options:\n"
         "  -h, --help        Displays help on commandline options.\n"
         "  -v, --version     Displays version information.\n"
         "  --game-dir <DIR>  Start as if from DIR's tool folder: the saves in DIR, the name\n"
         "                    lists in DIR/quorvane when they are there, else the installed\n"
         "                    ones.\n"
         "  --choose-game     Ask for the game's folder first, then go on as with --game-dir.\n";
}

std::string versionText(const std::string& program) {
  return program + " " QUORVANE_VERSION "\n";
}

}  // namespace quorvane::app
