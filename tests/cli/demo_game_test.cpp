// SPDX-License-Identifier: MIT
// quorvane-demo-game: the demo game folder it writes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/cli_fixture.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::runProcess;
using testing::writeBytes;

// Runs the demo game helper as a child process, then reads its output back through the CLI. The
// steps build on one another: the first run fills the folder, a second without --force must fail
// and change nothing, and a --force run must replace the saves that the closing loop shows slot by
// slot.
TEST_F(CliTest, DemoGameHelperNeverOverwritesWithoutForceAndItsSavesShowLevels) {
  const fs::path demo = game / "demo";
  const ProcessResult help = runProcess({QUORVANE_DEMO_GAME, "--help"}, game.path());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("usage: quorvane-demo-game [--force] GAME_DIR"), std::string::npos);
  // The child runs in the game folder, so --help mistaken for GAME_DIR would leave a folder of
  // that name here.
  EXPECT_FALSE(fs::exists(game / "--help"));
  EXPECT_EQ(runProcess({QUORVANE_DEMO_GAME, "--frob"}, game.path()).exitStatus, 2);

  ASSERT_EQ(runProcess({QUORVANE_DEMO_GAME, demo.string()}, game.path()).exitStatus, 0);
  // A known save planted in slot 4 reveals by its bytes whether a later run wrote there.
  writeBytes(demo / "save4.gam", makeSave(1, 2));
  const ProcessResult again = runProcess({QUORVANE_DEMO_GAME, demo.string()}, game.path());
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_NE(again.err.find("save1.gam exists"), std::string::npos) << again.err;
  EXPECT_EQ(readBytes(demo / "save4.gam"), makeSave(1, 2));
  ASSERT_EQ(runProcess({QUORVANE_DEMO_GAME, "--force", demo.string()}, game.path()).exitStatus, 0);
  EXPECT_NE(readBytes(demo / "save4.gam"), makeSave(1, 2));

  // Every player of every demo save has a level in each area, and the players differ.
  for (int slot = 1; slot <= 10; ++slot) {
    const ProcessResult r =
        runProcess({QUORVANE_CLI, "show", "--slot", std::to_string(slot)}, demo / "quorvane");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out.find('?'), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    std::string line;
    std::set<std::string> levels;
    std::getline(lines, line);  // the player count
    while (std::getline(lines, line)) {
      // Cuts out the levels alone, so players differing only elsewhere count as equal: "A levels 3
      // preset x" gives " levels 3". A line without " levels " makes substr throw.
      levels.insert(
          line.substr(line.find(" levels "), line.find(" preset ") - line.find(" levels ")));
    }
    // The set merges equal levels, so this needs two differing players, not all distinct.
    EXPECT_GE(levels.size(), 2u) << r.out;
  }
}

}  // namespace
}  // namespace quorvane
