// SPDX-License-Identifier: MIT
#include "fileio/posix/folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "fileio/io_error.h"
#include "fileio/posix/checked.h"

namespace fs = std::filesystem;

namespace quorvane::fileio::posix {

namespace {

constexpr int kMostLinks = 40;  // as the system allows on one path

// True for a link that someone else may have planted: in a folder that others than its owner
// may write to (everyone, or its group, as in a game folder shared with a group, set-group-ID or
// not), only root, the folder's owner and the user running the tool are trusted with links.
bool isPlantedLink(const struct stat& link, const struct stat& folder) {
  return (folder.st_mode & (S_IWOTH | S_IWGRP)) && link.st_uid != 0 &&
         link.st_uid != folder.st_uid && link.st_uid != ::geteuid();
}

std::shared_ptr<Folder> openFolder(int at, const char* name, fs::path where, const fs::path& path) {
  const int fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throwOsError(errno, path);
  return std::make_shared<Folder>(fd, std::move(where));
}

// The link's target, read from the descriptor of the very link that was judged.
std::string targetOf(int link, const fs::path& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
    if (n < 0) throwOsError(errno, path);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The place of `name` in `folder`, the folder spelled as the path gave it where no link was met.
Place finish(std::shared_ptr<Folder> folder, std::string name, bool metLink, const fs::path& path) {
  if (!metLink) folder->path = path.parent_path();
  return {std::move(folder), std::move(name)};
}

void pushParts(std::vector<std::string>& ahead, const fs::path& path) {
  std::vector<std::string> parts;
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  ahead.insert(ahead.end(), parts.rbegin(), parts.rend());
}

}  // namespace

Place walk(const fs::path& path, LastName last) {
  // What is still to be walked, last component first.
  std::vector<std::string> ahead;
  pushParts(ahead, path);
  // `reached` spells the folder held, without links, for messages; while no link is met it
  // is the path's own folder as given.
  fs::path reached = path.root_path();
  std::shared_ptr<Folder> folder =
      openFolder(AT_FDCWD, path.is_absolute() ? "/" : ".", reached, path);
  int links = 0;
  bool metLink = false;
  while (!ahead.empty()) {
    std::string part = std::move(ahead.back());
    ahead.pop_back();
    const bool isLast = ahead.empty();
    if (part == ".") continue;
    if (part == "..") {
      if (reached.empty() || reached.filename() == "..") {
        reached /= "..";
      } else if (reached.has_relative_path()) {
        reached = reached.parent_path();
      }
      folder = openFolder(folder->fd, "..", reached, path);
      continue;
    }
    if (isLast && last == LastName::Keep) {
      return finish(std::move(folder), std::move(part), metLink, path);
    }
    // Opened as it is, a link included, so that the entry judged is the entry read.
    const int fd = ::openat(folder->fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A missing last name: the caller's own open or creation tells of it.
      if (isLast && errno == ENOENT)
        return finish(std::move(folder), std::move(part), metLink, path);
      throwOsError(errno, path);
    }
    struct stat there {};
    struct stat holder {};
    if (::fstat(fd, &there) != 0 || ::fstat(folder->fd, &holder) != 0) {
      const int err = errno;
      ::close(fd);
      throwOsError(err, path);
    }
    if (S_ISLNK(there.st_mode)) {
      std::string target;
      const bool planted = isPlantedLink(there, holder);
      if (!planted && ++links <= kMostLinks) {
        try {
          target = targetOf(fd, path);
        } catch (...) {
          ::close(fd);
          throw;
        }
      }
      ::close(fd);
      if (planted) throw EInOutError(kErrorAccessDenied, path);
      if (links > kMostLinks) throwOsError(ELOOP, path);
      metLink = true;
      pushParts(ahead, target);
      if (fs::path(target).is_absolute()) {
        reached = "/";
        folder = openFolder(AT_FDCWD, "/", reached, path);
      }
      continue;
    }
    if (isLast) {
      ::close(fd);
      return finish(std::move(folder), std::move(part), metLink, path);
    }
    if (!S_ISDIR(there.st_mode)) {
      ::close(fd);
      throwOsError(ENOTDIR, path);
    }
    reached /= part;
    folder = std::make_shared<Folder>(fd, reached);
  }
  // The path, or a link's target, names a folder rather than a file in one.
  throw EInOutError(kErrorAccessDenied, path);
}

Place placeOf(const File& file) {
  return {file.folder(), file.nameInFolder()};
}

File FileMaker::make(int fd, fs::path shown, Place place) {
  File file(fd, std::move(shown));
  file.folder_ = std::move(place.folder);
  file.name_ = std::move(place.name);
  return file;
}

File createAt(const Place& place, const fs::path& shown, FileStep step) {
  const int fd = checked(step, shown, [&] {
    return ::openat(place.folder->fd, place.name.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
  return FileMaker::make(fd, shown, place);
}

int openForReading(const Folder& folder) {
  return ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

void syncFolder(const Folder& folder) {
  const fs::path shown = folder.path.empty() ? fs::path(".") : folder.path;
  const int fd = checked(FileStep::OpenFolder, shown, [&] { return openForReading(folder); });
  File dir = FileMaker::make(fd, shown, {});
  dir.syncToDisk(FileStep::SyncFolder);
  dir.close();
}

}  // namespace quorvane::fileio::posix
