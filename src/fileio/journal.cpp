// SPDX-License-Identifier: MIT
#include "fileio/journal.h"

#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "fileio/backend.h"
#include "fileio/io_error.h"
#include "fileio/trust.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// The journal: a header, then the file's first bytes as they were, then as they are meant to
// become. The checksum covers the header's other fields and both images, so that a journal cut
// short while it was being written (before the file was touched) is told from a whole one.
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '2'};
struct Header {
  char magic[8];
  std::uint64_t device;  // written for an older reader; not a proof of anything
  std::uint64_t index;
  std::uint64_t size;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

std::uint64_t checksumOf(const Header& header, const std::uint8_t* images, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  auto add = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  };
  add(&header.device, sizeof header.device);
  add(&header.index, sizeof header.index);
  add(&header.size, sizeof header.size);
  add(images, size);
  return hash;
}

// What stands at a name, for a message that tells the user what to remove.
const char* kindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::symlink:
      return "symbolic link";
    case fs::file_type::directory:
      return "folder";
    case fs::file_type::fifo:
      return "FIFO";
    case fs::file_type::socket:
      return "socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "device";
    default:
      return "file of an unknown kind";
  }
}

Journal::Discarded emptyOrLeave(const fs::path& path) noexcept {
  try {
    File again = File::openExisting(path, Access::ReadWrite);
    again.truncate(0);
    again.syncToDisk();
    again.close();
    return Journal::Discarded::Emptied;
  } catch (const EInOutError&) {
    return Journal::Discarded::Left;
  }
}

}  // namespace

fs::path journalPathFor(const fs::path& target) {
  // Joined in the platform's own form, so that a name of any characters stays whole.
  fs::path name(".");
  name += target.filename();
  name += ".quorvane-journal";
  return target.parent_path() / name;
}

Journal Journal::create(const fs::path& target, File& file, std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> replacement) {
  const fs::path path = journalPathFor(target);
  auto removal = std::make_unique<interrupt::PendingRemoval>();
  Journal journal(path, removal->create(path, FileStep::CreateJournal));
  journal.removal_ = std::move(removal);
  try {
    backend::shareLikeSave(journal.file_, file);
    std::vector<std::uint8_t> bytes(sizeof(Header) + 2 * old.size());
    std::uint8_t* images = bytes.data() + sizeof(Header);
    std::memcpy(images, old.data(), old.size());
    std::memcpy(images + old.size(), replacement.data(), old.size());
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    const FileIdentity id = file.identity();
    header.device = id.device;
    header.index = id.index;
    header.size = old.size();
    header.checksum = checksumOf(header, images, 2 * old.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    journal.file_.writeAt(bytes.data(), bytes.size(), 0);
    journal.file_.syncToDisk();
    syncFolderOf(path);
  } catch (...) {
    journal.file_.closeQuietly();
    removeQuietly(path);
    journal.removal_->disarm();
    throw;
  }
  return journal;
}

Journal::Discarded Journal::discard(bool* folderFlushed) noexcept {
  // Windows removes no file that is open.
  try {
    file_.close();
  } catch (const EInOutError&) {
  }
  const Discarded how = discardFound(path_, folderFlushed);
  if (removal_) removal_->disarm();
  return how;
}

Journal::Discarded Journal::discardFound(const fs::path& path, bool* folderFlushed) noexcept {
  try {
    removeFile(path);
  } catch (const EInOutError&) {
    return emptyOrLeave(path);
  }
  try {
    syncFolderOf(path);
  } catch (const EInOutError&) {
    // Where the removal is lost in a crash, the journal comes back holding nothing to undo.
    if (folderFlushed) *folderFlushed = false;
  }
  return Discarded::Removed;
}

Journal::Found Journal::find(const fs::path& target, File& file, std::size_t size) {
  Found found;
  found.path = journalPathFor(target);
  // Nearly always there is none: told without the cost of a failed open's exception.
  std::error_code ec;
  const fs::file_status there = fs::symlink_status(found.path, ec);
  if (there.type() == fs::file_type::not_found) return found;
  auto foreign = [&](std::string what) {
    found.state = State::Foreign;
    found.what = std::move(what);
    return found;
  };
  if (!ec && there.type() != fs::file_type::regular) return foreign(kindOf(there.type()));
  File journal;
  try {
    journal = File::openExisting(found.path, Access::Read);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorFileNotFound) return found;
    if (e.ErrorCode() == kErrorAccessDenied) return foreign("file this user may not read");
    throw;
  }
  if (const std::string why = whyNotTrusted(journal, &file); !why.empty()) return foreign(why);

  found.state = State::Unused;  // until it proves to be whole
  Header header{};
  if (journal.readAt(&header, sizeof header, 0) < sizeof header ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.size != size) {
    return found;
  }
  std::vector<std::uint8_t> images(2 * size);
  if (journal.readAt(images.data(), images.size(), sizeof header) < images.size() ||
      header.checksum != checksumOf(header, images.data(), images.size())) {
    return found;
  }
  // Proved by what the file holds, not by where it is: the device number changes whenever the
  // disk is mounted again (a reboot, a USB disk plugged in again), and so does the index on a
  // FUSE file system. Where the index stays, a file of another index is another file.
  found.state = State::Stale;
  if (file.keepsIndexAcrossMounts() && header.index != file.identity().index) return found;

  // The file as it is now, byte for byte against what this tool left in it.
  std::vector<std::uint8_t> now(size);
  if (file.readAt(now.data(), size, 0) < size) return found;
  const std::uint8_t* before = images.data();
  const std::uint8_t* after = images.data() + size;
  bool allOld = true, allNew = true;
  for (std::size_t i = 0; i < size; ++i) {
    const bool isOld = now[i] == before[i];
    const bool isNew = now[i] == after[i];
    if (!isOld && !isNew) return found;
    allOld = allOld && isOld;
    allNew = allNew && isNew;
  }
  if (allOld || allNew) {
    found.state = State::Unused;
    return found;
  }
  found.state = State::CutShort;
  images.resize(size);  // the old bytes, which come first
  found.old = std::move(images);
  return found;
}

}  // namespace quorvane::fileio
