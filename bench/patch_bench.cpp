// SPDX-License-Identifier: MIT
// The cost of a patch beside the cost of the data it moves: the in-memory patch of a full
// save (27 players) beside one copy of the image, and the whole command (read, patch,
// crash-safe write) beside a plain read and write of the same file with one flush to disk and
// beside the same file steps as the command's, written out by hand.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "save/patch.h"
#include "save/save_file.h"
#include "save/tech_tree.h"

namespace fs = std::filesystem;
using namespace quorvane;

namespace {

std::unique_ptr<save::SaveImage> fullSave() {
  auto image = std::make_unique<save::SaveImage>();
  for (std::size_t i = 0; i < image->size(); ++i) (*image)[i] = static_cast<std::uint8_t>(i | 1);
  (*image)[save::kPlayerCountOffset] = save::kMaxPlayers;
  return image;
}

save::PatchRequest advancedWithCash() {
  save::PatchRequest request;
  request.levels = save::AreaLevels{5, 4, 3, 3, 3, 2, 3, 2};
  request.cash = 64000;
  return request;
}

void BM_MemcpyImage(benchmark::State& state) {
  auto from = fullSave();
  auto to = std::make_unique<save::SaveImage>();
  for (auto _ : state) {
    std::memcpy(to->data(), from->data(), from->size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyImage);

void BM_PatchPlayersInMemory(benchmark::State& state) {
  auto image = fullSave();
  const auto in = advancedWithCash();
  for (auto _ : state) {
    save::patchPlayers(*image, in);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PatchPlayersInMemory);

// A game folder on the same file system as the build, with one full save.
struct GameFolder {
  GameFolder() {
    path = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    auto image = fullSave();
    std::ofstream(path / "save1.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(image->data()), image->size());
  }
  ~GameFolder() { fs::remove_all(path); }
  fs::path path;
};

void BM_PlainReadWriteWithOneFlush(benchmark::State& state) {
  GameFolder game;
  const fs::path file = game.path / "save1.gam";
  auto image = std::make_unique<save::SaveImage>();
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDWR);
    if (::pread(fd, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()))
      std::abort();
    ::close(fd);
    fd = ::open(file.c_str(), O_RDWR);
    if (::pwrite(fd, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()))
      std::abort();
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_PlainReadWriteWithOneFlush)->UseRealTime();

// What any crash-safe replacement pays at least: the image written to a new file and flushed.
void BM_PlainReadAndNewFileWithOneFlush(benchmark::State& state) {
  GameFolder game;
  const fs::path file = game.path / "save1.gam";
  const fs::path fresh = game.path / "fresh.gam";
  auto image = std::make_unique<save::SaveImage>();
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDWR);
    if (::pread(fd, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()))
      std::abort();
    ::close(fd);
    fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::pwrite(fd, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()))
      std::abort();
    ::fsync(fd);
    ::close(fd);
    ::unlink(fresh.c_str());
  }
}
BENCHMARK(BM_PlainReadAndNewFileWithOneFlush)->UseRealTime();

// The file steps of a crash-safe patch written out by hand, without any of the checks: the save
// read under its lock, the image to a new file, flushed, renamed over the save, the folder
// flushed. What the whole command is measured against.
void BM_HandWrittenLockedReplace(benchmark::State& state) {
  GameFolder game;
  const fs::path file = game.path / "save1.gam";
  const fs::path fresh = game.path / ".save1.gam.new";
  auto image = std::make_unique<save::SaveImage>();
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) std::abort();
    if (::pread(fd, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()))
      std::abort();
    const int out = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 ||
        ::pwrite(out, image->data(), image->size(), 0) != static_cast<ssize_t>(image->size()) ||
        ::fsync(out) != 0 || ::close(out) != 0 || ::rename(fresh.c_str(), file.c_str()) != 0)
      std::abort();
    const int dir = ::open(game.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) std::abort();
    ::close(dir);
    ::close(fd);
  }
}
BENCHMARK(BM_HandWrittenLockedReplace)->UseRealTime();

void BM_WholePatchCommand(benchmark::State& state) {
  GameFolder game;
  auto image = std::make_unique<save::SaveImage>();
  const auto in = advancedWithCash();
  for (auto _ : state) save::runPatch(in, *image, game.path);
}
BENCHMARK(BM_WholePatchCommand)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
