// SPDX-License-Identifier: MIT
#include "save/save_image.h"

#include <algorithm>

#include "fileio/io_error.h"

namespace quorvane::save {

// Guards the fixed-size image against short input: the length is checked before any byte is
// copied, so a failed fill leaves the image as it was.
void requireWholeImage(std::size_t count, const std::filesystem::path& path) {
  if (count < kSaveImageSize) throw fileio::EInOutError(fileio::kErrorReadBeyondEnd, path);
}

void fillImage(SaveImage& image, std::span<const std::uint8_t> bytes) {
  requireWholeImage(bytes.size());
  std::copy_n(bytes.begin(), image.size(), image.begin());
}

}  // namespace quorvane::save
