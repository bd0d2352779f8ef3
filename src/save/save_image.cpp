#include "save/save_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "save/io_error.h"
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
      return FileHandle::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, FileStep::CreateTemp);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != 80 || attempt >= 16) throw;  // 80: the name exists, draw another
    }
  }
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Removes what a write of this save that was killed half-way left behind. Called with the
// save's lock held: every writer of the save holds it from before it makes its new file until
// that file has become the save, so any such file found now belongs to no running write.
void removeLeftoverTemporaries(const fs::path& target) {
  const std::string prefix = temporaryPrefixFor(target);
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      ::unlink(it->path().c_str());
    }
  }
}

bool isFolderRefusal(int code) {
  return code == kErrorAccessDenied;
}

// Copies the bytes of `from` past the image to the same place in `to`.
void copyTail(FileHandle& from, FileHandle& to, off_t fileSize) {
  std::vector<unsigned char> buffer(1 << 16);
  off_t offset = static_cast<off_t>(kSaveImageSize);
  while (offset < fileSize) {
    const std::size_t n = from.readAt(buffer.data(), buffer.size(), offset);
    if (n == 0) break;  // the file shrank meanwhile; what is there is copied
    to.writeAt(buffer.data(), n, offset);
    offset += static_cast<off_t>(n);
  }
}

void renameOver(const fs::path& from, const fs::path& to) {
  const int fake = fault::injected(FileStep::Rename);
  if (fake > 0) throwOsError(fake, to);
  if (::rename(from.c_str(), to.c_str()) < 0) throwOsError(errno, to);
}

// Makes the rename durable: without it a crash can bring back the old name's entry.
void syncFolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  FileHandle dir = FileHandle::open(folder, O_RDONLY | O_DIRECTORY, FileStep::OpenFolder);
  dir.syncToDisk(FileStep::SyncFolder);
  dir.close();
}

// Opens the save for writing and takes its lock; a save that does not exist gives a closed
// handle. A write that ends between our open and our lock has renamed a new file over the save,
// so the lock we hold is that of the old file and guards nothing: the current file is opened
// and locked again, and a save replaced that often counts as in use by another program.
FileHandle openAndLockCurrentSave(const fs::path& target, struct stat& saveStatus) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileHandle save = FileHandle::openIfExists(target, O_RDWR);
    if (!save.isOpen()) return save;
    save.lockExclusiveNoWait();
    saveStatus = save.status();
    struct stat current {};
    if (::stat(target.c_str(), &current) == 0 && current.st_dev == saveStatus.st_dev &&
        current.st_ino == saveStatus.st_ino) {
      return save;
    }
  }
  throw EInOutError(kErrorSharingViolation);
}

void writeInPlace(FileHandle& save, const SaveImage& image) {
  save.writeAt(image.data(), image.size(), 0);
  save.syncToDisk();
  save.close();
}

}  // namespace

std::optional<fs::path> slotPath(int itemIndex, const fs::path& gameDir) {
  if (itemIndex < 0 || itemIndex >= kSlotCount) return std::nullopt;
  return gameDir / ("save" + std::to_string(itemIndex + 1) + ".gam");
}

namespace {
// Opens the save with `flags`, holds `lock` while it is open and fills the image.
template <typename Lock>
void readImage(const std::optional<fs::path>& path, SaveImage& image, int flags, Lock lock) {
  if (!path) throw EInOutError(kErrorNoFileName);
  FileHandle file = FileHandle::open(*path, flags);
  lock(file);
  if (file.readAt(image.data(), image.size(), 0) < image.size()) {
    throw EInOutError(kErrorReadBeyondEnd);
  }
  file.close();
}
}  // namespace

void readSave(const std::optional<fs::path>& path, SaveImage& image) {
  readImage(path, image, O_RDWR, [](FileHandle& file) { file.lockExclusiveNoWait(); });
}

void readSaveReadOnly(const std::optional<fs::path>& path, SaveImage& image) {
  readImage(path, image, O_RDONLY, [](FileHandle& file) { file.lockSharedNoWait(); });
}

void writeSave(const std::optional<fs::path>& path, const SaveImage& image) {
  if (!path) throw EInOutError(kErrorNoFileName);
  const fs::path target = replacementTarget(*path);

  // Opening the save for writing proves we may replace it and lets us hold its lock until the
  // new image has taken its place. A save that has vanished since the read is created anew.
  struct stat saveStatus {};
  FileHandle save = openAndLockCurrentSave(target, saveStatus);
  if (save.isOpen()) removeLeftoverTemporaries(target);

  FileHandle temp;
  try {
    temp = createTemporaryBeside(target);
  } catch (const EInOutError& e) {
    if (!save.isOpen() || !isFolderRefusal(e.ErrorCode())) throw;
    writeInPlace(save, image);
    return;
  }

  const fs::path tempPath = temp.path();
  try {
    temp.writeAt(image.data(), image.size(), 0);
    if (save.isOpen()) {
      copyTail(save, temp, saveStatus.st_size);
      if ((saveStatus.st_uid != ::geteuid() || saveStatus.st_gid != ::getegid()) &&
          ::fchown(temp.fd(), saveStatus.st_uid, saveStatus.st_gid) != 0) {
        // Only a privileged user can give a file away; the save then changes owner, as any
        // program that rewrites a file of another user does.
      }
      temp.setMode(saveStatus.st_mode & 07777);
    } else {
      temp.setMode(0666 & ~currentUmask());
    }
    temp.syncToDisk();
    temp.close();
    renameOver(tempPath, target);
  } catch (...) {
    ::unlink(tempPath.c_str());
    throw;
  }
  syncFolderOf(target);
  if (save.isOpen()) save.close();
}

}  // namespace quorvane::save
