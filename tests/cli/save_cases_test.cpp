// SPDX-License-Identifier: MIT
// The file cases every platform has, run through the real quorvane-cli as a process: on Linux
// against the POSIX backend, under Wine against the Windows one.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "fileio/file.h"
#include "fileio/path_text.h"
#include "save/patch.h"
#include "save/tech_tree.h"
#include "support/patch_request.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::folderEntries;
using testing::makeSave;
using testing::readBytes;
using testing::runProcess;
using testing::TempDir;
using testing::writeBytes;

constexpr const char* kSave3 = "save3.gam";

// What `patch --slot 3 --preset advanced --cash 777` makes of `before`, by the library itself.
std::vector<std::uint8_t> patchedByTheLibrary(std::vector<std::uint8_t> before) {
  auto image = testing::imageOf(before);
  save::patchPlayers(*image, testing::requestFor(testing::kAdvanced, 777));
  std::copy(image->begin(), image->end(), before.begin());
  return before;
}

testing::ProcessResult patchSlot3(const std::string& program, const fs::path& gameDir) {
  return runProcess({program, "patch", "--slot", "3", "--preset", "advanced", "--cash", "777",
                     "--game-dir", fileio::utf8Of(gameDir)},
                    gameDir);
}

class SaveCasesTest : public ::testing::Test {
 protected:
  TempDir game;
};

// Each case prepares the game folder, runs one patch of slot 3 and says what must follow.
TEST_F(SaveCasesTest, FailuresLeaveTheSaveAsItWasAndSuccessPatchesIt) {
  const std::vector<std::uint8_t> save = makeSave(3);
  std::vector<std::uint8_t> longer = save;
  longer.insert(longer.end(), 5000, 0x5A);
  const struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    const char* savedAs;  // the name the save lies under
    const char* error;    // expected on standard error, nullptr for success
    std::vector<std::uint8_t> before;
  } cases[] = {
      {"missing", [](const fs::path&) {}, nullptr, "File not found.", {}},
      {"short",
       [&](const fs::path& dir) {
         writeBytes(dir / kSave3, std::vector<std::uint8_t>(save.begin(), save.end() - 1));
       },
       kSave3,
       "Read beyond end of file.",
       {save.begin(), save.end() - 1}},
      {"empty",
       [](const fs::path& dir) { writeBytes(dir / kSave3, {}); },
       kSave3,
       "Read beyond end of file.",
       {}},
      {"read-only",
       [&](const fs::path& dir) {
         writeBytes(dir / kSave3, save);
         fs::permissions(dir / kSave3,
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       kSave3, "File access denied.", save},
      {"a folder",
       [](const fs::path& dir) { fs::create_directory(dir / kSave3); },
       nullptr,
       "File access denied.",
       {}},
      {"exact size", [&](const fs::path& dir) { writeBytes(dir / kSave3, save); }, kSave3, nullptr,
       save},
      {"longer, keeps its tail", [&](const fs::path& dir) { writeBytes(dir / kSave3, longer); },
       kSave3, nullptr, longer},
      {"upper case", [&](const fs::path& dir) { writeBytes(dir / "SAVE3.GAM", save); }, "SAVE3.GAM",
       nullptr, save},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    c.prepare(dir.path());
    const testing::ProcessResult r = patchSlot3(QUORVANE_CLI, dir.path());
    if (c.error) {
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(r.err, "");
    }
    if (c.savedAs) {
      const fs::path file = dir / c.savedAs;
      if (fs::is_regular_file(file)) {
        EXPECT_EQ(readBytes(file), c.error ? c.before : patchedByTheLibrary(c.before));
      }
      fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    } else {
      EXPECT_FALSE(fs::is_regular_file(dir / kSave3)) << "a save was made";
    }
    // Nothing is left beside the save: no new file, no journal.
    EXPECT_EQ(folderEntries(dir.path()).size(),
              c.savedAs || std::string(c.name) == "a folder" ? 1u : 0u);
  }
}

TEST_F(SaveCasesTest, SaveHeldByAnotherProgramGivesASharingViolationAndStaysUnchanged) {
  writeBytes(game / kSave3, makeSave(2));
  {
    // Held as a patch holds it: on Windows shared with nobody, on POSIX under its lock.
    fileio::File other = fileio::File::openExisting(game / kSave3, fileio::Access::ReadWrite);
    other.lockExclusiveNoWait();
    const testing::ProcessResult r = patchSlot3(QUORVANE_CLI, game.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("I/O error 32."), std::string::npos) << r.err;
  }
  EXPECT_EQ(readBytes(game / kSave3), makeSave(2));
  EXPECT_EQ(patchSlot3(QUORVANE_CLI, game.path()).exitStatus, 0) << "the save stayed held";
}

TEST_F(SaveCasesTest, FolderWithCharactersBeyondAsciiIsPatched) {
  const fs::path dir =
      game.path() /
      fileio::pathFromUtf8("Spielst\xC3\xA4nde \xE2\x80\x94 \xE5\xAD\x98\xE6\xA1\xA3");
  fs::create_directory(dir);
  writeBytes(dir / kSave3, makeSave(4));
  const testing::ProcessResult r = patchSlot3(QUORVANE_CLI, dir);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(readBytes(dir / kSave3), patchedByTheLibrary(makeSave(4)));
  // A failure names the folder as it is called.
  fs::remove(dir / kSave3);
  const testing::ProcessResult missing = patchSlot3(QUORVANE_CLI, dir);
  EXPECT_NE(missing.err.find(fileio::utf8Of(dir / kSave3)), std::string::npos) << missing.err;
}

// A game folder whose saves lie more than 300 characters deep is patched, backed up and
// restored, on Windows too, where the classic limit is 260.
TEST_F(SaveCasesTest, APathOfThreeHundredCharactersWorks) {
  fs::path dir = game.path();
  while (fileio::utf8Of(dir / kSave3).size() < 300) dir /= std::string(60, 'd');
  fs::create_directories(dir);
  const std::vector<std::uint8_t> before = makeSave(2);
  writeBytes(dir / kSave3, before);
  for (const std::vector<std::string>& command : {
           std::vector<std::string>{"patch", "--slot", "3", "--preset", "advanced", "--cash", "777",
                                    "--backup"},
           std::vector<std::string>{"restore", "--slot", "3"},
       }) {
    std::vector<std::string> args{QUORVANE_CLI};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), {"--game-dir", fileio::utf8Of(dir)});
    const testing::ProcessResult r = runProcess(args, game.path());
    EXPECT_EQ(r.exitStatus, 0) << command[0] << ": " << r.err;
  }
  EXPECT_EQ(readBytes(dir / "save3.gam.bak"), before);
  EXPECT_EQ(readBytes(dir / kSave3), before);
  // From a short working folder: Windows keeps the working folder itself within the limit.
  const testing::ProcessResult patched =
      runProcess({QUORVANE_CLI, "patch", "--slot", "3", "--preset", "advanced", "--cash", "777",
                  "--game-dir", fileio::utf8Of(dir)},
                 game.path());
  EXPECT_EQ(patched.exitStatus, 0) << patched.err;
  EXPECT_EQ(readBytes(dir / kSave3), patchedByTheLibrary(before));
}

// A dry run writes nothing, a patch with --backup keeps the save as it was beside it (a new
// file, hidden on neither platform), and restore puts that back, leaving the backup.
TEST_F(SaveCasesTest, DryRunBackupAndRestore) {
  const std::vector<std::uint8_t> before = makeSave(3);
  writeBytes(game / kSave3, before);
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), QUORVANE_CLI);
    args.insert(args.end(), {"--game-dir", fileio::utf8Of(game.path())});
    return runProcess(args, game.path());
  };
  const testing::ProcessResult dry =
      run({"patch", "--slot", "3", "--preset", "advanced", "--cash", "777", "--dry-run"});
  EXPECT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_NE(dry.out.find("player 3 cash 777 levels 5 4 3 3 3 2 3 2 preset Advanced"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(readBytes(game / kSave3), before);
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{kSave3}));

  const testing::ProcessResult backedUp =
      run({"patch", "--slot", "3", "--preset", "advanced", "--cash", "777", "--backup"});
  EXPECT_EQ(backedUp.exitStatus, 0) << backedUp.err;
  EXPECT_EQ(readBytes(game / kSave3), patchedByTheLibrary(before));
  EXPECT_EQ(readBytes(game / "save3.gam.bak"), before);
#ifdef _WIN32
  EXPECT_EQ(::GetFileAttributesW((game / "save3.gam.bak").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
  const testing::ProcessResult restored = run({"restore", "--slot", "3"});
  EXPECT_EQ(restored.exitStatus, 0) << restored.err;
  EXPECT_EQ(readBytes(game / kSave3), before);
  EXPECT_EQ(folderEntries(game.path()), (std::vector<std::string>{kSave3, "save3.gam.bak"}));
}

#ifdef _WIN32
// A patch ended at each of its file steps in turn, as a kill ends it, its writes split so that
// some of those ends fall in the middle of one: the next patch finds the old save or the new
// one, never a mix, and nothing is left beside it.
TEST_F(SaveCasesTest, PatchKilledAtAnyStepLeavesTheOldOrTheNewSaveForTheNextPatch) {
  // All 27 players: the patched bytes then run across the points where the writes split.
  std::vector<std::uint8_t> before = makeSave(27);
  before.insert(before.end(), 3000, 0x77);
  const std::vector<std::uint8_t> after = patchedByTheLibrary(before);
  bool sawOld = false, sawNew = false;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    ASSERT_LT(step, 200) << "the patch never got to its end";
    writeBytes(game / kSave3, before);
    ::SetEnvironmentVariableA("QUORVANE_STOP_AT_STEP", std::to_string(step).c_str());
    ::SetEnvironmentVariableA("QUORVANE_HALF_WRITES", "1");
    const testing::ProcessResult killed = patchSlot3(QUORVANE_STEPPING_CLI, game.path());
    ::SetEnvironmentVariableA("QUORVANE_STOP_AT_STEP", nullptr);
    ::SetEnvironmentVariableA("QUORVANE_HALF_WRITES", nullptr);
    // The next patch writes back what it finds: the old save put back, or the new one.
    const testing::ProcessResult next =
        runProcess({QUORVANE_CLI, "patch", "--slot", "3", "--no-tech", "--game-dir",
                    fileio::utf8Of(game.path())},
                   game.path());
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    const std::vector<std::uint8_t> found = readBytes(game / kSave3);
    EXPECT_TRUE(found == before || found == after);
    sawOld = sawOld || found == before;
    sawNew = sawNew || found == after;
    EXPECT_EQ(folderEntries(game.path()).size(), 1u) << "something was left beside the save";
    if (killed.exitStatus == 0) break;  // the patch ended before this step: every step is done
    EXPECT_EQ(killed.exitStatus, 137) << killed.err;
  }
  EXPECT_TRUE(sawOld && sawNew);
}
#endif

}  // namespace
}  // namespace quorvane
