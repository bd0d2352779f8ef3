// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileio/exclusive_file.h"

namespace quorvane::save {

inline constexpr std::size_t kSaveImageSize = 208'000;

// The save file as the game writes it; byte i of the image is byte i of the file.
using SaveImage = std::array<std::uint8_t, kSaveImageSize>;

// Layout of the fields the tool touches. Player p's fields lie at the player-1 offsets plus
// (p - 1) * kPlayerRecordStride.
inline constexpr std::size_t kPlayerCountOffset = 109'068;
inline constexpr std::size_t kCashOffset = 109'120;
inline constexpr std::size_t kFieldStatusOffset = 109'265;  // + field id, 0..83
inline constexpr std::size_t kTechStatusOffset = 109'349;   // + tech id
inline constexpr std::size_t kPlayerRecordStride = 3'753;
inline constexpr int kMaxTechId = 203;
inline constexpr int kMaxFieldId = 83;
// The highest player whose fields lie wholly inside the image.
inline constexpr int kMaxPlayers = 27;

constexpr std::size_t playerBase(int player) {
  return static_cast<std::size_t>(player - 1) * kPlayerRecordStride;
}
constexpr std::size_t cashOffset(int player) {
  return kCashOffset + playerBase(player);
}
constexpr std::size_t fieldStatusOffset(int player, int fieldId) {
  return kFieldStatusOffset + playerBase(player) + static_cast<std::size_t>(fieldId);
}
constexpr std::size_t techStatusOffset(int player, int techId) {
  return kTechStatusOffset + playerBase(player) + static_cast<std::size_t>(techId);
}
static_assert(techStatusOffset(kMaxPlayers, kMaxTechId) < kSaveImageSize);
static_assert(cashOffset(kMaxPlayers + 1) >= kSaveImageSize);

inline int playerCount(const SaveImage& image) {
  return image[kPlayerCountOffset];
}
// The cash, an unsigned 16-bit number stored low byte first.
inline std::uint16_t cashOf(const SaveImage& image, int player) {
  return static_cast<std::uint16_t>(image[cashOffset(player)] |
                                    (image[cashOffset(player) + 1] << 8));
}
inline void setCash(SaveImage& image, int player, std::uint16_t value) {
  image[cashOffset(player)] = static_cast<std::uint8_t>(value & 0xFF);
  image[cashOffset(player) + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline constexpr int kSlotCount = 10;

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

}  // namespace quorvane::save
