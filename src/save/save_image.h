// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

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
// What a status byte records of a field or tech: done, being researched, not yet begun.
inline constexpr std::uint8_t kDone = 3;
inline constexpr std::uint8_t kResearching = 2;
inline constexpr std::uint8_t kNotYet = 1;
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
// The cash a patch may give a player, and the steps the cash field moves in.
inline constexpr int kMinCash = 0;
inline constexpr int kMaxCash = 64000;
inline constexpr int kCashStep = 100;

inline void setCash(SaveImage& image, int player, std::uint16_t value) {
  image[cashOffset(player)] = static_cast<std::uint8_t>(value & 0xFF);
  image[cashOffset(player) + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline constexpr int kSlotCount = 10;

// The file name of the save of slot 1..10: "save3.gam".
inline std::string saveFileName(int slot) {
  return "save" + std::to_string(slot) + ".gam";
}

// Fails with code 100 where a read gave `count` bytes, fewer than a whole image, naming `path`
// where there is one.
void requireWholeImage(std::size_t count, const std::filesystem::path& path = {});

// Fills the image from a save's bytes held in memory: the first kSaveImageSize of them; fewer
// fail with code 100, as the read of a short save does.
void fillImage(SaveImage& image, std::span<const std::uint8_t> bytes);

}  // namespace quorvane::save
