// SPDX-License-Identifier: MIT
// The window's options, read with the command line's reader against the window's table.

#include "app/window_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::app {
namespace {

// Each case gives readOptions the words and the variable's value directly, so the environment the
// test runs in has no influence.
TEST(WindowOptionsTest, ReadsItsTableAsTheCommandLineReadsItsOwn) {
  using Action = Options::Action;
  struct Case {
    std::vector<std::string> words;
    // nullopt stands for a variable that is not set, as distinct from one set to nothing; both
    // must run with an empty folder.
    std::optional<std::string> variable;  // QUORVANE_GAME_DIR
    Action action;
    std::string gameDir;
    // Compared in every case, so it must stay empty wherever the action isn't Refuse.
    std::string refusal;  // for Refuse
    // The option at fault without its value: "--game-dir=" gives "--game-dir". A stray word that
    // is no option leaves it empty.
    std::string refused;
  };
  // An option beats the variable: "--game-dir a" with the variable "b" gives "a". The form with
  // "=" lets a folder begin with a dash, as "-a" does.
  const std::vector<Case> cases = {
      {{}, std::nullopt, Action::Run, "", "", ""},
      {{}, "games/x", Action::Run, "games/x", "", ""},
      {{}, "", Action::Run, "", "", ""},
      {{"--game-dir", "a"}, "b", Action::Run, "a", "", ""},
      {{"--game-dir=-a"}, std::nullopt, Action::Run, "-a", "", ""},
      {{"-V"}, std::nullopt, Action::Version, "", "", ""},
      {{"--version"}, std::nullopt, Action::Version, "", "", ""},
      {{"--help"}, std::nullopt, Action::Help, "", "", ""},
      {{"--game-dir", "a", "-h"}, std::nullopt, Action::Help, "", "", ""},
      {{"-v"}, std::nullopt, Action::Refuse, "", "unknown option '-v'", "-v"},
      {{"--frobnicate"},
       std::nullopt,
       Action::Refuse,
       "",
       "unknown option '--frobnicate'",
       "--frobnicate"},
      {{"extra"}, std::nullopt, Action::Refuse, "", "unexpected argument 'extra'", ""},
      {{"--game-dir"},
       std::nullopt,
       Action::Refuse,
       "",
       "--game-dir needs a value: --game-dir DIR",
       "--game-dir"},
      {{"--game-dir="},
       std::nullopt,
       Action::Refuse,
       "",
       "--game-dir: the folder may not be empty",
       "--game-dir"},
      {{"--game-dir", "a", "--game-dir", "b"},
       std::nullopt,
       Action::Refuse,
       "",
       "--game-dir is given more than once",
       "--game-dir"},
#ifdef _WIN32
      {{"/?"}, std::nullopt, Action::Help, "", "", ""},
      // As cmd passes "C:\Games\Cli Game\".
      {{"--game-dir", "C:\\Games\\Cli Game\""},
       std::nullopt,
       Action::Run,
       "C:\\Games\\Cli Game\\",
       "",
       ""},
#else
      {{"-platform", "offscreen", "--help"}, std::nullopt, Action::Help, "", "", ""},
      {{"/?"}, std::nullopt, Action::Refuse, "", "unexpected argument '/?'", ""},
#endif
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += "'" + word + "' ";
    SCOPED_TRACE(words + (c.variable ? "with QUORVANE_GAME_DIR=" + *c.variable : ""));
    const Options read = readOptions(c.words, c.variable);
    EXPECT_EQ(read.action, c.action);
    // The folder counts only when the program will run. "--game-dir a -h" ends as Help, and the
    // empty folder in its row is not a claim about what was read.
    if (read.action == Action::Run) {
      EXPECT_EQ(read.gameDir, c.gameDir);
    }
    EXPECT_EQ(read.refusal, c.refusal);
    EXPECT_EQ(read.refused, c.refused);
  }
  // The wish to choose is kept even though the variable already names a folder.
  EXPECT_TRUE(readOptions({"--choose-game"}, "x").chooseGame);
}

#ifndef _WIN32
// "-platform" takes the next word as its value, "-display=:3" carries its own, and "-reverse" has
// none. If "xcb" were not taken as a value, it would be refused as an unexpected argument and the
// folder after it would not count.
TEST(WindowOptionsTest, TheToolkitsOptionsArePassedOver) {
  const Options read =
      readOptions({"-platform", "xcb", "-display=:3", "-reverse", "--game-dir", "g"}, {});
  EXPECT_EQ(read.action, Options::Action::Run);
  EXPECT_EQ(read.platform, "xcb");
  EXPECT_EQ(read.display, ":3");
  EXPECT_EQ(read.gameDir, "g");
}
#endif

TEST(WindowOptionsTest, TheHelpSpeaksOfThisSystemsFolders) {
  const std::string help = helpText("quorvane");
  EXPECT_NE(help.find("-V,--version"), std::string::npos) << help;
  EXPECT_NE(help.find("--choose-game"), std::string::npos) << help;
#ifdef _WIN32
  for (const char* word : {"DIR\\quorvane", "%QUORVANE_GAME_DIR%", "..\\save1.gam"})
    EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
  // No slash at all may appear, so the Windows text can't mention "/?" either, although that is
  // accepted.
  EXPECT_EQ(help.find('/'), std::string::npos) << help;
#else
  for (const char* word : {"DIR/quorvane", "$QUORVANE_GAME_DIR", "../save1.gam"})
    EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
  EXPECT_EQ(help.find('\\'), std::string::npos) << help;
#endif
  // Walks the text line by line, leaving the newline out of the length: a line starting at 0 with
  // its newline at 80 just passes, one with it at 81 fails.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace quorvane::app
