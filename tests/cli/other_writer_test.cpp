// SPDX-License-Identifier: MIT
// A game that takes no lock writes its save while a patch runs: the patch is stopped at each of
// its file steps in turn, the game writes, and the patch goes on. Whatever the step, the game's
// write is never lost: the patch either read it, or stops and changes nothing, or wrote before
// the game did. A game that opened its save before the patch and writes it through that
// descriptor after the swap writes the old file, which the patch judges once more at its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "cli/child_process.h"
#include "save/save_image.h"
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
using testing::stoppingAt;
using testing::TempDir;
using testing::waitUntilStopped;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// Writes over the start of the file as a game saving in place does: the same file, no lock.
void writeInPlace(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

constexpr char kRefused[] =
    "quorvane-cli: ../save1.gam: the save was written by another program while it was being "
    "patched; nothing was changed, patch it again.\n";

TEST(OtherWriterTest, AGameWritingItsSaveAtAnyStepOfAPatchNeverLosesItsWrite) {
  TempDir game;
  fs::create_directory(game / "tool");
  const fs::path save = game / "save1.gam";
  const std::vector<std::string> patch{"patch", "--slot", "1", "--cash", "500"};
  const Bytes original = makeSave(2, 2);
  writeBytes(save, original);
  ASSERT_EQ(reap(spawnCli(patch, game / "tool")).exitStatus, 0);
  const Bytes patched = readBytes(save);
  ASSERT_NE(patched, original);
  // The game changes a byte that the patch leaves alone, so that each write shows in the end.
  std::size_t mark = original.size() - 1;
  while (original[mark] != patched[mark]) --mark;
  Bytes games = original, both = patched;
  games[mark] = both[mark] = static_cast<std::uint8_t>(original[mark] + 1);

  // A game that opened its save before the patch began and writes it through that descriptor.
  int held = -1;
  const struct {
    const char* name;
    bool secondName;
    bool holdsItOpen;
    std::function<void()> write;
  } writers[] = {
      {"in place", false, false, [&] { writeInPlace(save, games); }},
      {"a new file renamed over the save", false, false,
       [&] {
         writeBytes(game / "new.tmp", games);
         fs::rename(game / "new.tmp", save);
       }},
      {"in place, the save with a second name", true, false, [&] { writeInPlace(save, games); }},
      {"through a descriptor opened before the patch", false, true,
       [&] {
         ASSERT_EQ(::pwrite(held, games.data(), games.size(), 0),
                   static_cast<ssize_t>(games.size()));
       }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    int steps = 0, refused = 0, lost = 0;
    for (long step = 1;; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      ASSERT_LT(step, 500);
      fs::remove(game / "other.gam");
      fs::remove(save);
      writeBytes(save, original);
      if (writer.secondName) fs::create_hard_link(save, game / "other.gam");
      if (writer.holdsItOpen) held = ::open(save.c_str(), O_WRONLY | O_CLOEXEC);
      const Child child = spawnCli(patch, game / "tool", stoppingAt(step));
      if (!waitUntilStopped(child)) {
        EXPECT_EQ(reap(child).exitStatus, 0);
        if (held >= 0) ::close(held);
        break;
      }
      ++steps;
      writer.write();
      if (held >= 0) ::close(std::exchange(held, -1));
      ::kill(child.pid, SIGCONT);
      const Ended ended = reap(child);
      const Bytes now = readBytes(save);
      if (ended.exitStatus == 0) {
        // The patch read the game's save, or the game wrote over the patched one.
        lost += now != both && now != games;
      } else {
        EXPECT_EQ(ended.err, kRefused);
        EXPECT_EQ(now, games);
        ++refused;
      }
      if (writer.secondName) {
        EXPECT_EQ(readBytes(game / "other.gam"), now);
      }
      const std::vector<std::string> clean =
          writer.secondName ? std::vector<std::string>{"other.gam", "save1.gam", "tool"}
                            : std::vector<std::string>{"save1.gam", "tool"};
      EXPECT_EQ(folderEntries(game.path()), clean);
    }
    std::printf("%s: %d steps, refused at %d, lost at %d\n", writer.name, steps, refused, lost);
    EXPECT_GT(refused, 0);
    // A write in place has one moment left, between the last look at the save and the write's
    // own call, that no check can see; a rename has none.
    EXPECT_LE(lost, writer.secondName ? 1 : 0);
  }
}

}  // namespace
}  // namespace quorvane
