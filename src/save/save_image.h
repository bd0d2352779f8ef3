#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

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
// Stores `value` as an unsigned 16-bit number, low byte first.
inline void setCash(SaveImage& image, int player, std::uint16_t value) {
  image[cashOffset(player)] = static_cast<std::uint8_t>(value & 0xFF);
  image[cashOffset(player) + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline constexpr int kSlotCount = 10;

// The save file of a slot chooser item: index 0..9 names saveN.gam (N = index + 1) in
// `gameDir`; -1 (no slot chosen) or any other index gives no path.
std::optional<std::filesystem::path> slotPath(int itemIndex, const std::filesystem::path& gameDir);

// Fills the whole image from the file. Opens it for reading and writing (a save we may not
// write fails here, before anything else happens) and holds an exclusive lock while it is
// open. No path fails with code 102; a file shorter than the image with 100.
void readSave(const std::optional<std::filesystem::path>& path, SaveImage& image);

// Fills the whole image from the file without asking for write access and without writing:
// for looking at a save. Holds a shared lock while the file is open, so that a save being
// patched fails with the sharing violation code instead of being read half-way.
void readSaveReadOnly(const std::optional<std::filesystem::path>& path, SaveImage& image);

// Replaces the save with the image so that the file is always either the old save or the new
// one: the image goes to a new file in the same folder, which is flushed, given the save's
// permissions and renamed over the save. Bytes of the old file past the image are kept after
// it. A folder that takes no new file while the save is writable gets the image in place.
void writeSave(const std::optional<std::filesystem::path>& path, const SaveImage& image);

}  // namespace quorvane::save
