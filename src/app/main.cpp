// SPDX-License-Identifier: MIT
// Quorvane: the window. Run it from a folder one level below the game's saves, with the
// name lists tech.txt and techfields.txt in that folder; or name the game's folder with
// --game-dir, or choose it with --choose-game (as the menu entry does).

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <filesystem>

#include "app/startup.h"

namespace fs = std::filesystem;

namespace {

// The name lists for a game folder: its own tool folder's where there is one, else the ones
// installed beside the program (share/quorvane next to its bin folder), else the ones in the
// folder the build installs to.
fs::path nameListsFor(const fs::path& gameDir) {
  const fs::path own = gameDir / "quorvane";
  std::error_code ec;
  if (fs::is_regular_file(own / "tech.txt", ec)) return own;
  const fs::path beside =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "share" / "quorvane";
  if (fs::is_regular_file(beside / "tech.txt", ec)) return beside;
  return QUORVANE_DATADIR;
}

struct Options {
  QCommandLineOption gameDir{
      "game-dir",
      "Start as if from DIR's tool folder: the saves in DIR, the name lists in DIR/quorvane "
      "when they are there, else the installed ones.",
      "DIR"};
  QCommandLineOption chooseGame{"choose-game",
                                "Ask for the game's folder first, then go on as with --game-dir."};
};

void setUp(QCommandLineParser& parser, const Options& options) {
  QCoreApplication::setApplicationVersion(QUORVANE_VERSION);
  parser.setApplicationDescription(
      "Sets the research state and cash of every player in a saved game. Started without an "
      "option, the saves lie in the parent of the working folder and the name lists in it.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(options.gameDir);
  parser.addOption(options.chooseGame);
}

// Answers --help and --version before Qt looks for a display, so that they work anywhere. A
// command line this cannot read (one of Qt's own options, say) is read again once Qt is up.
void answerWithoutAWindow(int argc, char** argv) {
  const QCoreApplication core(argc, argv);
  QCommandLineParser parser;
  const Options options;
  setUp(parser, options);
  if (!parser.parse(QCoreApplication::arguments())) return;
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
}

}  // namespace

int main(int argc, char** argv) {
  answerWithoutAWindow(argc, argv);
  QApplication qt(argc, argv);
  QApplication::setWindowIcon(QIcon(":/quorvane-64.png"));
  QCommandLineParser parser;
  const Options options;
  setUp(parser, options);
  parser.process(qt);  // a wrong option is told and ends the program here

  QString game = parser.value(options.gameDir);
  if (parser.isSet(options.chooseGame)) {
    game = QFileDialog::getExistingDirectory(nullptr, "Choose the game's folder",
                                             game.isEmpty() ? QDir::homePath() : game);
    if (game.isEmpty()) return 0;  // cancelled
  }
  if (game.isEmpty()) return quorvane::app::runApplication(quorvane::app::makeMainWindow);
  const fs::path folder = game.toStdString();
  return quorvane::app::runApplication(
      [&folder] { return std::make_unique<quorvane::ui::TForm1>(nameListsFor(folder), folder); });
}
