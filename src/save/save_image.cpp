// SPDX-License-Identifier: MIT
#include "save/save_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "save/interrupt_cleanup.h"
#include "save/io_error.h"
#include "save/journal.h"
#include "save/os_file.h"

namespace fs = std::filesystem;

namespace quorvane::save {

namespace {

// The file a write must replace: the target of a save that is a symbolic link, so that the
// link stays a link and its target gets the new image.
fs::path replacementTarget(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target;
}

std::string temporaryPrefixFor(const fs::path& target) {
  return "." + target.filename().string() + ".quorvane-";
}

// A name in the save's folder that no save slot ever matches: it starts with a dot and ends
// in a random suffix.
fs::path temporaryNameFor(const fs::path& target) {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) suffix += kDigits[generator() % 36];
  return target.parent_path() / (temporaryPrefixFor(target) + suffix);
}

FileHandle createTemporaryBeside(const fs::path& target) {
  for (int attempt = 0;; ++attempt) {
    const fs::path name = temporaryNameFor(target);
    try {
      return FileHandle::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, FileStep::CreateTemp);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != 80 || attempt >= 16) throw;  // 80: the name exists, draw another
    }
  }
}

// Removes what a write of this save that was killed half-way left behind. Called with the
// save's lock held: every writer of the save holds it from before it makes its new file until
// that file has become the save, so any such file found now belongs to no running write.
void removeLeftoverTemporaries(const fs::path& target) {
  const std::string prefix = temporaryPrefixFor(target);
  const std::string journal = Journal::pathFor(target).filename().string();
  std::error_code ec;
  const fs::path folder = folderOf(target);
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name != journal) {
      ::unlink(it->path().c_str());
    }
  }
}

// Copies the bytes of `from` past the image to the same place in `to`.
void copyTail(FileHandle& from, FileHandle& to, off_t fileSize) {
  if (fileSize <= static_cast<off_t>(kSaveImageSize)) return;
  std::vector<unsigned char> buffer(1 << 16);
  off_t offset = static_cast<off_t>(kSaveImageSize);
  while (offset < fileSize) {
    const std::size_t n = from.readAt(buffer.data(), buffer.size(), offset);
    if (n == 0) break;
    to.writeAt(buffer.data(), n, offset);
    offset += static_cast<off_t>(n);
  }
}

void renameOver(const fs::path& from, const fs::path& to) {
  const int fake = fault::injected(FileStep::Rename);
  if (fake > 0) throwOsError(fake, to);
  if (::rename(from.c_str(), to.c_str()) < 0) throwOsError(errno, to);
}

constexpr const char* kFolderNotFlushed =
    "the save is patched, but its folder could not be flushed to disk: a crash now may bring "
    "back the old save";

}  // namespace

std::optional<fs::path> slotPath(int itemIndex, const fs::path& gameDir) {
  if (itemIndex < 0 || itemIndex >= kSlotCount) return std::nullopt;
  return gameDir / ("save" + std::to_string(itemIndex + 1) + ".gam");
}

SaveFile::SaveFile(fs::path target, FileHandle file, const struct stat& status)
    : target_(std::move(target)), file_(std::move(file)), status_(status) {}

SaveFile SaveFile::openAndRead(const std::optional<fs::path>& path, SaveImage& image) {
  if (!path) throw EInOutError(kErrorNoFileName);
  // A write that ends between our open and our lock has put a new file in the save's place, so
  // the lock we hold is that of the old file and guards nothing: the current file is opened
  // and locked again, and a save replaced that often counts as in use by another program.
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileHandle file = FileHandle::openRegular(*path, O_RDWR);
    const struct stat status = file.status();
    // No write permission for anyone is the read-only attribute: it stops root too.
    if ((status.st_mode & 0222) == 0) throw EInOutError(kErrorAccessDenied, *path);
    file.lockExclusiveNoWait();
    fs::path target = replacementTarget(*path);
    if (!file.isAt(target)) continue;
    SaveFile save(std::move(target), std::move(file), status);
    save.putBackCutShortWrite();
    removeLeftoverTemporaries(save.target_);
    if (save.file_.readAt(image.data(), image.size(), 0) < image.size()) {
      throw EInOutError(kErrorReadBeyondEnd, *path);
    }
    return save;
  }
  throw EInOutError(kErrorSharingViolation, *path);
}

void SaveFile::putBackCutShortWrite() {
  auto old = std::make_unique_for_overwrite<SaveImage>();
  switch (Journal::find(target_, file_, status_, *old)) {
    case Journal::Found::Whole:
      file_.writeAt(old->data(), old->size(), 0);
      file_.syncToDisk();
      removeFile(Journal::pathFor(target_));
      break;
    case Journal::Found::Stale:
      removeFile(Journal::pathFor(target_));
      break;
    case Journal::Found::Nothing:
    case Journal::Found::NotOurs:
      break;
  }
}

// A new file that takes the save's place with everything the save had, written and flushed;
// none where the folder takes no new file or the new file could not be given the save's owner,
// group or attributes. Throws for any other failure, leaving nothing behind.
std::optional<SaveFile::Replacement> SaveFile::prepareReplacement(const SaveImage& image) {
  FileHandle temp;
  try {
    temp = createTemporaryBeside(target_);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorAccessDenied) return std::nullopt;
    throw EInOutError(e.ErrorCode(), target_);
  }
  Replacement replacement{temp.path(), std::make_unique<interrupt::PendingRemoval>(temp.path())};
  try {
    if (!takeOwnerModeAndAttributes(temp)) {
      temp.closeQuietly();
      ::unlink(replacement.path.c_str());
      return std::nullopt;
    }
    temp.writeAt(image.data(), image.size(), 0);
    // The size now, not at the open: the tail is copied as the file holds it under our lock.
    copyTail(file_, temp, file_.status().st_size);
    temp.syncToDisk();
    temp.close();
  } catch (const EInOutError& e) {
    // Told of the save: the new file's name is ours alone.
    ::unlink(replacement.path.c_str());
    throw EInOutError(e.ErrorCode(), target_);
  } catch (...) {
    ::unlink(replacement.path.c_str());
    throw;
  }
  return replacement;
}

// Gives `temp` the save's owner, group, mode and extended attributes; false where it cannot.
bool SaveFile::takeOwnerModeAndAttributes(FileHandle& temp) {
  const struct stat made = temp.status();
  if ((made.st_uid != status_.st_uid || made.st_gid != status_.st_gid) &&
      !temp.setOwner(status_.st_uid, status_.st_gid)) {
    return false;
  }
  // The mode after the owner: a change of owner clears the set-id bits.
  temp.setMode(status_.st_mode & 07777);
  return temp.copyAttributesFrom(file_);
}

SaveFile::Report SaveFile::write(const SaveImage& image) {
  // Whatever the outcome, the save is let go: a failed write blocks no later patch.
  struct ReleaseAtEnd {
    FileHandle& file;
    ~ReleaseAtEnd() { file.closeQuietly(); }
  } release{file_};
  if (!file_.isAt(target_)) throw EInOutError(kErrorSharingViolation, target_);
  Report report;
  // A rename would split a save with more than one name from its other names.
  std::optional<Replacement> replacement;
  if (status_.st_nlink == 1) replacement = prepareReplacement(image);
  if (!replacement) {
    writeInPlace(image, report);
    return report;
  }
  try {
    // Another program may have put a file of its own in the save's place meanwhile.
    if (!file_.isAt(target_)) throw EInOutError(kErrorSharingViolation, target_);
    renameOver(replacement->path, target_);
  } catch (...) {
    ::unlink(replacement->path.c_str());
    throw;
  }
  replacement->removal->disarm();
  // The new image is the save now; what fails from here on does not undo that.
  try {
    syncFolderOf(target_);
  } catch (const EInOutError&) {
    report.warnings.push_back(kFolderNotFlushed);
  }
  return report;
}

void SaveFile::writeInPlace(const SaveImage& image, Report& report) {
  auto old = std::make_unique_for_overwrite<SaveImage>();
  if (file_.readAt(old->data(), old->size(), 0) < old->size()) {
    throw EInOutError(kErrorReadBeyondEnd, target_);
  }
  // A folder that takes no new file takes no journal either: the save is then written in place
  // unguarded against a crash, the only way such a folder lets it be patched at all.
  std::optional<Journal> journal;
  try {
    journal.emplace(Journal::create(target_, file_, status_, *old));
  } catch (const EInOutError& e) {
    if (e.ErrorCode() != kErrorAccessDenied) throw EInOutError(e.ErrorCode(), target_);
  }
  // Another program may have put a file of its own in the save's place meanwhile.
  if (!file_.isAt(target_)) {
    if (journal) journal->discard();
    throw EInOutError(kErrorSharingViolation, target_);
  }
  {
    interrupt::PendingRestore restore(file_.fd(), old->data(), old->size());
    try {
      file_.writeAt(image.data(), image.size(), 0);
      file_.syncToDisk();
    } catch (...) {
      // Put the old image back; where even that fails the journal stays for the next patch.
      bool restored = false;
      try {
        file_.writeAt(old->data(), old->size(), 0);
        file_.syncToDisk();
        restored = true;
      } catch (const EInOutError&) {
      }
      if (journal && restored) journal->discard();
      throw;
    }
    restore.disarm();
  }
  if (journal && !journal->discard()) report.warnings.push_back(kFolderNotFlushed);
}

ReadOnlyResult readSaveReadOnly(const std::optional<fs::path>& path, SaveImage& image) {
  if (!path) throw EInOutError(kErrorNoFileName);
  FileHandle file = FileHandle::openRegular(*path, O_RDONLY);
  file.lockSharedNoWait();
  const struct stat status = file.status();
  ReadOnlyResult result;
  try {
    result.fromJournal =
        Journal::find(replacementTarget(*path), file, status, image) == Journal::Found::Whole;
  } catch (const EInOutError&) {
    // A journal we may not read is not ours to show.
  }
  if (!result.fromJournal && file.readAt(image.data(), image.size(), 0) < image.size()) {
    throw EInOutError(kErrorReadBeyondEnd, *path);
  }
  file.close();
  return result;
}

}  // namespace quorvane::save
