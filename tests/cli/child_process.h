// SPDX-License-Identifier: MIT
#pragma once
// The stepping build of quorvane-cli as a child process the test controls: stopped before or
// after a chosen file step, released together with others, limited, or run as another user.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace quorvane::testing {

struct Child {
  pid_t pid = -1;
  int errPipe = -1;
};

struct SpawnOptions {
  // Stop the child just before its N-th file step (the stepping build of the tool), or right
  // after that step's call succeeded.
  std::optional<long> stopAtStep;
  bool stopAfterTheCall = false;
  // Every write moves half of what is left, so that a stop can fall in the middle of one.
  bool halfWrites = false;
  // The pipe that releases the child when its write end is closed, so that several start
  // together; {-1, -1} for none.
  std::array<int, 2> gate = {-1, -1};
  // A limit on the size of the files the child writes.
  std::optional<rlim_t> fileSizeLimit;
  // The user the child runs as, with that user's groups from the group database (the tests
  // must run as root to use it).
  std::optional<uid_t> user;
  // The program to run in place of the stepping build's path (a copy another user can reach).
  std::string program = QUORVANE_STEPPING_CLI;
};

inline SpawnOptions stoppingAt(long step, bool halfWrites = false) {
  SpawnOptions options;
  options.stopAtStep = step;
  options.halfWrites = halfWrites;
  return options;
}

inline SpawnOptions stoppingAfter(long step) {
  SpawnOptions options = stoppingAt(step);
  options.stopAfterTheCall = true;
  return options;
}

inline Child spawnCli(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      const SpawnOptions& options = {}) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  if (options.stopAtStep) {
    env.push_back(
        (options.stopAfterTheCall ? "QUORVANE_STOP_AFTER_STEP=" : "QUORVANE_STOP_AT_STEP=") +
        std::to_string(*options.stopAtStep));
  }
  if (options.halfWrites) env.push_back("QUORVANE_HALF_WRITES=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct passwd* account = options.user ? ::getpwuid(*options.user) : nullptr;
  if (options.user && account == nullptr) throw std::runtime_error("no such user");
  const gid_t group = account ? account->pw_gid : 0;
  const std::string name = account ? account->pw_name : "";
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Nothing the test holds off or ignores reaches the tool, and the tool, stopped at a step
    // or not, ends with the test.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    if (!dieWithTheTest(parent)) ::_exit(125);
    ::dup2(err[1], 2);
    if (options.gate[0] >= 0) {
      ::close(options.gate[1]);
      char byte;
      while (::read(options.gate[0], &byte, 1) > 0) {
      }
    }
    if (options.fileSizeLimit) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.user && (::initgroups(name.c_str(), group) != 0 || ::setgid(group) != 0 ||
                         ::setuid(*options.user) != 0 || !dieWithTheTest(parent))) {
      ::_exit(126);
    }
    if (::chdir(workDir.c_str()) != 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(err[1]);
  return {pid, err[0]};
}

struct Ended {
  int exitStatus = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string err;
};

inline Ended reap(const Child& child) {
  Ended ended;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(child.errPipe, buffer, sizeof buffer)) > 0)
    ended.err.append(buffer, static_cast<std::size_t>(n));
  ::close(child.errPipe);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (WIFEXITED(status)) ended.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

// Waits until the child stops at its step (true) or ends without reaching it (false).
inline bool waitUntilStopped(const Child& child) {
  int status = 0;
  if (::waitpid(child.pid, &status, WUNTRACED) != child.pid) throw std::runtime_error("waitpid");
  if (WIFSTOPPED(status)) return true;
  // Ended: leave the status for reap() to find.
  ::kill(child.pid, 0);
  return false;
}

}  // namespace quorvane::testing
