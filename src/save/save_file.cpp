// SPDX-License-Identifier: MIT
#include "save/save_file.h"

#include <memory>
#include <string>

#include "fileio/file.h"
#include "fileio/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::save {

using fileio::EInOutError;

std::optional<fs::path> slotPath(int itemIndex, const fs::path& gameDir) {
  if (itemIndex < 0 || itemIndex >= kSlotCount) return std::nullopt;
  return gameDir / ("save" + std::to_string(itemIndex + 1) + ".gam");
}

std::optional<fs::path> savePath(int slot, const fs::path& gameDir) {
  std::optional<fs::path> path = slotPath(slot - 1, gameDir);
  if (path) path = fileio::resolveNameIgnoringCase(*path);
  return path;
}

SaveFile SaveFile::open(const std::optional<fs::path>& path, SaveImage& image,
                        fileio::ExclusiveFile::Purpose purpose) {
  if (!path) throw EInOutError(fileio::kErrorNoFileName);
  SaveFile save(fileio::ExclusiveFile::open(*path, kSaveImageSize, purpose));
  if (save.file_.readGuarded(image) < image.size()) {
    throw EInOutError(fileio::kErrorReadBeyondEnd, *path);
  }
  return save;
}

SaveFile SaveFile::openAndRead(const std::optional<fs::path>& path, SaveImage& image) {
  return open(path, image, fileio::ExclusiveFile::Purpose::Replace);
}

SaveFile SaveFile::openForTrial(const std::optional<fs::path>& path, SaveImage& image) {
  return open(path, image, fileio::ExclusiveFile::Purpose::Trial);
}

fs::path backupPathOf(const fs::path& path) {
  fs::path backup = path;
  backup += ".bak";
  return backup;
}

void SaveFile::backUp(const SaveImage& image) {
  fileio::File& save = file_.file();
  fileio::writeWholeFile(backupPathOf(save.path()), image, save);
}

namespace {

// A journal a patch drops without touching the save, told before that patch.
std::string journalToDropWarning(const fs::path& journal) {
  return "the journal " + fileio::utf8Of(journal) +
         " of an earlier patch no longer matches the save, which has been written since: the "
         "next patch leaves the save as it is and drops the journal";
}

constexpr const char* kCutShortWarning =
    "a patch of this save was cut short; showing the save as it was before that patch, which "
    "the next patch puts back";

std::string staleJournalWarning(const fs::path& journal) {
  return "the journal " + fileio::utf8Of(journal) +
         " of an earlier patch no longer matches the save, which has been written since: the "
         "save is left as it is and the journal dropped";
}

}  // namespace

SaveFile::Report SaveFile::write(const SaveImage& image) {
  const fileio::ExclusiveFile::Report done = file_.replaceFirstBytes(image);
  Report report;
  if (!done.staleJournal.empty()) report.warnings.push_back(staleJournalWarning(done.staleJournal));
  if (!done.journalLeft.empty()) {
    report.warnings.push_back("the journal " + fileio::utf8Of(done.journalLeft) +
                              " could not be removed; it holds nothing to undo, but remove it: "
                              "a patch that must write in place refuses to run while it is there");
  }
  if (done.writtenUnguarded) {
    report.warnings.push_back(
        "the save was written in place without a rollback journal, as its folder lets none be "
        "made or removed: a crash during the write could have left it torn");
  }
  if (done.setIdBitsLost) {
    report.warnings.push_back(
        "the save lost its set-user-ID or set-group-ID bits, which only its owner may set again");
  }
  if (done.folderNotFlushed) {
    report.warnings.push_back(
        "the save is patched, but its folder could not be flushed to disk: a crash now may "
        "bring back the old save");
  }
  return report;
}

std::vector<std::string> SaveFile::trialWarnings() const {
  const fileio::ExclusiveFile::Report& found = file_.trialReport();
  std::vector<std::string> warnings;
  if (found.wouldRollBack) warnings.push_back(kCutShortWarning);
  if (!found.staleJournal.empty()) warnings.push_back(journalToDropWarning(found.staleJournal));
  return warnings;
}

ReadOnlyResult readSaveReadOnly(const std::optional<fs::path>& path, SaveImage& image) {
  if (!path) throw EInOutError(fileio::kErrorNoFileName);
  const fileio::SharedReadResult read = fileio::readFirstBytesShared(*path, image);
  if (read.count < image.size()) throw EInOutError(fileio::kErrorReadBeyondEnd, *path);
  ReadOnlyResult result;
  result.fromJournal = read.fromJournal;
  if (read.fromJournal) result.warnings.push_back(kCutShortWarning);
  if (!read.staleJournal.empty())
    result.warnings.push_back(journalToDropWarning(read.staleJournal));
  if (!read.foreignJournal.empty()) {
    result.warnings.push_back(fileio::utf8Of(read.foreignJournal) + ": this " + read.foreignWhat +
                              " is not a journal of this tool; remove it to patch");
  }
  return result;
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
  const std::filesystem::path backup = fileio::resolveNameIgnoringCase(backupPathOf(*path));
  fileio::File file = fileio::File::openExisting(backup, fileio::Access::Read);
  if (file.readAt(image.data(), image.size(), 0) < image.size()) {
    throw fileio::EInOutError(fileio::kErrorReadBeyondEnd, backup);
  }
  file.closeQuietly();
  // The save is read as for a patch, so that a write cut short is settled first.
  auto current = std::make_unique_for_overwrite<SaveImage>();
  SaveFile save = SaveFile::openAndRead(path, *current);
  return save.write(image);
}

}  // namespace quorvane::save
