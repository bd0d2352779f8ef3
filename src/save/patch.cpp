// SPDX-License-Identifier: MIT
#include "save/patch.h"

#include <memory>
#include <system_error>

#include "fileio/file.h"
#include "fileio/io_error.h"
#include "fileio/trust.h"
#include "fileio/whole_file.h"

namespace quorvane::save {

namespace {

inline constexpr std::uint8_t kDone = 3;
inline constexpr std::uint8_t kResearching = 2;
inline constexpr std::uint8_t kNotYet = 1;

bool isLevelOfArea(const TechIdSource& ids, int area, int level) {
  return level >= 0 && level < kLevelCount && ids.fieldId(area, level) != 0;
}

}  // namespace

void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids) {
  if (!isLevelOfArea(ids, area, level)) return;
  // Id 0 is an empty cell; ids past the arrays belong to no cell of the tree.
  auto techs = [&](int l, std::uint8_t value) {
    for (int k = 1; k <= kTechSlotCount; ++k) {
      const int id = ids.techId(area, l, k);
      if (id == 0 || id > kMaxTechId) continue;
      std::uint8_t& status = image[techStatusOffset(player, id)];
      if (status != 0) status = value;
    }
  };
  auto field = [&](int l, std::uint8_t value) {
    const int id = ids.fieldId(area, l);
    if (id != 0 && id <= kMaxFieldId) image[fieldStatusOffset(player, id)] = value;
  };
  for (int l = 0; l < level; ++l) techs(l, kDone);
  for (int l = level; l < kLevelCount; ++l) techs(l, kNotYet);
  for (int l = 0; l < level; ++l) field(l, kDone);
  field(level, kResearching);
  for (int l = level + 1; l < kLevelCount; ++l) field(l, kNotYet);
}

void applyLevels(SaveImage& image, int player, const AreaLevels& levels, const TechIdSource& ids) {
  for (int area = 1; area <= kAreaCount; ++area) {
    applyLevel(image, player, area, levels[area - 1], ids);
  }
}

void patchPlayers(SaveImage& image, const PatchRequest& request, const TechIdSource& ids) {
  if (!request.levels && !request.cash) return;
  const int count = playerCount(image);
  if (count > kMaxPlayers) throw EInvalidPlayerCount(count);
  for (const int player : request.players) {
    if (player < 1 || player > count) throw ENoSuchPlayer(player, count);
  }
  auto patchPlayer = [&](int player) {
    if (request.levels) applyLevels(image, player, *request.levels, ids);
    if (request.cash) setCash(image, player, *request.cash);
  };
  if (request.players.empty()) {
    for (int player = 1; player <= count; ++player) patchPlayer(player);
  } else {
    for (const int player : request.players) patchPlayer(player);
  }
}

std::optional<int> recordedLevel(const SaveImage& image, int player, int area,
                                 const TechIdSource& ids) {
  std::optional<int> level;
  for (int l = 0; l < kLevelCount; ++l) {
    const int id = ids.fieldId(area, l);
    if (id == 0) continue;
    const std::uint8_t status = image[fieldStatusOffset(player, id)];
    if (status == kResearching && !level) {
      level = l;
    } else if (status != (level ? kNotYet : kDone)) {
      return std::nullopt;
    }
  }
  return level;
}

SaveFile::Report runPatch(const PatchRequest& request, SaveImage& image, const TechIdSource& ids,
                          const std::filesystem::path& gameDir) {
  SaveFile save = SaveFile::openAndRead(savePath(request.slot, gameDir), image);
  // The copy only where a backup is asked for: a plain patch touches no more memory than it did.
  std::unique_ptr<SaveImage> asRead;
  if (request.backUp) asRead = std::make_unique<SaveImage>(image);
  // The request is checked against the save before anything is written, the backup included.
  patchPlayers(image, request, ids);
  if (asRead) save.backUp(*asRead);
  return save.write(image);
}

std::vector<std::string> tryPatch(const PatchRequest& request, SaveImage& image,
                                  const TechIdSource& ids, const std::filesystem::path& gameDir) {
  SaveFile save = SaveFile::openForTrial(savePath(request.slot, gameDir), image);
  patchPlayers(image, request, ids);
  std::vector<std::string> warnings = save.trialWarnings();
  save.release();
  return warnings;
}

SaveFile::Report restoreBackup(int slot, SaveImage& image, const std::filesystem::path& gameDir) {
  const std::optional<std::filesystem::path> path = savePath(slot, gameDir);
  if (!path) throw fileio::EInOutError(fileio::kErrorNoFileName);
  // The exact name first, then any case; a link on the way is judged as every link to a save.
  const std::filesystem::path backup = fileio::resolveNameIgnoringCase(backupPathOf(*path));
  fileio::File file;
  try {
    file = fileio::File::openExisting(backup, fileio::Access::Read);
  } catch (const fileio::EInOutError& e) {
    std::error_code ec;
    if (e.ErrorCode() == fileio::kErrorAccessDenied && std::filesystem::is_symlink(backup, ec)) {
      throw fileio::ENotTrusted(backup,
                                "this backup is a symbolic link another user may have put there, "
                                "which restore does not trust; the save is left as it is");
    }
    throw;
  }
  if (file.readAt(image.data(), image.size(), 0) < image.size()) {
    throw fileio::EInOutError(fileio::kErrorReadBeyondEnd, backup);
  }
  const auto refuseUntrusted = [&](fileio::File* save) {
    const std::string why = fileio::whyNotTrusted(file, save);
    if (!why.empty()) {
      throw fileio::ENotTrusted(backup, "this backup is a " + why +
                                            ", which restore does not trust; the save is left "
                                            "as it is");
    }
  };
  std::error_code ec;
  if (std::filesystem::symlink_status(*path, ec).type() == std::filesystem::file_type::not_found) {
    // The save is gone: made again from the backup, with its owner, group and mode.
    refuseUntrusted(nullptr);
    fileio::writeWholeFile(*path, image, &file);
    return {};
  }
  // The save is read as for a patch, so that a write cut short is settled first.
  auto current = std::make_unique_for_overwrite<SaveImage>();
  SaveFile save = SaveFile::openAndRead(path, *current);
  refuseUntrusted(&save.file());
  file.closeQuietly();
  return save.write(image);
}

}  // namespace quorvane::save
