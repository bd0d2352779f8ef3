// SPDX-License-Identifier: MIT
// Start-up of two X11 window programs in paired runs (each first in every other pair), seen from
// outside: each run starts the
// program in FOLDER, takes the time until the X server maps a top-level window (a MapNotify on
// the root window, which a window manager's frame gives too), then kills the program and reads
// its peak memory from wait4. Prints the medians and their ratios.
//   x11_startup_launcher RUNS FOLDER PROGRAM BASELINE

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timing {
  double mapped = 0;   // seconds from the start to the first mapped top-level window
  double peakMiB = 0;  // the peak resident set up to then
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "x11_startup_launcher: %s\n", what);
  std::exit(1);
}

Timing run(xcb_connection_t* x, const char* program, const char* folder) {
  const double start = now();
  const pid_t child = fork();
  if (child < 0) fail("cannot fork");
  if (child == 0) {
    if (chdir(folder) != 0) _exit(126);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  Timing timing;
  pollfd events{xcb_get_file_descriptor(x), POLLIN, 0};
  const auto sawMap = [x] {
    while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
        xcb_poll_for_event(x), &std::free}) {
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      // Not a tooltip or a menu: the window itself (or the frame a window manager gave it).
      if (reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->override_redirect == 0)
        return true;
    }
    return false;
  };
  rusage usage{};
  int status = 0;
  bool ended = false;
  while (!sawMap()) {
    if (xcb_connection_has_error(x) != 0) fail("lost the X server");
    if (wait4(child, &status, WNOHANG, &usage) == child) {
      // It may have mapped and ended since the last look: a round trip brings in all the
      // server sent before it.
      std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
      if (!sawMap()) fail("the program ended before it mapped a window");
      ended = true;
      break;
    }
    poll(&events, 1, 100);  // wakes on the event; the timeout only notices a program's end
  }
  timing.mapped = now() - start;
  if (!ended) {
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
  }
  timing.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return timing;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: x11_startup_launcher RUNS FOLDER PROGRAM BASELINE\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x) != 0) fail("cannot reach the X server named by DISPLAY");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);
  std::vector<double> mapped, peak, baseMapped, basePeak;
  // Interleaved, so that both see the same machine, and each first in every other pair.
  for (int i = 0; i < runs; ++i) {
    Timing program, baseline;
    if (i % 2 == 0) {
      program = run(x, argv[3], argv[2]);
      baseline = run(x, argv[4], argv[2]);
    } else {
      baseline = run(x, argv[4], argv[2]);
      program = run(x, argv[3], argv[2]);
    }
    mapped.push_back(program.mapped);
    peak.push_back(program.peakMiB);
    baseMapped.push_back(baseline.mapped);
    basePeak.push_back(baseline.peakMiB);
  }
  std::printf(
      "runs %d: program mapped %.1f ms, peak %.2f MiB; baseline mapped %.1f ms, peak %.2f MiB; "
      "ratios %.2fx mapped, %.2fx peak\n",
      runs, median(mapped) * 1000, median(peak), median(baseMapped) * 1000, median(basePeak),
      median(mapped) / median(baseMapped), median(peak) / median(basePeak));
  xcb_disconnect(x);
  return 0;
}
