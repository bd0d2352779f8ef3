// SPDX-License-Identifier: MIT
#include "fileio/journal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "fileio/file_times.h"
#include "fileio/io_error.h"
#include "fileio/replace.h"
#include "fileio/trust.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// The journal: a header, the times of the patch's writes, then the file's first bytes as they
// were, then as they are meant to become. The header's checksum covers its other fields and
// both images, so that a journal cut short while it was being written (before the file was
// touched) is told from a whole one; the times have a checksum of their own, so that a rollback
// can extend them without reading the images again. A journal of an older build has no times
// (magic ...02) and is proved by the bytes alone, as that build proved it.
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '3'};
constexpr char kUntimedMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '2'};
struct Header {
  char magic[8];
  std::uint64_t device;  // written for an older reader; not a proof of anything
  std::uint64_t index;
  std::uint64_t size;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

// Modification times in nanoseconds since 1970 UTC. A write stamps the file with the time it
// runs at, so that the patch's own writes, cut short or not, leave a time in [writesFrom,
// writesUntil], or `stamp` where the patch set it after a write, or `before` where the write's
// time never reached the disk. A later write by anyone else leaves a later time.
struct Times {
  std::int64_t before;
  std::int64_t writesFrom;
  std::int64_t writesUntil;
  std::int64_t stamp;
  std::uint64_t checksum;
};
static_assert(sizeof(Times) == 40);

// How long the patch's writes may take after the journal's times are taken: its journal's
// flush, a look at the save and the write itself; a patch that stalls longer and is then cut
// short leaves a time past the span, and its save is left as it is.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kWritesSpan = 10 * kSecond;

// Whole even seconds, which FAT, the coarsest of the file systems, keeps exactly.
std::int64_t evenSecondsDown(std::int64_t t) {
  const std::int64_t unit = 2 * kSecond;
  return t >= 0 ? t / unit * unit : -((-t + unit - 1) / unit * unit);
}

std::uint64_t fnv(std::uint64_t hash, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  return hash;
}
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits

std::uint64_t checksumOf(const Header& header, const std::uint8_t* images, std::size_t size) {
  std::uint64_t hash = kFnvStart;
  hash = fnv(hash, &header.device, sizeof header.device);
  hash = fnv(hash, &header.index, sizeof header.index);
  hash = fnv(hash, &header.size, sizeof header.size);
  return fnv(hash, images, size);
}

std::uint64_t checksumOf(const Times& times, const Header& header) {
  std::uint64_t hash = fnv(kFnvStart, &times, offsetof(Times, checksum));
  return fnv(hash, &header.checksum, sizeof header.checksum);
}

// The span for writes that start now; the file's time as it is now is `before`.
Times timesFrom(std::int64_t now, std::int64_t before, const Header& header) {
  Times times{};
  times.before = before;
  // The kernel stamps writes from a clock that may lag this one by a tick, and a file system
  // keeps its times to its own grain: a second back and down to even seconds covers both.
  times.writesFrom = evenSecondsDown(now - kSecond);
  times.writesUntil = times.writesFrom + kWritesSpan;
  // Not before the file's own time, so that a patched save never looks older than it was.
  times.stamp = std::max(evenSecondsDown(now), evenSecondsDown(before) + 2 * kSecond);
  times.checksum = checksumOf(times, header);
  return times;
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
    std::vector<std::uint8_t> bytes(sizeof(Header) + sizeof(Times) + 2 * old.size());
    std::uint8_t* images = bytes.data() + sizeof(Header) + sizeof(Times);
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
    const Times times = timesFrom(currentTime(), modifiedTimeOf(file), header);
    std::memcpy(bytes.data() + sizeof header, &times, sizeof times);
    journal.modifiedBefore_ = times.before;
    journal.stamp_ = times.stamp;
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

void Journal::stampNew(File& file) noexcept {
  setModifiedTime(file, stamp_);
}

void Journal::stampOld(File& file) noexcept {
  setModifiedTime(file, modifiedBefore_);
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
  if (journal.readAt(&header, sizeof header, 0) < sizeof header || header.size != size) {
    return found;
  }
  found.timed = std::memcmp(header.magic, kMagic, sizeof kMagic) == 0;
  if (!found.timed && std::memcmp(header.magic, kUntimedMagic, sizeof kUntimedMagic) != 0) {
    return found;
  }
  Times times{};
  if (found.timed && (journal.readAt(&times, sizeof times, sizeof header) < sizeof times ||
                      times.checksum != checksumOf(times, header))) {
    return found;
  }
  const std::uint64_t imagesAt = sizeof header + (found.timed ? sizeof times : 0);
  std::vector<std::uint8_t> images(2 * size);
  if (journal.readAt(images.data(), images.size(), imagesAt) < images.size() ||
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
  // A mix, but stamped by a write that came after the journal's own: the game saving in place
  // what each byte of happens to equal one image or the other.
  if (found.timed) {
    const std::int64_t modified = modifiedTimeOf(file);
    const bool ours = modified == times.before || modified == times.stamp ||
                      (modified >= times.writesFrom && modified <= times.writesUntil);
    if (!ours) return found;
    found.modifiedBefore = times.before;
  }
  found.state = State::CutShort;
  images.resize(size);  // the old bytes, which come first
  found.old = std::move(images);
  return found;
}

void Journal::rollBack(const Found& found, File& file) {
  if (found.timed) {
    // The rollback's own writes get a span of their own times; where the journal cannot be
    // written (another user's in a folder we may not write) the rollback goes on regardless,
    // a torn save being worse than the window a crash in its middle would leave.
    try {
      File journal = File::openExisting(found.path, Access::ReadWrite);
      Header header{};
      Times times{};
      if (journal.readAt(&header, sizeof header, 0) == sizeof header &&
          journal.readAt(&times, sizeof times, sizeof header) == sizeof times) {
        const Times now = timesFrom(currentTime(), times.before, header);
        times.writesUntil = std::max(times.writesUntil, now.writesUntil);
        times.checksum = checksumOf(times, header);
        journal.writeAt(&times, sizeof times, sizeof header);
        journal.syncToDisk();
      }
      journal.close();
    } catch (const EInOutError&) {
    }
  }
  file.writeAt(found.old.data(), found.old.size(), 0);
  // The save as it was, down to its time, where the system lets us set it.
  if (found.timed) setModifiedTime(file, found.modifiedBefore);
  file.syncToDisk();
}

}  // namespace quorvane::fileio
