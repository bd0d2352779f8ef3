// SPDX-License-Identifier: MIT
// Quorvane: the window. Run it from a folder one level below the game's saves, with the
// name lists tech.txt and techfields.txt in that folder; or name the game's folder with
// --game-dir, or choose it with --choose-game (as the menu entry does).

#include <filesystem>
#include <memory>

#include "app/game_folder.h"
#include "app/startup.h"
#include "app/window_options.h"
#include "catalogue/name_list_folder.h"
#include "fileio/path_text.h"
#include "fileio/program.h"
#include "vcl/forms.h"
#include "vcl/platform.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using quorvane::app::Options;
  namespace fileio = quorvane::fileio;
  const std::string program = "quorvane";
  // --help and --version are answered before the toolkit looks for a display, so that they
  // work anywhere.
  std::vector<std::string> arguments = fileio::argumentsInUtf8(argc, argv);
  Options options = quorvane::app::readOptions(
      {arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()});
  fileio::printInUtf8();
  using quorvane::vcl::showCommandLineText;
  // Shows the help or the version where they are asked for.
  const auto answers = [&program](const Options& asked) {
    if (asked.action == Options::Action::Help) {
      showCommandLineText(quorvane::app::helpText(program), false);
    }
    if (asked.action == Options::Action::Version) {
      showCommandLineText(quorvane::app::versionText(program), false);
    }
    return asked.action == Options::Action::Help || asked.action == Options::Action::Version;
  };
  if (answers(options)) return 0;
  const auto refuse = [&program](const Options& wrong) {
    showCommandLineText(
        program + ": " + wrong.refusal + "\nTry '" + program + " --help' for more information.\n",
        true);
    return 2;
  };
  // A wrong command line is told before the toolkit starts, except an option with one dash,
  // which may be the toolkit's own: the toolkit takes its options out, and the rest are read
  // again.
  const bool toolkitsMaybe =
      options.refused.size() > 1 && options.refused[0] == '-' && options.refused[1] != '-';
  if (options.action == Options::Action::Refuse && !toolkitsMaybe) return refuse(options);
  // A game's folder that cannot be the game's is told at once, before any window, in one line,
  // as a wrong command line is (with --choose-game it is only where the picker opens).
  const auto wrongFolder = [&program](const Options& asked) {
    if (asked.action != Options::Action::Run || asked.gameDir.empty() || asked.chooseGame) {
      return false;
    }
    const std::string problem =
        quorvane::app::gameFolderProblem(fileio::pathFromUtf8(asked.gameDir));
    if (problem.empty()) return false;
    showCommandLineText(program + ": " + problem + "\n", true);
    return true;
  };
  if (wrongFolder(options)) return 2;
  // A display that cannot be reached is told by the platform's start-up, in one line.
  const quorvane::vcl::Platform platform = quorvane::vcl::InitializePlatform(argc, argv);
  arguments = fileio::argumentsInUtf8(argc, argv);
  options = quorvane::app::readOptions(
      {arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()});
  if (answers(options)) return 0;
  if (options.action != Options::Action::Run) return refuse(options);
  if (wrongFolder(options)) return 2;

  fs::path game = fileio::pathFromUtf8(options.gameDir);
  if (options.chooseGame) {
    const std::optional<fs::path> chosen =
        quorvane::app::chooseGameFolder(game, quorvane::app::rememberedGameFolderFile());
    if (!chosen) return 0;  // cancelled
    game = *chosen;
  }
  if (game.empty()) return quorvane::app::runApplication(quorvane::app::makeMainWindow);
  return quorvane::app::runApplication([&game] {
    return std::make_unique<quorvane::ui::TForm1>(
        quorvane::catalogue::nameListFolder(game / "quorvane"), game);
  });
}
