// SPDX-License-Identifier: MIT
#include "save/patch.h"

#include <cstring>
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

LevelPatch::LevelPatch(const TechIdSource& ids, const AreaLevels& levels) {
  keep_.fill(0xFF);
  for (int area = 1; area <= kAreaCount; ++area) addArea(ids, area, levels[area - 1]);
}

void LevelPatch::set(std::size_t at, std::uint8_t value, bool onlyIfSet) {
  value_[at] = value;
  keep_[at] = 0;
  onlyIfSet_[at] = onlyIfSet ? 0xFF : 0;
}

void LevelPatch::addArea(const TechIdSource& ids, int area, int level) {
  if (!isLevelOfArea(ids, area, level)) return;
  const std::size_t base = fieldStatusOffset(1, 0);
  // Id 0 is an empty cell; ids past the arrays belong to no cell of the tree.
  auto tech = [&](int id, std::uint8_t value) {
    if (id != 0 && id <= kMaxTechId) set(techStatusOffset(1, id) - base, value, true);
  };
  auto field = [&](int id, std::uint8_t value) {
    if (id != 0 && id <= kMaxFieldId) set(fieldStatusOffset(1, id) - base, value, false);
  };
  for (int l = 0; l < level; ++l) {
    for (int k = 1; k <= kTechSlotCount; ++k) tech(ids.techId(area, l, k), kDone);
  }
  for (int l = level; l < kLevelCount; ++l) {
    for (int k = 1; k <= kTechSlotCount; ++k) tech(ids.techId(area, l, k), kNotYet);
  }
  for (int l = 0; l < level; ++l) field(ids.fieldId(area, l), kDone);
  field(ids.fieldId(area, level), kResearching);
  for (int l = level + 1; l < kLevelCount; ++l) field(ids.fieldId(area, l), kNotYet);
}

void LevelPatch::applyTo(SaveImage& image, int player) const {
  // Eight status bytes at a time, without branches: the span is a whole number of words.
  static_assert(kSpan % 8 == 0);
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint8_t* status = image.data() + fieldStatusOffset(player, 0);
  for (std::size_t i = 0; i < kSpan; i += 8) {
    std::uint64_t old, value, keepAlways, keepIfZero;
    std::memcpy(&old, status + i, 8);
    std::memcpy(&value, value_.data() + i, 8);
    std::memcpy(&keepAlways, keep_.data() + i, 8);
    std::memcpy(&keepIfZero, onlyIfSet_.data() + i, 8);
    // 0xFF in each byte of `old` that is 0, else 0x00 (no carries cross the bytes).
    const std::uint64_t highBitIfZero = ~(((old & kLow7) + kLow7) | old | kLow7);
    const std::uint64_t isZero = (highBitIfZero >> 7) * 0xFF;
    const std::uint64_t keep = keepAlways | (keepIfZero & isZero);
    const std::uint64_t patched = (old & keep) | (value & ~keep);
    std::memcpy(status + i, &patched, 8);
  }
}

void applyLevel(SaveImage& image, int player, int area, int level, const TechIdSource& ids) {
  AreaLevels levels;
  levels.fill(-1);
  levels[area - 1] = level;
  LevelPatch(ids, levels).applyTo(image, player);
}

void patchPlayers(SaveImage& image, const PatchRequest& request, const TechIdSource& ids) {
  if (!request.levels && !request.cash) return;
  const int count = playerCount(image);
  if (count > kMaxPlayers) throw EInvalidPlayerCount(count);
  for (const int player : request.players) {
    if (player < 1 || player > count) throw ENoSuchPlayer(player, count);
  }
  std::optional<LevelPatch> patch;
  if (request.levels) patch.emplace(ids, *request.levels);
  auto patchPlayer = [&](int player) {
    if (patch) patch->applyTo(image, player);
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
