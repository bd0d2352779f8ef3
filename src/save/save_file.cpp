// SPDX-License-Identifier: MIT
#include "save/save_file.h"

#include <array>
#include <memory>
#include <string>
#include <system_error>

#include "fileio/file.h"
#include "fileio/io_error.h"
#include "fileio/name_lookup.h"
#include "fileio/path_text.h"
#include "fileio/trust.h"
#include "fileio/whole_file.h"

namespace fs = std::filesystem;

namespace quorvane::save {

using fileio::EInOutError;

// Runs the operations on a numbered save: patching it, trying a patch, reading it without changes
// and restoring its backup. A slot becomes a path through savePath, and a slot out of range
// surfaces as code 102 once the path is used. SaveFile then holds the open file between reading
// the image and writing it, so a patch goes in the order open, change the image, back up if asked,
// write. Journals are left to fileio, whose reports come back here as warnings in words.
std::optional<fs::path> savePath(int slot, const fs::path& gameDir) {
  if (slot < 1 || slot > kSlotCount) return std::nullopt;
  return fileio::resolveNameIgnoringCase(gameDir / saveFileName(slot));
}

namespace {

// The path of a save, or code 102 where a slot named none.
const fs::path& pathOrFail(const std::optional<fs::path>& path) {
  if (!path) throw EInOutError(fileio::kErrorNoFileName);
  return *path;
}

}  // namespace

SaveFile SaveFile::open(const std::optional<fs::path>& path, SaveImage& image,
                        fileio::ExclusiveFile::Purpose purpose) {
  // pathOrFail throws on an empty path before anything is opened, so *path below holds a value.
  SaveFile save(fileio::ExclusiveFile::open(pathOrFail(path), kSaveImageSize, purpose));
  requireWholeImage(save.file_.readGuarded(image), *path);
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
  // Appended, not swapped for the extension: save3.gam gives save3.gam.bak.
  backup += ".bak";
  return backup;
}

// image has to be the save as it was read, so a caller that patches in memory needs a copy made
// earlier.
void SaveFile::backUp(const SaveImage& image) {
  fileio::File& save = file_.file();
  fileio::writeWholeFile(backupPathOf(save.path()), image, &save);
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
  // The tests below run after the save has been written, so they give warnings instead of
  // throwing, and one write can give several.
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
  // Two names before and one after mean that a new file took over this name while a hard link
  // still leads to the old one.
  if (done.namesBefore > done.namesAfter) {
    report.warnings.push_back("the save had " + std::to_string(done.namesBefore) +
                              " names before the patch and has " + std::to_string(done.namesAfter) +
                              " now: another name of it still holds the old save");
  }
  if (done.folderNotFlushed) {
    report.warnings.push_back(
        "the save is patched, but its folder could not be flushed to disk: a crash now may "
        "bring back the old save");
  }
  return report;
}

// Speaks of what the next patch would do, where write() tells what was done; hence the two
// wordings for a stale journal.
std::vector<std::string> SaveFile::trialWarnings() const {
  const fileio::ExclusiveFile::Report& found = file_.trialReport();
  std::vector<std::string> warnings;
  if (found.wouldRollBack) warnings.push_back(kCutShortWarning);
  if (!found.staleJournal.empty()) warnings.push_back(journalToDropWarning(found.staleJournal));
  return warnings;
}

ReadOnlyResult readSaveReadOnly(const std::optional<fs::path>& path, SaveImage& image) {
  const fileio::SharedReadResult read = fileio::readFirstBytesShared(pathOrFail(path), image);
  requireWholeImage(read.count, *path);
  ReadOnlyResult result;
  // Tells the caller that image holds the state before a patch that was cut short, not the bytes
  // now in the save.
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

SaveFile::Report runPatch(const PatchRequest& request, SaveImage& image,
                          const std::filesystem::path& gameDir) {
  SaveFile save = SaveFile::openAndRead(savePath(request.slot, gameDir), image);
  // The copy only where a backup is asked for: a plain patch touches no more memory than it did.
  std::unique_ptr<SaveImage> asRead;
  // Has to come before patchPlayers, which changes image in place.
  if (request.backUp) asRead = std::make_unique<SaveImage>(image);
  // The request is checked against the save before anything is written, the backup included.
  patchPlayers(image, request);
  // A backup that fails throws here, before the save is written.
  if (asRead) save.backUp(*asRead);
  return save.write(image);
}

std::vector<std::string> tryPatch(const PatchRequest& request, SaveImage& image,
                                  const std::filesystem::path& gameDir) {
  SaveFile save = SaveFile::openForTrial(savePath(request.slot, gameDir), image);
  // Checks the request as a real patch would and changes only the image in memory; write() is not
  // called.
  patchPlayers(image, request);
  std::vector<std::string> warnings = save.trialWarnings();
  save.release();
  return warnings;
}

SaveFile::Report restoreBackup(int slot, SaveImage& image, const std::filesystem::path& gameDir) {
  const std::optional<std::filesystem::path> path = savePath(slot, gameDir);
  // Throws for a slot out of range, so *path may be used from here on.
  pathOrFail(path);
  // The exact name first, then any case; a link on the way is judged as every link to a save.
  const std::filesystem::path backup = fileio::resolveNameIgnoringCase(backupPathOf(*path));
  fileio::File file;
  try {
    file = fileio::File::openExisting(backup, fileio::Access::Read);
  } catch (const fileio::EInOutError& e) {
    std::error_code ec;
    // is_symlink looks at the link itself and, given ec, reports a failure without throwing; the
    // original error then goes on to the caller.
    if (e.ErrorCode() == fileio::kErrorAccessDenied && std::filesystem::is_symlink(backup, ec)) {
      throw fileio::ENotTrusted(backup,
                                "this backup is a symbolic link another user may have put there, "
                                "which restore does not trust; the save is left as it is");
    }
    throw;
  }
  // Asks for no more than one image, so a longer file passes here and is caught by the size test.
  requireWholeImage(file.readAt(image.data(), image.size(), 0), backup);
  // What patch --backup keeps is a save image and no more, and its players lie within it; a
  // file that is not (a disk image, a sparse file of gigabytes) is refused before the save
  // is touched.
  const auto refuseBackup = [&](const std::string& why) {
    throw fileio::ENotTrusted(backup, "this backup " + why + "; the save is left as it is");
  };
  if (const std::uint64_t size = file.size(); size != image.size()) {
    refuseBackup("is " + std::to_string(size) + " bytes long, not the " +
                 std::to_string(image.size()) + " of a save");
  }
  if (const int count = playerCount(image); count > kMaxPlayers) {
    refuseBackup("names " + std::to_string(count) + " players, more than the " +
                 std::to_string(kMaxPlayers) + " a save holds");
  }
  // save is null where no save exists to compare the backup with; an empty answer means no
  // objection.
  const auto refuseUntrusted = [&](fileio::File* save) {
    const std::string why = fileio::whyNotTrusted(file, save);
    if (!why.empty()) {
      throw fileio::ENotTrusted(backup, "this backup is a " + why +
                                            ", which restore does not trust; the save is left "
                                            "as it is");
    }
  };
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling link at the save's name counts as present
  // and goes through the opening below instead of being taken for a missing save.
  if (std::filesystem::symlink_status(*path, ec).type() == std::filesystem::file_type::not_found) {
    // The save is gone: made again from the backup, with its owner, group and mode.
    refuseUntrusted(nullptr);
    fileio::writeWholeFile(*path, image, &file);
    return {};
  }
  // The save is read as for a patch, so that a write cut short is settled first.
  auto current = std::make_unique_for_overwrite<SaveImage>();
  SaveFile save = SaveFile::openAndRead(path, *current);
  // Judged against the save now open, which is the one the write below goes to.
  refuseUntrusted(&save.file());
  file.closeQuietly();
  return save.write(image);
}

}  // namespace quorvane::save
