// SPDX-License-Identifier: MIT
#pragma once

// A save on disk: the slots' files, the read of a save into its image and the crash-safe write
// of the new image, and the patch and restore commands built on them.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fileio/exclusive_file.h"
#include "save/patch.h"
#include "save/save_image.h"

namespace quorvane::save {

// The save of slot 1..10 in `gameDir` under the name it is found by: saveN.gam, or a name that
// differs from it only in case (SAVE3.GAM); none for any other slot.
std::optional<std::filesystem::path> savePath(int slot, const std::filesystem::path& gameDir);

// An open save, held exclusively from the read of its image to the end of the write of the new
// one, so that no other patch can come between the two.
class SaveFile {
 public:
  // Opens the save at `path` for reading and writing (a save we may not write, or one without
  // any write permission, fails here with code 5, before anything else happens), holds it
  // without waiting (code 32 while another program does), puts back the old image where a
  // write was cut short, and fills the whole image from it. No path fails with code 102; a
  // file shorter than the image with 100; anything but a regular file with 5.
  static SaveFile openAndRead(const std::optional<std::filesystem::path>& path, SaveImage& image);

  // The same open, lock and read for a trial that writes nothing anywhere: the journal is
  // judged but left, and where a write was cut short the image is the old one the patch would
  // put back. Fails wherever openAndRead fails. Such a save is only released.
  static SaveFile openForTrial(const std::optional<std::filesystem::path>& path, SaveImage& image);

  // What the user should know of a patch that succeeded: a journal of an earlier patch that
  // was dropped, trouble after the new image was in place. Empty when all went well.
  struct Report {
    std::vector<std::string> warnings;
  };

  // Replaces the save's first kSaveImageSize bytes with `image` so that the file is always
  // either the old save or the new one, keeping the bytes past the image and the save's
  // owner, group, mode, extended attributes and links, and lets the save go (in any case). A
  // save that another program wrote since the read, or that the path no longer names, fails
  // with code 32 (fileio::EWrittenMeanwhile) and nothing is written.
  Report write(const SaveImage& image);

  // Writes `image`, the save as it was read, to the save's backup (backupPathOf) through a new
  // file put in its place, so that an earlier backup is replaced whole or not at all; it gets
  // the save's owner and mode where this user may give them. Throws, leaving the save as it
  // is, where it cannot be written.
  void backUp(const SaveImage& image);

  // What the trial's open found, in the words of a look at the save (as readSaveReadOnly).
  std::vector<std::string> trialWarnings() const;

  // Lets the save go without writing.
  void release() noexcept { file_.release(); }
  // The save's own file, held.
  fileio::File& file() noexcept { return file_.file(); }

 private:
  explicit SaveFile(fileio::ExclusiveFile file) : file_(std::move(file)) {}
  static SaveFile open(const std::optional<std::filesystem::path>& path, SaveImage& image,
                       fileio::ExclusiveFile::Purpose purpose);
  friend SaveFile::Report runPatch(const PatchRequest&, SaveImage&, const std::filesystem::path&);
  fileio::ExclusiveFile file_;
};

// The backup of the save at `path`: the same name with ".bak" after it, in the same folder.
std::filesystem::path backupPathOf(const std::filesystem::path& path);

// Fills the whole image from the file without asking for write access and without writing:
// for looking at a save. A save being patched fails with code 32 instead of being read
// half-way. Where a write in place was cut short, the image is the old one from its journal,
// and the result says so; it also tells of a journal the next patch will drop or refuse.
struct ReadOnlyResult {
  bool fromJournal = false;
  // What the user should know of the save's journal, in the command line's words.
  std::vector<std::string> warnings;
};
ReadOnlyResult readSaveReadOnly(const std::optional<std::filesystem::path>& path, SaveImage& image);

// A whole patch: reads the slot's save in `gameDir` (the folder of the saves) into `image`,
// patches it and writes it back, the save locked throughout. A slot outside 1..10 names no
// save and fails with code 102 before any file is opened. The report tells what the user
// should know of a patch that succeeded.
// With a backup asked for, a backup that cannot be written stops the patch before the save is
// touched.
SaveFile::Report runPatch(const PatchRequest& request, SaveImage& image,
                          const std::filesystem::path& gameDir);

// A patch that writes nothing anywhere: the save is opened, held and read as for runPatch, so
// that it fails wherever runPatch would before its write, and `image` is patched in memory only
// (from the save as the patch would find it once a write cut short is put back). Returns what
// the user should know of the save's journal. The backup is not written either.
std::vector<std::string> tryPatch(const PatchRequest& request, SaveImage& image,
                                  const std::filesystem::path& gameDir);

// Puts the backup of slot `slot`'s save in `gameDir` back over the save (read into `image`)
// through the same crash-safe write as a patch; the backup stays. A save that is gone is made
// again from the backup, with the backup's owner, group and mode where this user may give them.
// A backup that is missing, anything but a regular file, shorter than a save, with a second
// name, reached through a link another user may have planted, or from a user who may not write
// the save (fileio::whyNotTrusted) fails, naming it, with the save untouched.
SaveFile::Report restoreBackup(int slot, SaveImage& image, const std::filesystem::path& gameDir);

}  // namespace quorvane::save
