// SPDX-License-Identifier: MIT
#pragma once
// What the tests of saves on POSIX share: a save read and written as the patch does it, the
// code a step raised, and a fixture with a folder and an image. The file layer's tests use it
// too, since its cases are best seen through a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "fileio/io_error.h"
#include "save/save_file.h"
#include "save/save_image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace quorvane::save {

using namespace quorvane::fileio;

using quorvane::testing::folderEntries;
using quorvane::testing::makeSave;
using quorvane::testing::readBytes;
using quorvane::testing::TempDir;
using quorvane::testing::writeBytes;

// Runs `step` and returns the I/O error code it raised, or 0 when it raised none.
template <typename Step>
int ioErrorCodeOf(Step&& step) {
  try {
    step();
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

// Reads the save as the patch command does and lets it go.
inline void readSave(const std::optional<fs::path>& path, SaveImage& image) {
  SaveFile::openAndRead(path, image).release();
}

// Reads the save, replaces its image with `image` and writes it back, as one patch.
inline SaveFile::Report patchSave(const fs::path& path, const SaveImage& image) {
  auto scratch = std::make_unique<SaveImage>();
  SaveFile save = SaveFile::openAndRead(path, *scratch);
  return save.write(image);
}

using testing::imageOf;

inline std::vector<std::uint8_t> bytesOf(const SaveImage& image) {
  return {image.begin(), image.end()};
}

class SaveFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fault::setHook(nullptr); }
  // The code a read of save1.gam gives a user who owns neither the save nor the folder.
  int unprivilegedReadCode() {
    return testing::runUnprivileged([&] {
      auto image = std::make_unique<SaveImage>();
      return ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); });
    });
  }
  std::unique_ptr<SaveImage> image = std::make_unique<SaveImage>();
  TempDir dir;
};

}  // namespace quorvane::save
