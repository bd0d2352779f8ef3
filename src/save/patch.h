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
void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids);

// Applies the eight levels to one player, area 1 to 8 in order (tech 93 stands in areas 6 and
// 8: area 8 has the last word).
void applyLevels(SaveImage& image, int player, const AreaLevels& levels, const TechIdSource& ids);

// The patch in memory: the players asked for (every player 1..player count where none are
// listed) get the levels and the cash the request gives. Where it gives either, a count above
// 27 throws EInvalidPlayerCount and a player past the count ENoSuchPlayer, changing nothing.
void patchPlayers(SaveImage& image, const PatchRequest& request, const TechIdSource& ids);

// The level of `area` that player `player` is recorded at, read back the way the patch writes
// it: the level whose field has status 2 while the area's fields below it read 3 and those
// above it 1. None where the fields read otherwise.
std::optional<int> recordedLevel(const SaveImage& image, int player, int area,
                                 const TechIdSource& ids);

// A whole patch: reads the slot's save in `gameDir` (the folder of the saves) into `image`,
// patches it and writes it back, the save locked throughout. A slot outside 1..10 names no
// save and fails with code 102 before any file is opened. The report tells what the user
// should know of a patch that succeeded.
// With a backup asked for, a backup that cannot be written stops the patch before the save is
// touched.
SaveFile::Report runPatch(const PatchRequest& request, SaveImage& image, const TechIdSource& ids,
                          const std::filesystem::path& gameDir);

// A patch that writes nothing anywhere: the save is opened, held and read as for runPatch, so
// that it fails wherever runPatch would before its write, and `image` is patched in memory only
// (from the save as the patch would find it once a write cut short is put back). Returns what
// the user should know of the save's journal. The backup is not written either.
std::vector<std::string> tryPatch(const PatchRequest& request, SaveImage& image,
                                  const TechIdSource& ids, const std::filesystem::path& gameDir);

// Puts the backup of slot `slot`'s save in `gameDir` back over the save (read into `image`)
// through the same crash-safe write as a patch; the backup stays. A save that is gone is made
// again from the backup, with the backup's owner, group and mode where this user may give them.
// A backup that is missing, anything but a regular file, shorter than a save, with a second
// name, reached through a link another user may have planted, or from a user who may not write
// the save (fileio::whyNotTrusted) fails, naming it, with the save untouched.
SaveFile::Report restoreBackup(int slot, SaveImage& image, const std::filesystem::path& gameDir);

}  // namespace quorvane::save
