// SPDX-License-Identifier: MIT
#include "save/save_image.h"

#include <algorithm>

#include "fileio/io_error.h"

namespace quorvane::save {

void fillImage(SaveImage& image, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < image.size()) throw fileio::EInOutError(fileio::kErrorReadBeyondEnd);
  std::copy_n(bytes.begin(), image.size(), image.begin());
}

}  // namespace quorvane::save
