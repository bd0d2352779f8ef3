// SPDX-License-Identifier: MIT
#pragma once

// A path walked by descriptors: each folder opened from the one before, each symbolic link met
// judged in the folder that holds it and read from the descriptor that judged it, so that no
// name is looked up twice and another user's swap of a name between two looks wins nothing.
// Internal to fileio/posix.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fileio/fault.h"
#include "fileio/file.h"

namespace quorvane::fileio {

struct Folder {
  Folder(int descriptor, std::filesystem::path where) : fd(descriptor), path(std::move(where)) {}
  ~Folder() { ::close(fd); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd;                      // opened with O_PATH: good for *at calls and fstat
  std::filesystem::path path;  // the path as given, or with its links resolved; for messages
};

namespace posix {

// A name in a folder held open.
struct Place {
  std::shared_ptr<Folder> folder;
  std::string name;
  std::filesystem::path path() const { return folder->path / name; }
};

// What the walk does with a link at the path's last name: follows it (to open the file it
// names) or stops there (to replace or remove the name itself).
enum class LastName { Follow, Keep };

// Walks `path` to the folder that holds its last name. A link that another user may have
// planted in a folder others may write to refuses the walk with code 5; a folder that is
// missing fails as its open does. The last name need not exist.
Place walk(const std::filesystem::path& path, LastName last);

// The place the file was opened or made in.
Place placeOf(const File& file);

// Creates a file that must not exist yet at `place` (80 when it does), readable and writable by
// its owner only; a link there is never followed. `shown` names it in messages.
File createAt(const Place& place, const std::filesystem::path& shown, FileStep step);

// Flushes the folder's entries to disk (the steps OpenFolder and SyncFolder).
void syncFolder(const Folder& folder);

// Opens the folder itself for reading (for listing it or asking its flags); -1 with errno set
// where it cannot be.
int openForReading(const Folder& folder);

struct FileMaker {
  static File make(int fd, std::filesystem::path shown, Place place);
};

}  // namespace posix
}  // namespace quorvane::fileio
