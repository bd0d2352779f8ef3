// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::makeSave;
using testing::writeBytes;
using testing::writeText;

// True once the process has a handler for SIGTERM (its SigCgt mask in /proc).
bool catchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1;
    }
  }
  return false;
}

TEST(QuorvaneProcess, EndOfSessionStopsTheRealProgramWithZeroAndWritesNothing) {
  testing::TempDir game;
  fs::create_directory(game / "tool");
  std::string techs, fields;
  for (int i = 1; i <= 203; ++i) techs += "Tech " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
  writeText(game / "tool" / "tech.txt", techs);
  writeText(game / "tool" / "techfields.txt", fields);
  writeBytes(game / "save1.gam", makeSave(2));

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir((game / "tool").c_str()) != 0) ::_exit(127);
    ::execl(QUORVANE_PROGRAM, QUORVANE_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The end of a session comes once the program catches SIGTERM: waited for, not guessed.
  int status = 0;
  while (!catchesSigterm(pid)) {
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::readBytes(game / "save1.gam"), makeSave(2));
  EXPECT_EQ(testing::folderEntries(game / "tool"),
            (std::vector<std::string>{"tech.txt", "techfields.txt"}));
}

TEST(QuorvaneProcess, FailingStartShowsTheApplicationErrorAndExitsWithOne) {
  testing::TempDir dir;
  const testing::ProcessResult r = testing::runProcess({QUORVANE_FAILING_START}, dir.path());
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(r.out.rfind(
                "Application Error\nException EInOutError in module quorvane_failing_start at ", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find(".\nFile access denied.\n"), std::string::npos) << r.out;
}

// Every start that ends before the window: the program's one line on standard error and its
// exit status, never the toolkit's abort nor any word of the toolkit's. Each case runs without
// a locale and with only what it names in its environment (env -i), as CI and minimal systems
// start programs; the runtime folder holds no Wayland socket, and no X server listens on :65000.
TEST(QuorvaneProcess, EveryFailedStartIsOneLineWithItsStatus) {
  testing::TempDir dir;
  const fs::path runtime = dir / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path empty = dir / "empty";
  fs::create_directory(empty);
  const std::string missing = (dir / "missing").string();
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    int status;
    std::string line;
  };
  const std::string noDisplay = "cannot open a display (is DISPLAY set?)";
  const Case cases[] = {
      {{}, {}, 1, noDisplay},
      {{"QT_QPA_PLATFORM=xcb"}, {}, 1, noDisplay},
      {{}, {"-platform", "xcb"}, 1, noDisplay},
      {{"DISPLAY=:65000"}, {}, 1, "cannot open the display :65000"},
      {{}, {"-display", ":65000"}, 1, "cannot open the display :65000"},
      {{"QT_QPA_PLATFORM=wayland"}, {}, 1, "cannot open the display wayland-0"},
      {{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=gone"}, {}, 1, "cannot open the display gone"},
      {{"WAYLAND_DISPLAY=gone"}, {}, 1, "cannot open the display gone"},
      {{"XDG_SESSION_TYPE=wayland"}, {}, 1, "cannot open the display wayland-0"},
      {{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=gone"}, {}, 1, "cannot open the display gone"},
      {{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=gone"},
       {},
       1,
       "cannot open the display gone"},
      {{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=gone", "DISPLAY=:65000"},
       {},
       1,
       "cannot open the display gone or :65000"},
      {{"QT_QPA_PLATFORM=xcb;wayland", "DISPLAY=:65000"},
       {},
       1,
       "cannot open the display :65000 or wayland-0"},
      // A locale that does not exist leaves the same C locale as none.
      {{"LANG=xx_YY.UTF-8", "DISPLAY=:65000"}, {}, 1, "cannot open the display :65000"},
      {{"LC_ALL=C", "DISPLAY=:65000"}, {}, 1, "cannot open the display :65000"},
      {{"DISPLAY=:65000"},
       {"--game-dir", missing},
       2,
       "The folder " + missing + " does not exist."},
      {{"DISPLAY=:65000"},
       {"--game-dir", empty.string()},
       2,
       "The folder " + empty.string() + " holds no saved game (save1.gam to save10.gam)."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command = {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin",
                                        "XDG_RUNTIME_DIR=" + runtime.string()};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    command.push_back(QUORVANE_PROGRAM);
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    std::string named;
    for (const std::string& word : command) named += " " + word;
    const testing::ProcessResult r = testing::runProcess(command, dir.path());
    EXPECT_EQ(r.exitStatus, c.status) << named << "\n" << r.err;
    EXPECT_EQ(r.err, "quorvane: " + c.line + "\n") << named;
    EXPECT_EQ(r.out, "") << named;
  }
}

// The window and the command line read their words with one reader: the same words give the
// same answers, in the same words, and both take the game's folder from QUORVANE_GAME_DIR.
TEST(QuorvaneProcess, TheWindowAndTheCommandLineTakeTheirWordsAlike) {
  testing::TempDir noGame;
  const std::string folder = noGame.path().string();
  // Without a display: a window that started would end at once with 1 instead of hanging.
  const auto window = [&](const std::vector<std::string>& words, const std::string& variable) {
    std::vector<std::string> argv = {
        "/usr/bin/env",    "-u", "DISPLAY",         "-u",
        "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "QUORVANE_GAME_DIR=" + variable,
        QUORVANE_PROGRAM};
    argv.insert(argv.end(), words.begin(), words.end());
    return testing::runProcess(argv, noGame.path());
  };
  const auto cli = [&](const std::vector<std::string>& words, const std::string& variable) {
    std::vector<std::string> argv = {"/usr/bin/env", "QUORVANE_GAME_DIR=" + variable, QUORVANE_CLI};
    argv.insert(argv.end(), words.begin(), words.end());
    return testing::runProcess(argv, noGame.path());
  };

  const testing::ProcessResult windowVersion = window({"-V"}, "");
  const testing::ProcessResult cliVersion = cli({"-V"}, "");
  EXPECT_EQ(windowVersion.exitStatus, 0);
  EXPECT_EQ(windowVersion.out, window({"--version"}, "").out);
  ASSERT_EQ(windowVersion.out.rfind("quorvane ", 0), 0u) << windowVersion.out;
  EXPECT_EQ(cliVersion.out, "quorvane-cli " + windowVersion.out.substr(9));

  struct Case {
    std::vector<std::string> window, cli;
    std::string refusal;
  };
  const std::vector<Case> refused = {
      {{"--frobnicate"}, {"show", "--frobnicate"}, "unknown option '--frobnicate'"},
      // An option with one dash may be the toolkit's: told once the toolkit has started.
      {{"-platform", "offscreen", "-v"}, {"-v"}, "unknown option '-v'"},
      {{"--game-dir", ""},
       {"show", "--slot", "1", "--game-dir", ""},
       "--game-dir: the folder may not be empty"},
      {{"--game-dir"},
       {"show", "--slot", "1", "--game-dir"},
       "--game-dir needs a value: --game-dir DIR"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.refusal);
    const testing::ProcessResult w = window(c.window, "");
    const testing::ProcessResult l = cli(c.cli, "");
    EXPECT_EQ(w.exitStatus, 2);
    EXPECT_EQ(l.exitStatus, 2);
    // After what the toolkit may say of the machine once it has started.
    const std::string told =
        "quorvane: " + c.refusal + "\nTry 'quorvane --help' for more information.\n";
    EXPECT_TRUE(w.err == told || w.err.ends_with("\n" + told)) << w.err;
    EXPECT_EQ(l.err.substr(0, l.err.find('\n')), "quorvane-cli: " + c.refusal);
  }

  // The variable's folder, which holds no save, is the one both look in.
  const testing::ProcessResult w = window({}, folder);
  EXPECT_EQ(w.exitStatus, 2);
  EXPECT_EQ(w.err,
            "quorvane: The folder " + folder + " holds no saved game (save1.gam to save10.gam).\n");
  const testing::ProcessResult l = cli({"show", "--slot", "1"}, folder);
  EXPECT_EQ(l.exitStatus, 1);
  EXPECT_EQ(l.err,
            "quorvane-cli: " + (noGame.path() / "save1.gam").string() + ": File not found.\n");
}

}  // namespace
}  // namespace quorvane
