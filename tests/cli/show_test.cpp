// SPDX-License-Identifier: MIT
// quorvane-cli show: the players as a save records them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/cli_fixture.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using save::cashOffset;
using save::fieldStatusOffset;
using testing::folderEntries;
using testing::makeSave;
using testing::ProcessResult;
using testing::readBytes;
using testing::writeBytes;

// The save is built anew for each preset, so a level left over from the row before cannot make a
// later row pass. Patch is given no player to pick, so both players must come back with the same
// cash, levels and caption.
TEST_F(CliTest, PresetPatchReadsBackThroughShow) {
  const struct {
    const char* name;
    const char* levels;
    const char* caption;
  } cases[] = {
      {"pre-warp", "0 0 0 0 0 0 0 0", "Pre Warp"},
      {"average", "0 1 1 1 2 0 0 0", "Average"},
      {"advanced", "5 4 3 3 3 2 3 2", "Advanced"},
      {"maxed-out", "12 7 9 11 9 6 8 10", "Maxed Out"},
  };
  for (const auto& c : cases) {
    writeBytes(game / "save5.gam", makeSave(2, 1));
    ASSERT_EQ(cli({"patch", "--slot", "5", "--preset", c.name, "--cash", "1234"}).exitStatus, 0);
    const ProcessResult r = cli({"show", "--slot", "5"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string player =
        std::string(" cash 1234 levels ") + c.levels + " preset " + c.caption + "\n";
    EXPECT_EQ(r.out, "players 2\nplayer 1" + player + "player 2" + player);
  }
  // Reads the save the last row of the table left behind, so the expected levels and caption are
  // those of maxed-out; a row added after it changes what must be expected here.
  const ProcessResult json = cli({"show", "--slot", "5", "--json"});
  EXPECT_EQ(json.out,
            "{\"format\": 1, \"slot\": 5, \"players\": ["
            "{\"player\": 1, \"cash\": 1234, \"levels\": [12, 7, 9, 11, 9, 6, 8, 10], \"preset\": "
            "\"maxed-out\", \"caption\": \"Maxed Out\"}, "
            "{\"player\": 2, \"cash\": 1234, \"levels\": [12, 7, 9, 11, 9, 6, 8, 10], \"preset\": "
            "\"maxed-out\", \"caption\": \"Maxed Out\"}]}\n");
}

// One unreadable area shows as ? in text and null in JSON, and it alone turns the preset into
// Custom, though the other seven levels are still those of advanced.
TEST_F(CliTest, ShowMarksAnAreaThatReadsAsNoLevel) {
  writeBytes(game / "save1.gam", makeSave(1, 1));
  ASSERT_EQ(cli({"patch", "--slot", "1", "--levels", "5,4,3,3,3,2,3,2"}).exitStatus, 0);
  auto bytes = readBytes(game / "save1.gam");
  bytes[fieldStatusOffset(1, 49)] = 2;  // area 2, level 6: a second field under research
  writeBytes(game / "save1.gam", bytes);
  // The patch sets no cash, so the expected figure comes from the save's own bytes, low byte
  // first: 0xD2 then 0x04 would give 0x04D2, which is 1234.
  EXPECT_EQ(cli({"show", "--slot", "1"}).out,
            "players 1\nplayer 1 cash " +
                std::to_string(bytes[cashOffset(1)] | bytes[cashOffset(1) + 1] << 8) +
                " levels 5 ? 3 3 3 2 3 2 preset Custom\n");
  EXPECT_NE(cli({"show", "--slot", "1", "--json"})
                .out.find("\"levels\": [5, null, 3, 3, 3, 2, 3, 2], \"preset\": null, "
                          "\"caption\": \"Custom\""),
            std::string::npos);
}

TEST_F(CliTest, ShowReadsAReadOnlySaveAndWritesNothing) {
  writeBytes(game / "save1.gam", makeSave(2, 2));
  ::chmod((game / "save1.gam").c_str(), 0444);
  struct stat before {};
  ::stat((game / "save1.gam").c_str(), &before);
  // Run without root's rights, since root may write a file whatever its mode. The lambda gives 0
  // only if show succeeds and its output starts with the player count; rfind from position 0
  // matches nowhere else.
  const int outcome = testing::runUnprivileged([&] {
    const ProcessResult r = cliAsOtherUser({"show", "--slot", "1"});
    return r.exitStatus == 0 && r.out.rfind("players 2\n", 0) == 0 ? 0 : 1;
  });
  EXPECT_EQ(outcome, 0);
  struct stat after {};
  ::stat((game / "save1.gam").c_str(), &after);
  // Equal bytes alone would not reveal a rewrite with the same content: a new inode number would
  // betray a replaced file, a changed time a write in place.
  EXPECT_EQ(readBytes(game / "save1.gam"), makeSave(2, 2));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));

  const ProcessResult missing = cli({"show", "--slot", "2"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.err, "quorvane-cli: ../save2.gam: File not found.\n");
}

// Only players 1 to 27 lie inside the image: a count of 28 is refused before anything is
// written, by patch and show alike.
TEST_F(CliTest, PlayerCountPastTheImageIsRefused) {
  // 27 is the last count that must pass and 28 the first that must fail, which pins the limit from
  // both sides.
  writeBytes(game / "save1.gam", makeSave(27, 2));
  writeBytes(game / "save2.gam", makeSave(28, 2));
  EXPECT_EQ(cli({"patch", "--slot", "1", "--preset", "average"}).exitStatus, 0);
  EXPECT_EQ(cli({"show", "--slot", "1"}).exitStatus, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"patch", "--slot", "2", "--preset", "average"},
        std::vector<std::string>{"show", "--slot", "2"}}) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-cli: ../save2.gam: Invalid player count 28.\n");
  }
  // The comparison relies on makeSave giving the same bytes for the same arguments.
  EXPECT_EQ(readBytes(game / "save2.gam"), makeSave(28, 2));
}

}  // namespace
}  // namespace quorvane
