// SPDX-License-Identifier: MIT
// Reading the name lists beside a plain read of the same file: a "tech.txt" of one 16 MiB
// line, and one of a million short lines.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "catalogue/name_list_loader.h"

namespace fs = std::filesystem;
using namespace quorvane::catalogue;

namespace {

// Times the name list loader against bare read calls on the same text. Each benchmark builds its
// text, a NameFolder writes it to disk before the timed loop and removes it afterwards, and the
// loop either reads tech.txt or runs loadNameLists. NoWindow takes the loader's calls without any
// controls, so no window work enters the timings.
struct NoWindow final : LoaderTarget {
  void appendTechLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
  void appendAreaItem(int, const std::string&) override {}
  void selectAreaItem(int, int) override {}
  void selectSaveSlot(int) override {}
};

struct NameFolder {
  explicit NameFolder(const std::string& techText) {
    // The process id keeps two bench processes running at once out of each other's folder.
    path = fs::temp_directory_path() / ("quorvane-bench-names-" + std::to_string(::getpid()));
    fs::create_directories(path);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it; binary mode keeps the \r\n as written.
    std::ofstream(path / "tech.txt", std::ios::binary) << techText;
    std::string fields;
    for (int i = 1; i <= 83; ++i) fields += "Field " + std::to_string(i) + "\r\n";
    std::ofstream(path / "techfields.txt", std::ios::binary) << fields;
  }
  ~NameFolder() { fs::remove_all(path); }
  fs::path path;
};

std::string oneHugeLine() {
  return std::string(16 << 20, 'n') + "\r\n";
}
std::string millionShortLines() {
  std::string text;
  for (int i = 0; i < 1'000'000; ++i) text += "Tech " + std::to_string(i) + "\r\n";
  return text;
}

void plainRead(benchmark::State& state, const std::string& text) {
  NameFolder folder(text);
  // With 65536 bytes a call, the huge line (16777216 characters and its line end) takes 257 reads
  // with data, then one that returns 0.
  std::vector<char> buffer(1 << 16);
  const fs::path file = folder.path / "tech.txt";
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::ClobberMemory();
    ::close(fd);
  }
}

void load(benchmark::State& state, const std::string& text) {
  NameFolder folder(text);
  for (auto _ : state) {
    // A new catalogue for each pass, so no load finds the names of the one before; making and
    // destroying it is timed too.
    Catalogue catalogue;
    NoWindow window;
    loadNameLists(catalogue, window, {}, folder.path);
  }
}

void BM_PlainReadOneHugeLine(benchmark::State& s) {
  plainRead(s, oneHugeLine());
}
void BM_LoadOneHugeLine(benchmark::State& s) {
  load(s, oneHugeLine());
}
void BM_PlainReadMillionLines(benchmark::State& s) {
  plainRead(s, millionShortLines());
}
void BM_LoadMillionLines(benchmark::State& s) {
  load(s, millionShortLines());
}
BENCHMARK(BM_PlainReadOneHugeLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneHugeLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadMillionLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMillionLines)->Unit(benchmark::kMillisecond);

}  // namespace
