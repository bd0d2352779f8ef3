// The crash-safe write under real processes: patches killed at random moments, and patches of
// one slot racing each other. The save must always be one whole image, never a mix.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <random>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane {
namespace {

using testing::folderEntries;
using testing::makeSave;
using testing::readBytes;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// A started process that waits at a gate until released, so that several start together.
struct Child {
  pid_t pid = -1;
  int errPipe = -1;
};

// `gate` is the pipe that releases the child when its write end is closed, or {-1, -1}.
Child spawnCli(const std::vector<std::string>& args, const fs::path& workDir,
               std::array<int, 2> gate = {-1, -1}) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(err[1], 2);
    if (gate[0] >= 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) > 0) {
      }
    }
    if (::chdir(workDir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(QUORVANE_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err[1]);
  return {pid, err[0]};
}

// Waits for the child; its exit status (-1 if killed) and what it wrote on standard error.
std::pair<int, std::string> reap(const Child& child) {
  std::string err;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(child.errPipe, buffer, sizeof buffer)) > 0)
    err.append(buffer, static_cast<std::size_t>(n));
  ::close(child.errPipe);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

int roundsFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::max(1, std::atoi(value)) : fallback;
}

class CrashTest : public ::testing::Test {
 protected:
  CrashTest() {
    fs::create_directory(tool());
    original = makeSave(5, 1);
    original.resize(original.size() + 10'000, 0x3C);  // a tail, kept by every write
  }
  fs::path tool() const { return game / "tool"; }
  fs::path savePath() const { return game / "save1.gam"; }
  // The save after one whole run of the command on the original.
  Bytes resultOf(const std::vector<std::string>& args) {
    writeBytes(savePath(), original);
    const auto [status, err] = reap(spawnCli(args, tool()));
    EXPECT_EQ(status, 0) << err;
    return readBytes(savePath());
  }
  testing::TempDir game;
  Bytes original;
};

TEST_F(CrashTest, KilledPatchLeavesTheOldSaveOrTheNewOneAndNoTemporaryForLong) {
  const std::vector<std::string> patch{"patch",     "--slot", "1",  "--preset",
                                       "maxed-out", "--cash", "500"};
  const Bytes patched = resultOf(patch);
  ASSERT_NE(patched, original);

  // How long a whole run takes here, so that the kills spread from its start to past its end.
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    writeBytes(savePath(), original);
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
  int torn = 0, sawOld = 0, sawNew = 0, leftovers = 0;
  for (int round = 0; round < rounds; ++round) {
    writeBytes(savePath(), original);
    const Child child = spawnCli(patch, tool());
    const auto wait = std::chrono::duration<double, std::micro>(delay(random));
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(child.pid, SIGKILL);
    reap(child);
    const Bytes now = readBytes(savePath());
    if (now == original) {
      ++sawOld;
    } else if (now == patched) {
      ++sawNew;
    } else {
      ++torn;
    }
    if (folderEntries(game.path()).size() > 2) ++leftovers;
    // The next command is not misled by what the kill left, and clears it away.
    const auto [status, err] = reap(spawnCli({"patch", "--slot", "1", "--no-tech"}, tool()));
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));
    ASSERT_EQ(readBytes(savePath()), now);
  }
  std::printf("kills %d: old %d, new %d, torn %d, temporaries left by a kill %d\n", rounds, sawOld,
              sawNew, torn, leftovers);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

TEST_F(CrashTest, RacingPatchesOfOneSlotEndInOneWholeResult) {
  const char* presets[] = {"pre-warp", "average", "advanced", "maxed-out"};
  std::vector<std::vector<std::string>> commands;
  std::vector<Bytes> results;
  for (int i = 0; i < 4; ++i) {
    commands.push_back(
        {"patch", "--slot", "1", "--preset", presets[i], "--cash", std::to_string(100 * (i + 1))});
    results.push_back(resultOf(commands.back()));
  }
  const int rounds = roundsFromEnvironment("QUORVANE_RACE_ROUNDS", 100);
  int mixed = 0, refused = 0;
  for (int processes : {2, 4}) {
    for (int round = 0; round < rounds; ++round) {
      writeBytes(savePath(), original);
      std::array<int, 2> gate;
      ASSERT_EQ(::pipe2(gate.data(), O_CLOEXEC), 0);
      std::vector<Child> children;
      for (int i = 0; i < processes; ++i) children.push_back(spawnCli(commands[i], tool(), gate));
      ::close(gate[0]);
      ::close(gate[1]);  // go
      std::vector<bool> succeeded;
      for (const Child& child : children) {
        const auto [status, err] = reap(child);
        ASSERT_TRUE(status == 0 || (status == 1 && err == "I/O error 32.\n"))
            << status << " " << err;
        succeeded.push_back(status == 0);
        refused += status == 1;
      }
      const Bytes now = readBytes(savePath());
      bool oneWhole = false;
      for (int i = 0; i < processes; ++i)
        oneWhole = oneWhole || (succeeded[i] && now == results[i]);
      mixed += !oneWhole;
      ASSERT_EQ(folderEntries(game.path()), (std::vector<std::string>{"save1.gam", "tool"}));
    }
  }
  std::printf("racing rounds %d: mixed %d, refused with code 32: %d\n", 2 * rounds, mixed, refused);
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace quorvane
