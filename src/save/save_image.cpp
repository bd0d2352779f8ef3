// SPDX-License-Identifier: MIT
#include "save/save_image.h"

#include <string>

#include "fileio/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::save {

using fileio::EInOutError;

std::optional<fs::path> slotPath(int itemIndex, const fs::path& gameDir) {
  if (itemIndex < 0 || itemIndex >= kSlotCount) return std::nullopt;
  return gameDir / ("save" + std::to_string(itemIndex + 1) + ".gam");
}

SaveFile SaveFile::openAndRead(const std::optional<fs::path>& path, SaveImage& image) {
  if (!path) throw EInOutError(fileio::kErrorNoFileName);
  SaveFile save(fileio::ExclusiveFile::open(*path, kSaveImageSize));
  if (save.file_.file().readAt(image.data(), image.size(), 0) < image.size()) {
    throw EInOutError(fileio::kErrorReadBeyondEnd, *path);
  }
  return save;
}

SaveFile::Report SaveFile::write(const SaveImage& image) {
  Report report;
  if (file_.replaceFirstBytes(image).folderNotFlushed) {
    report.warnings.push_back(
        "the save is patched, but its folder could not be flushed to disk: a crash now may "
        "bring back the old save");
  }
  return report;
}

ReadOnlyResult readSaveReadOnly(const std::optional<fs::path>& path, SaveImage& image) {
  if (!path) throw EInOutError(fileio::kErrorNoFileName);
  const fileio::SharedReadResult read = fileio::readFirstBytesShared(*path, image);
  if (read.count < image.size()) throw EInOutError(fileio::kErrorReadBeyondEnd, *path);
  return {read.fromJournal};
}

}  // namespace quorvane::save
