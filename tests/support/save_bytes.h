// SPDX-License-Identifier: MIT
#pragma once

// Save images built in memory, for the tests of the core's in-memory units (which also run
// under Node, with no file layer).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "save/save_image.h"

namespace quorvane::testing {

// A save image with recognisable filler in every byte, a player count, and for each player
// the given status in every field status and tech status byte.
inline std::vector<std::uint8_t> makeSave(int playerCount, std::uint8_t status = 2) {
  std::vector<std::uint8_t> bytes(save::kSaveImageSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[save::kPlayerCountOffset] = static_cast<std::uint8_t>(playerCount);
  for (int p = 1; p <= std::min(playerCount, save::kMaxPlayers); ++p) {
    for (int f = 0; f <= save::kMaxFieldId; ++f) bytes[save::fieldStatusOffset(p, f)] = status;
    for (int t = 0; t <= save::kMaxTechId; ++t) bytes[save::techStatusOffset(p, t)] = status;
  }
  return bytes;
}

// An image holding the first kSaveImageSize of `bytes`.
inline std::unique_ptr<save::SaveImage> imageOf(const std::vector<std::uint8_t>& bytes) {
  auto image = std::make_unique<save::SaveImage>();
  std::copy_n(bytes.begin(), image->size(), image->begin());
  return image;
}

}  // namespace quorvane::testing
