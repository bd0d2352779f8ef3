// SPDX-License-Identifier: MIT
// Start-up of two window programs in paired runs, each first in every other pair: each run
// starts the program, takes the time until a window of its process is visible (and, for a
// program with drop-down lists, until the first one holds items: its activation has filled the
// menus), then closes it and waits for its end. Prints the medians and their ratios.
//   startup_launcher.exe RUNS FOLDER PROGRAM BASELINE

#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Found {
  DWORD process;
  HWND window;
};

BOOL CALLBACK findVisible(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != found->process || !IsWindowVisible(window)) return TRUE;
  found->window = window;
  return FALSE;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Timing {
  double shown = 0;
  double filled = 0;
  double peakMiB = 0;  // the peak working set once the menus are filled
};

Timing run(const std::wstring& program, const std::wstring& folder) {
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    std::exit(1);
  }
  Timing timing;
  Found found{process.dwProcessId, nullptr};
  while (found.window == nullptr) {
    EnumWindows(findVisible, reinterpret_cast<LPARAM>(&found));
    // Sleep(1), not Sleep(0): on two cores a spinning launcher takes one from the program.
    if (found.window == nullptr) Sleep(1);
  }
  QueryPerformanceCounter(&now);
  timing.shown = seconds(start, now);
  // The first drop-down list below the window, if it has one.
  std::vector<HWND> pending{found.window};
  HWND combo = nullptr;
  while (!pending.empty() && combo == nullptr) {
    HWND parent = pending.back();
    pending.pop_back();
    for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child != nullptr;
         child = FindWindowExW(parent, child, nullptr, nullptr)) {
      wchar_t name[16] = L"";
      GetClassNameW(child, name, 16);
      if (std::wstring(name) == L"ComboBox") combo = child;
      pending.push_back(child);
    }
  }
  if (combo != nullptr) {
    while (SendMessageW(combo, CB_GETCOUNT, 0, 0) <= 0) Sleep(1);
  }
  QueryPerformanceCounter(&now);
  timing.filled = seconds(start, now);
  PROCESS_MEMORY_COUNTERS memory{};
  if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
    timing.peakMiB = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
  PostMessageW(found.window, WM_CLOSE, 0, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return timing;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: startup_launcher RUNS FOLDER PROGRAM BASELINE\n");
    return 2;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  std::vector<double> shown, filled, peak, baseShown, baseFilled, basePeak;
  // Interleaved, so that both see the same machine, and each first in every other pair, so that
  // neither gains from the order (the process before it still ending, say).
  for (int i = 0; i < runs; ++i) {
    Timing program, baseline;
    if (i % 2 == 0) {
      program = run(argv[3], argv[2]);
      baseline = run(argv[4], argv[2]);
    } else {
      baseline = run(argv[4], argv[2]);
      program = run(argv[3], argv[2]);
    }
    shown.push_back(program.shown);
    filled.push_back(program.filled);
    peak.push_back(program.peakMiB);
    baseShown.push_back(baseline.shown);
    baseFilled.push_back(baseline.filled);
    basePeak.push_back(baseline.peakMiB);
  }
  std::printf(
      "runs %d: program shown %.1f ms, menus filled %.1f ms, peak %.2f MiB; baseline shown "
      "%.1f ms, menus filled %.1f ms, peak %.2f MiB; ratios %.2fx shown, %.2fx filled, %.2fx "
      "peak\n",
      runs, median(shown) * 1000, median(filled) * 1000, median(peak), median(baseShown) * 1000,
      median(baseFilled) * 1000, median(basePeak), median(shown) / median(baseShown),
      median(filled) / median(baseFilled), median(peak) / median(basePeak));
  return 0;
}
