// SPDX-License-Identifier: MIT
#include "save/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "save/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::save {

namespace {

// The journal: a header, then the save's first kSaveImageSize bytes as they were. The
// checksum covers the header's other fields and the bytes, so that a journal cut short while
// it was being written (before the save was touched) is told from a whole one.
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '1'};
struct Header {
  char magic[8];
  std::uint64_t device;
  std::uint64_t inode;
  std::uint64_t size;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

std::uint64_t checksumOf(const Header& header, const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  auto add = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  };
  add(&header.device, sizeof header.device);
  add(&header.inode, sizeof header.inode);
  add(&header.size, sizeof header.size);
  add(bytes, size);
  return hash;
}

// A journal another user left is used only when that user could have written the save: its
// owner, root, or a member of a group or the others the save lets write. A journal from anyone
// else could put bytes of their choosing into the save.
bool writtenByWhoCouldWriteTheSave(const struct stat& journal, const struct stat& save) {
  return journal.st_uid == 0 || journal.st_uid == ::geteuid() || journal.st_uid == save.st_uid ||
         ((save.st_mode & S_IWGRP) && journal.st_gid == save.st_gid) || (save.st_mode & S_IWOTH);
}

}  // namespace

fs::path Journal::pathFor(const fs::path& save) {
  return save.parent_path() / ("." + save.filename().string() + ".quorvane-journal");
}

Journal::Journal(fs::path path, FileHandle file) : path_(std::move(path)), file_(std::move(file)) {}

Journal Journal::create(const fs::path& target, FileHandle& file, const struct stat& saveStatus,
                        const SaveImage& old) {
  const fs::path path = pathFor(target);
  Journal journal(path, FileHandle::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                                         FileStep::CreateJournal));
  journal.removal_ = std::make_unique<interrupt::PendingRemoval>(path);
  try {
    // Whoever may read the save may read its old image, and the next patch must be able to.
    if (!journal.file_.setOwner(saveStatus.st_uid, saveStatus.st_gid)) {
      journal.file_.setOwner(static_cast<uid_t>(-1), saveStatus.st_gid);
    }
    journal.file_.setMode(saveStatus.st_mode & 0666);
    std::vector<std::uint8_t> bytes(sizeof(Header) + old.size());
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    const FileIdentity id = identityOf(file.status());
    header.device = static_cast<std::uint64_t>(id.device);
    header.inode = static_cast<std::uint64_t>(id.inode);
    header.size = old.size();
    header.checksum = checksumOf(header, old.data(), old.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, old.data(), old.size());
    journal.file_.writeAt(bytes.data(), bytes.size(), 0);
    journal.file_.syncToDisk();
    syncFolderOf(path);
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
  return journal;
}

bool Journal::discard() noexcept {
  bool clean = true;
  try {
    removeFile(path_);
  } catch (const EInOutError&) {
    // A whole journal left behind would undo this write at the next patch.
    clean = false;
    try {
      file_.truncate(0);
      file_.syncToDisk();
    } catch (const EInOutError&) {
    }
  }
  if (removal_) removal_->disarm();
  try {
    syncFolderOf(path_);
  } catch (const EInOutError&) {
    clean = false;
  }
  file_.closeQuietly();
  return clean;
}

Journal::Found Journal::find(const fs::path& target, FileHandle& file,
                             const struct stat& saveStatus, SaveImage& old) {
  const fs::path path = pathFor(target);
  // Nearly always there is none: told without the cost of a failed open's exception.
  struct stat there {};
  if (::lstat(path.c_str(), &there) != 0 && errno == ENOENT) return Found::Nothing;
  FileHandle journal;
  try {
    journal = FileHandle::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorFileNotFound) return Found::Nothing;
    throw;
  }
  const struct stat st = journal.status();
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !writtenByWhoCouldWriteTheSave(st, saveStatus)) {
    return Found::NotOurs;
  }
  Header header{};
  if (journal.readAt(&header, sizeof header, 0) < sizeof header ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.size != old.size() ||
      journal.readAt(old.data(), old.size(), sizeof header) < old.size() ||
      header.checksum != checksumOf(header, old.data(), old.size())) {
    return Found::Stale;
  }
  const FileIdentity id = identityOf(file.status());
  if (header.device != static_cast<std::uint64_t>(id.device) ||
      header.inode != static_cast<std::uint64_t>(id.inode)) {
    return Found::Stale;
  }
  return Found::Whole;
}

}  // namespace quorvane::save
