// SPDX-License-Identifier: MIT
// Runs two commands alternately, each many times, and prints the median wall time of each and
// their ratio: the pairing cancels the drift of a busy machine. Their standard output goes to
// /dev/null.
//   quorvane_paired_commands RUNS -- COMMAND A... -- COMMAND B...

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double runOnce(std::vector<char*>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What the commands print is not what is timed: it goes nowhere, as it would to a file
    // already cached.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: %s RUNS -- COMMAND A... -- COMMAND B...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<char*> a, b;
  int i = 3;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) a.push_back(argv[i]);
  for (++i; i < argc; ++i) b.push_back(argv[i]);
  a.push_back(nullptr);
  b.push_back(nullptr);
  std::vector<double> timesA, timesB;
  for (int run = 0; run < runs; ++run) {
    timesA.push_back(runOnce(a));
    timesB.push_back(runOnce(b));
  }
  const double ma = median(timesA), mb = median(timesB);
  std::printf("A median %.0f us, B median %.0f us, A/B %.2f\n", ma, mb, ma / mb);
  return 0;
}
