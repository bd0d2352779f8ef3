// SPDX-License-Identifier: MIT
#include "app/window_options.h"

#include <algorithm>

#include "cli/arguments.h"
#include "fileio/file.h"
#include "fileio/program.h"

namespace quorvane::app {

namespace {

using cli::OptionSpec;
constexpr auto kToolkit = OptionSpec::Kind::Toolkit;

#ifdef _WIN32
constexpr const char* kSummary =
    "Sets the research state and cash of every player in a saved game. Started without "
    "--game-dir, the saves lie in the folder above the working folder (..\\save1.gam) and the "
    "name lists in the working folder.";
constexpr const char* kGameDirHelp =
    "Start as if from DIR's tool folder: the saves in DIR, the name lists in DIR\\quorvane "
    "when they are there, else those beside quorvane.exe (default: %QUORVANE_GAME_DIR% where it "
    "is set)";
#else
constexpr const char* kSummary =
    "Sets the research state and cash of every player in a saved game. Started without "
    "--game-dir, the saves lie in the parent of the working folder (../save1.gam) and the name "
    "lists in the working folder.";
constexpr const char* kGameDirHelp =
    "Start as if from DIR's tool folder: the saves in DIR, the name lists in DIR/quorvane when "
    "they are there, else the installed ones (default: $QUORVANE_GAME_DIR where it is set)";
#endif

// The window's options. Qt takes its own options (and X's that it reads) out of the command
// line when it starts; they are read here too, so that --help after one of them is answered
// before any display is looked for, and -platform and -display tell which display is meant.
const cli::CommandSpec& windowOptions() {
  static const cli::CommandSpec table{
      "",
      kSummary,
      {
          cli::versionOptionSpec(),
          {"--game-dir", "DIR", kGameDirHelp, OptionSpec::Kind::Folder},
          {"--choose-game", "", "Ask for the game's folder first, then go on as with --game-dir"},
#ifndef _WIN32
          {"-platform", "NAME", "", kToolkit},
          {"-platformpluginpath", "PATH", "", kToolkit},
          {"-platformtheme", "NAME", "", kToolkit},
          {"-plugin", "NAME", "", kToolkit},
          {"-qwindowgeometry", "GEOMETRY", "", kToolkit},
          {"-qwindowicon", "ICON", "", kToolkit},
          {"-qwindowtitle", "TITLE", "", kToolkit},
          {"-session", "NAME", "", kToolkit},
          {"-style", "NAME", "", kToolkit},
          {"-stylesheet", "FILE", "", kToolkit},
          {"-display", "DISPLAY", "", kToolkit},
          {"-name", "NAME", "", kToolkit},
          {"-title", "TITLE", "", kToolkit},
          {"-geometry", "GEOMETRY", "", kToolkit},
          {"-reverse", "", "", kToolkit},
          {"-nograb", "", "", kToolkit},
          {"-dograb", "", "", kToolkit},
          {"-sync", "", "", kToolkit},
          {"-widgetcount", "", "", kToolkit},
#endif
      },
      "[--game-dir DIR | --choose-game]"};
  return table;
}

}  // namespace

Options readOptions(const std::vector<std::string>& arguments,
                    const std::optional<std::string>& gameDirVariable) {
  Options options;
  try {
    const std::optional<cli::CommandWords> words =
        cli::readCommandWords(windowOptions(), "quorvane", arguments);
    if (!words) {
      options.action = Options::Action::Help;
      return options;
    }
    if (words->given("--version")) options.action = Options::Action::Version;
#ifndef _WIN32
    options.platform = words->value("-platform").value_or("");
    options.display = words->value("-display").value_or("");
#endif
    options.chooseGame = words->given("--choose-game");
    if (words->given("--game-dir")) {
      options.gameDir = *words->value("--game-dir");
    } else if (gameDirVariable && !gameDirVariable->empty()) {
      options.gameDir = *gameDirVariable;
    }
  } catch (const cli::UsageError& error) {
    // The display the words before the wrong one name is still the one the toolkit will open
    // (or fail to) before an option with one dash is told: it may be the toolkit's own.
    const auto wrong = std::find_if(arguments.begin(), arguments.end(), [&](const auto& word) {
      return !error.word.empty() && (word == error.word || word.starts_with(error.word + "="));
    });
    if (wrong != arguments.end()) options = readOptions({arguments.begin(), wrong}, {});
    options.action = Options::Action::Refuse;
    options.refusal = error.message;
    options.refused = error.word;
  }
  return options;
}

Options readOptions(const std::vector<std::string>& arguments) {
  return readOptions(arguments, fileio::environmentVariable(cli::kGameDirVariable));
}

std::string helpText(const std::string& program) {
  return cli::commandHelp(windowOptions(), program);
}

std::string versionText(const std::string& program) {
  return program + " " QUORVANE_VERSION "\n";
}

}  // namespace quorvane::app
