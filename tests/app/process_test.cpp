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

}  // namespace
}  // namespace quorvane
