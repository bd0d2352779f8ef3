// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileio/exception.h"
#include "save/save_image.h"
#include "save/tech_ids.h"

namespace quorvane::save {

// The eight levels, one per tech area, in area order 1..8.
using AreaLevels = std::array<int, kAreaCount>;

// What the command button collects from the window.
struct PatchInputs {
  int slot = -1;             // slot chooser item index, -1 for none
  bool patchPlayers = true;  // the tech levels' "Change" box
  AreaLevels areaLevels{};   // item index of each area menu
  bool setCash = false;      // the cash "Change" box
  int cashValue = 0;         // 0..64000
};

// A save whose player count names players whose records lie past the end of the image.
class EInvalidPlayerCount : public Exception {
 public:
  explicit EInvalidPlayerCount(int count)
      : Exception("Invalid player count " + std::to_string(count)) {}
};

// The status bytes that one choice of levels writes into every player. Built once per
// command by running the five passes of each area, in area order, over an overlay of the
// player's field status and tech status bytes (which lie next to each other, 288 bytes in
// all); applying it to a player is then one pass over those bytes, the same for every player.
class LevelPatch {
 public:
  // A level outside 0..the area's highest level (-1 included) leaves that area untouched.
  LevelPatch(const TechIdSource& ids, const AreaLevels& levels);
  void applyTo(SaveImage& image, int player) const;

 private:
  static constexpr std::size_t kSpan =
      techStatusOffset(1, kMaxTechId) - fieldStatusOffset(1, 0) + 1;
  void addArea(const TechIdSource& ids, int area, int level);
  void set(std::size_t at, std::uint8_t value, bool onlyIfSet);
  // Per byte: the value written, 0xFF where the byte is kept as it is, and 0xFF where the
  // value is written only over a status other than 0 (tech status).
  std::array<std::uint8_t, kSpan> value_{};
  std::array<std::uint8_t, kSpan> keep_;
  std::array<std::uint8_t, kSpan> onlyIfSet_{};
};

// Applies level `level` of `area` to one player, in the five passes.
void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids);

// Step 3 of the command, in memory: every player 1..player count gets the levels and, when
// asked, the cash. Throws EInvalidPlayerCount (changing nothing) for a count above 27.
void patchPlayers(SaveImage& image, const PatchInputs& inputs, const TechIdSource& ids);

// The level of `area` that player `player` is recorded at, read back the way the patch writes
// it: the level whose field has status 2 while the area's fields below it read 3 and those
// above it 1. None where the fields read otherwise.
std::optional<int> recordedLevel(const SaveImage& image, int player, int area,
                                 const TechIdSource& ids);

// The command button's work: read the slot's save into `image`, patch it, write it back, the
// save locked throughout. `gameDir` is the folder of the saves ("..", the parent of the working
// folder, in the window). The report tells of trouble after the new save was in place.
SaveFile::Report runPatchCommand(const PatchInputs& inputs, SaveImage& image,
                                 const TechIdSource& ids, const std::filesystem::path& gameDir);

}  // namespace quorvane::save
