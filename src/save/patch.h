// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/save_image.h"
#include "save/tech_ids.h"
#include "text/exception.h"

namespace quorvane::save {

// A patch in the terms of a save: which slot (1..10), the levels its players get (none: their
// research state stays as read), the cash they get (none: it stays), and which players (none
// listed: every player of the save). With neither levels nor cash the save is written back
// exactly as it was read. With `backUp`, the save as it was read is first kept in its backup.
struct PatchRequest {
  int slot = 1;
  std::optional<AreaLevels> levels;
  std::optional<std::uint16_t> cash;
  std::vector<int> players;  // 1-based
  bool backUp = false;
};

// The request of the window's switches: with `patchPlayers` clear no player changes, their
// cash included; with it set they get the levels, and the cash where one is given.
PatchRequest requestOfSwitches(int slot, bool patchPlayers, const AreaLevels& levels,
                               std::optional<std::uint16_t> cash);

// A save whose player count names players whose records lie past the end of the image.
class EInvalidPlayerCount : public Exception {
 public:
  explicit EInvalidPlayerCount(int count)
      : Exception("Invalid player count " + std::to_string(count)) {}
};

// A player asked for that the save does not have.
class ENoSuchPlayer : public Exception {
 public:
  ENoSuchPlayer(int player, int count)
      : Exception("Player " + std::to_string(player) + " is not in the save, which has " +
                  std::to_string(count) + (count == 1 ? " player" : " players")) {}
};

// Applies level `level` of `area` to one player, in the five passes. A level outside 0..the
// area's highest level (-1 included) leaves the area untouched.
void applyLevel(SaveImage& image, int player, int area, int level);

// Applies the eight levels to one player, area 1 to 8 in order (tech 93 stands in areas 6 and
// 8: area 8 has the last word).
void applyLevels(SaveImage& image, int player, const AreaLevels& levels);

// The patch in memory: the players asked for (every player 1..player count where none are
// listed) get the levels and the cash the request gives. Where it gives either, a count above
// 27 throws EInvalidPlayerCount and a player past the count ENoSuchPlayer, changing nothing.
void patchPlayers(SaveImage& image, const PatchRequest& request);

// The players a patch or a look at the save is for: those of `players`, or every player
// 1..player count where none are listed. A count above 27 throws EInvalidPlayerCount and a
// listed player outside 1..count ENoSuchPlayer.
std::vector<int> chosenPlayers(const SaveImage& image, std::span<const int> players);

}  // namespace quorvane::save
