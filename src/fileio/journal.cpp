// SPDX-License-Identifier: MIT
#include "fileio/journal.h"

#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "fileio/backend.h"
#include "fileio/exclusive_file.h"
#include "fileio/io_error.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// The journal: a header, then the file's first bytes as they were. The checksum covers the
// header's other fields and the bytes, so that a journal cut short while it was being written
// (before the file was touched) is told from a whole one.
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '1'};
struct Header {
  char magic[8];
  std::uint64_t device;
  std::uint64_t index;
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
  add(&header.index, sizeof header.index);
  add(&header.size, sizeof header.size);
  add(bytes, size);
  return hash;
}

}  // namespace

fs::path journalPathFor(const fs::path& target) {
  // Joined in the platform's own form, so that a name of any characters stays whole.
  fs::path name(".");
  name += target.filename();
  name += ".quorvane-journal";
  return target.parent_path() / name;
}

Journal::Journal(fs::path path, File file) : path_(std::move(path)), file_(std::move(file)) {}

Journal Journal::create(const fs::path& target, File& file, std::span<const std::uint8_t> old) {
  const fs::path path = journalPathFor(target);
  Journal journal(path, File::createNew(path, FileStep::CreateJournal));
  journal.removal_ = std::make_unique<interrupt::PendingRemoval>(path);
  try {
    backend::shareLikeSave(journal.file_, file);
    std::vector<std::uint8_t> bytes(sizeof(Header) + old.size());
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    const FileIdentity id = file.identity();
    header.device = id.device;
    header.index = id.index;
    header.size = old.size();
    header.checksum = checksumOf(header, old.data(), old.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, old.data(), old.size());
    journal.file_.writeAt(bytes.data(), bytes.size(), 0);
    journal.file_.syncToDisk();
    syncFolderOf(path);
  } catch (...) {
    journal.file_.closeQuietly();
    removeQuietly(path);
    throw;
  }
  return journal;
}

bool Journal::discard() {
  // Windows removes no file that is open.
  File file = std::move(file_);
  try {
    file.close();
  } catch (const EInOutError&) {
  }
  bool clean = true;
  try {
    removeFile(path_);
  } catch (const EInOutError& removal) {
    // A whole journal left behind would undo this replacement at the next open.
    clean = false;
    try {
      File again = File::openExisting(path_, Access::ReadWrite);
      again.truncate(0);
      again.syncToDisk();
    } catch (const EInOutError&) {
      throw EInOutError(removal.ErrorCode(), path_);
    }
  }
  if (removal_) removal_->disarm();
  try {
    syncFolderOf(path_);
  } catch (const EInOutError&) {
    clean = false;
  }
  return clean;
}

// Where the file holds its old bytes again, the journal holds nothing that could harm it.
void Journal::discardQuietly() noexcept {
  try {
    discard();
  } catch (const EInOutError&) {
  }
}

Journal::Found Journal::find(const fs::path& target, File& file, std::span<std::uint8_t> old) {
  const fs::path path = journalPathFor(target);
  // Nearly always there is none: told without the cost of a failed open's exception.
  std::error_code ec;
  const fs::file_status there = fs::symlink_status(path, ec);
  if (there.type() == fs::file_type::not_found) return Found::Nothing;
  if (!ec && there.type() != fs::file_type::regular) return Found::NotOurs;
  File journal;
  try {
    journal = File::openExisting(path, Access::Read);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == kErrorFileNotFound) return Found::Nothing;
    throw;
  }
  if (journal.linkCount() != 1 || !backend::mayTrustJournal(journal, file)) return Found::NotOurs;
  Header header{};
  if (journal.readAt(&header, sizeof header, 0) < sizeof header ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.size != old.size() ||
      journal.readAt(old.data(), old.size(), sizeof header) < old.size() ||
      header.checksum != checksumOf(header, old.data(), old.size())) {
    return Found::Stale;
  }
  const FileIdentity id = file.identity();
  if (header.device != id.device || header.index != id.index) return Found::Stale;
  return Found::Whole;
}

}  // namespace quorvane::fileio
