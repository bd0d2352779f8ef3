// SPDX-License-Identifier: MIT
// The crash-safe write under real processes: patches killed or signalled at every file step of
// both ways of writing, killed at random moments, and patches of one slot racing each other.
// The save must always be the old one or the new one, never a mix, and nothing may stay behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>

#include "cli/child_process.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::Child;
using testing::Ended;
using testing::folderEntries;
using testing::makeSave;
using testing::readBytes;
using testing::reap;
using testing::spawnCli;
using testing::SpawnOptions;
using testing::stoppingAfter;
using testing::stoppingAt;
using testing::waitUntilStopped;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

int roundsFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::max(1, std::atoi(value)) : fallback;
}

class CrashTest : public ::testing::Test {
 protected:
  CrashTest() {
    fs::create_directory(tool());
    // All 27 players: the patched bytes then run across the points where split writes split.
    original = makeSave(27, 1);
    original.resize(original.size() + 10'000, 0x3C);  // a tail, kept by every write
  }
  fs::path tool() const { return game / "tool"; }
  fs::path savePath() const { return game / "save1.gam"; }
  // The save before a round: the original, with a second name where the write must go in place.
  void setUpSave(bool inPlace) {
    fs::remove(game / "other.gam");
    fs::remove(savePath());
    writeBytes(savePath(), original);
    if (inPlace) fs::create_hard_link(savePath(), game / "other.gam");
  }
  std::vector<std::string> cleanEntries(bool inPlace) const {
    if (inPlace) return {"other.gam", "save1.gam", "tool"};
    return {"save1.gam", "tool"};
  }
  // The save after one whole run of the command on the original.
  Bytes resultOf(const std::vector<std::string>& args) {
    setUpSave(false);
    const Ended ended = reap(spawnCli(args, tool()));
    EXPECT_EQ(ended.exitStatus, 0) << ended.err;
    return readBytes(savePath());
  }
  // What show prints of the save as it is now.
  std::string shown() {
    const testing::ProcessResult r =
        testing::runProcess({QUORVANE_CLI, "show", "--slot", "1"}, tool());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    shownFromJournal += r.err.find("cut short") != std::string::npos;
    return r.out;
  }
  int shownFromJournal = 0;
  testing::TempDir game;
  Bytes original;
  const std::vector<std::string> patch{"patch",     "--slot", "1",  "--preset",
                                       "maxed-out", "--cash", "500"};
};

// SIGKILL just before each file step in turn, the writes split so that some kills fall in the
// middle of one: right after the kill the save reads as the old or the new one (through its
// journal where the write went in place), and the next patch leaves exactly one of the two and
// nothing beside it.
TEST_F(CrashTest, KillAtEveryFileStepOfEitherWayLeavesTheOldSaveOrTheNewOne) {
  const Bytes patched = resultOf(patch);
  ASSERT_NE(patched, original);
  const std::string shownNew = shown();
  setUpSave(false);
  const std::string shownOld = shown();
  ASSERT_NE(shownOld, shownNew);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place behind a journal" : "a new file renamed over the save");
    int steps = 0, torn = 0, leftovers = 0, sawOld = 0, sawNew = 0;
    for (long step = 1;; ++step) {
      setUpSave(inPlace);
      const Child child = spawnCli(patch, tool(), stoppingAt(step, true));
      if (!waitUntilStopped(child)) {
        const Ended ended = reap(child);
        ASSERT_EQ(ended.exitStatus, 0) << ended.err;
        ASSERT_EQ(readBytes(savePath()), patched);
        break;
      }
      ++steps;
      ::kill(child.pid, SIGKILL);
      reap(child);
      if (!inPlace) {
        // A rename replaces the save whole: it is never torn, not even before the next patch.
        const Bytes now = readBytes(savePath());
        torn += now != original && now != patched;
      }
      const std::string shownNow = shown();
      torn += shownNow != shownOld && shownNow != shownNew;
      const Ended next = reap(spawnCli({"patch", "--slot", "1", "--no-tech"}, tool()));
      ASSERT_EQ(next.exitStatus, 0) << next.err;
      const Bytes after = readBytes(savePath());
      sawOld += after == original;
      sawNew += after == patched;
      torn += after != original && after != patched;
      leftovers += folderEntries(game.path()) != cleanEntries(inPlace);
      if (inPlace) torn += readBytes(game / "other.gam") != after;
    }
    std::printf("%s: killed at %d steps: old %d, new %d, torn %d, left behind %d\n",
                inPlace ? "in place" : "renamed", steps, sawOld, sawNew, torn, leftovers);
    EXPECT_GT(steps, 10);
    // Kills between the journal and its removal leave a journal that show reads and names.
    EXPECT_EQ(shownFromJournal > 0, inPlace);
    shownFromJournal = 0;
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(leftovers, 0);
    // Every step is reached in the same order each run, so both outcomes always occur.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
  }
}

// SIGINT, SIGTERM or SIGHUP just before each file step, and right after each call, where a
// signal finds a file that was just created before the code that created it has its name: the
// program takes back what it did, or keeps the new save once it is in place, leaves nothing
// beside the save, and ends with the signal.
TEST_F(CrashTest, SignalAtEveryFileStepTakesTheWriteBackAndEndsWithTheSignal) {
  const Bytes patched = resultOf(patch);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const bool afterTheCall : {false, true}) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(inPlace ? "in place behind a journal" : "a new file renamed over the save");
      SCOPED_TRACE(afterTheCall ? "right after the call" : "just before the call");
      int sawOld = 0, sawNew = 0;
      for (long step = 1;; ++step) {
        const int sig = signals[step % 3];
        SCOPED_TRACE("step " + std::to_string(step) + ", signal " + std::to_string(sig));
        setUpSave(inPlace);
        const Child child =
            spawnCli(patch, tool(), afterTheCall ? stoppingAfter(step) : stoppingAt(step));
        if (!waitUntilStopped(child)) {
          // Past the last step the patch runs whole; a run that ends on its own before that
          // would end the walk early without a word.
          const Ended whole = reap(child);
          EXPECT_EQ(whole.exitStatus, 0) << whole.err;
          EXPECT_EQ(readBytes(savePath()), patched);
          break;
        }
        ::kill(child.pid, sig);
        ::kill(child.pid, SIGCONT);
        const Ended ended = reap(child);
        EXPECT_EQ(ended.signal, sig) << ended.exitStatus << " " << ended.err;
        EXPECT_EQ(folderEntries(game.path()), cleanEntries(inPlace));
        const Bytes now = readBytes(savePath());
        EXPECT_TRUE(now == original || now == patched);
        sawOld += now == original;
        sawNew += now == patched;
      }
      EXPECT_GT(sawOld, 10);
      EXPECT_GT(sawNew, 0);
    }
  }
}

TEST_F(CrashTest, WriteBeyondTheFileSizeLimitFailsAndLeavesTheOldSave) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "renamed");
    setUpSave(inPlace);
    SpawnOptions limited;
    limited.fileSizeLimit = 100'000;
    const Ended ended = reap(spawnCli(patch, tool(), limited));
    EXPECT_EQ(ended.exitStatus, 1);
    EXPECT_EQ(ended.err,
              "quorvane-cli: ../save1.gam: I/O error 223. (the file would grow past the size "
              "limit)\n");
    EXPECT_EQ(readBytes(savePath()), original);
    EXPECT_EQ(folderEntries(game.path()), cleanEntries(inPlace));
  }
}

// For breadth beyond the file steps: kills at random moments, from the start of a run to past
// its end. Only what must hold at any moment is asserted, never how the kills fell.
TEST_F(CrashTest, KilledAtRandomMomentsNeverTornNothingLeftAfterTheNextPatch) {
  const Bytes patched = resultOf(patch);
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    setUpSave(false);
    const auto start = std::chrono::steady_clock::now();
    reap(spawnCli(patch, tool()));
    runs.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(runs.begin(), runs.end());
  const double span = runs[runs.size() / 2] * 1.3;

  const int rounds = roundsFromEnvironment("QUORVANE_KILL_ROUNDS", 40);
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> delay(0, span);
  int torn = 0, leftovers = 0;
  for (int round = 0; round < rounds; ++round) {
    const bool inPlace = round % 2 == 1;
    setUpSave(inPlace);
    const Child child = spawnCli(patch, tool());
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(delay(random));
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(child.pid, SIGKILL);
    reap(child);
    const Ended next = reap(spawnCli({"patch", "--slot", "1", "--no-tech"}, tool()));
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    const Bytes now = readBytes(savePath());
    torn += now != original && now != patched;
    leftovers += folderEntries(game.path()) != cleanEntries(inPlace);
  }
  std::printf("kills at random moments %d: torn %d, left behind after the next patch %d\n", rounds,
              torn, leftovers);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(leftovers, 0);
}

// A second patch runs to its end while the first is held at each of its file steps in turn:
// from the first one's open on it is refused with 32, up to the first one's last step, so that
// it never removes what the first one keeps beside the save; before that it comes first, and
// the first one patches its result. Either way the first one's words say what the save holds.
TEST_F(CrashTest, ASecondPatchNeverComesBetweenAHeldPatchAndItsLastStep) {
  const std::vector<std::string> first{"patch", "--slot", "1", "--cash", "500"};
  const std::vector<std::string> second{"patch", "--slot", "1", "--preset", "maxed-out"};
  const Bytes firstAlone = resultOf(first);
  setUpSave(false);
  ASSERT_EQ(reap(spawnCli(second, tool())).exitStatus, 0);
  ASSERT_EQ(reap(spawnCli(first, tool())).exitStatus, 0);
  const Bytes both = readBytes(savePath());
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "a new file renamed over the save");
    int refused = 0;
    for (long step = 1;; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      ASSERT_LT(step, 500);
      setUpSave(inPlace);
      const Child held = spawnCli(first, tool(), stoppingAt(step));
      if (!waitUntilStopped(held)) {
        EXPECT_EQ(reap(held).exitStatus, 0);
        break;
      }
      const Ended other = reap(spawnCli(second, tool()));
      ::kill(held.pid, SIGCONT);
      const Ended ended = reap(held);
      EXPECT_EQ(ended.exitStatus, 0) << ended.err;
      if (other.exitStatus == 0) {
        // Only before the first one holds the save: once refused, always refused.
        EXPECT_EQ(refused, 0) << "the second patch came between the first one and its end";
        EXPECT_EQ(readBytes(savePath()), both);
      } else {
        EXPECT_EQ(other.err,
                  "quorvane-cli: ../save1.gam: I/O error 32. (another program holds the file or "
                  "replaced it)\n");
        EXPECT_EQ(readBytes(savePath()), firstAlone);
        ++refused;
      }
      EXPECT_EQ(folderEntries(game.path()), cleanEntries(inPlace));
    }
    EXPECT_GT(refused, 10);
  }
}

// Writers that differ only in cash: one sets it, the others leave it. Every writer either
// succeeds or is refused with 32; when the one that sets the cash succeeds, its cash is in the
// save at the end (no later writer overwrote it with a stale image), and the save is always one
// whole result.
TEST_F(CrashTest, RacingPatchesOfOneSlotLoseNoSuccessAndNeverMix) {
  std::vector<std::string> withCash = patch;
  std::vector<std::string> withoutCash{"patch", "--slot", "1", "--preset", "maxed-out"};
  const Bytes resultWithCash = resultOf(withCash);
  const Bytes resultWithoutCash = resultOf(withoutCash);
  const int rounds = roundsFromEnvironment("QUORVANE_RACE_ROUNDS", 100);
  int mixed = 0, lost = 0, refused = 0, cashWon = 0;
  for (const bool inPlace : {false, true}) {
    for (int processes : {2, 4}) {
      for (int round = 0; round < rounds; ++round) {
        setUpSave(inPlace);
        std::array<int, 2> gate;
        ASSERT_EQ(::pipe2(gate.data(), O_CLOEXEC), 0);
        std::vector<Child> children;
        for (int i = 0; i < processes; ++i) {
          SpawnOptions together;
          together.gate = gate;
          children.push_back(spawnCli(i == 0 ? withCash : withoutCash, tool(), together));
        }
        ::close(gate[0]);
        ::close(gate[1]);  // go
        std::vector<bool> succeeded;
        for (const Child& child : children) {
          const Ended ended = reap(child);
          ASSERT_TRUE(
              ended.exitStatus == 0 ||
              (ended.exitStatus == 1 &&
               ended.err ==
                   "quorvane-cli: ../save1.gam: I/O error 32. (another program holds the file or "
                   "replaced it)\n"))
              << ended.exitStatus << " " << ended.err;
          succeeded.push_back(ended.exitStatus == 0);
          refused += ended.exitStatus == 1;
        }
        const Bytes now = readBytes(savePath());
        const bool anyWithoutCash =
            std::find(succeeded.begin() + 1, succeeded.end(), true) != succeeded.end();
        if (succeeded[0]) {
          ++cashWon;
          lost += now != resultWithCash;
        } else if (anyWithoutCash) {
          mixed += now != resultWithoutCash;
        } else {
          mixed += now != original;
        }
        mixed += now != original && now != resultWithCash && now != resultWithoutCash;
        ASSERT_EQ(folderEntries(game.path()), cleanEntries(inPlace));
      }
    }
  }
  std::printf("racing rounds %d: lost %d, mixed %d, refused with code 32 %d, cash writer won %d\n",
              4 * rounds, lost, mixed, refused, cashWon);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace quorvane
