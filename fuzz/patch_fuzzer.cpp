// SPDX-License-Identifier: MIT
// The patch command on arbitrary save bytes of any size, with arbitrary inputs: the first 11
// bytes are the eight levels, the two switches and the cash, the rest is the save. The command
// must fail cleanly, or leave an image that reads back as the levels it wrote and has no other
// byte changed.
// A rest of exactly one byte past a multiple of the record part stands for a whole image
// instead (so that the fuzzer works on small inputs): that byte is the player count, and the
// records' cash-to-last-tech bytes of players 1, 2, ... follow, over a fixed background.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fileio/io_error.h"
#include "fuzz_folder.h"
#include "save/patch.h"
#include "save/read_back.h"
#include "save/save_file.h"
#include "save/tech_tree.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return 0;
  save::PatchRequest request;
  if (data[8] & 1) {
    save::AreaLevels levels;
    for (int area = 0; area < save::kAreaCount; ++area)
      levels[area] = static_cast<int8_t>(data[area]) % 14;
    request.levels = levels;
  }
  if (data[8] & 2) request.cash = static_cast<std::uint16_t>(((data[9] << 8) | data[10]) % 64001);
  const bool changesPlayers = request.levels || request.cash;
  const std::uint8_t* save = data + 11;
  std::size_t saveSize = size - 11;
  constexpr std::size_t kRecordPart =
      save::techStatusOffset(1, save::kMaxTechId) + 1 - save::kCashOffset;
  // The background is made once: filling 208,000 bytes per input would be most of the run.
  static const std::vector<std::uint8_t> background = [] {
    std::vector<std::uint8_t> bytes(save::kSaveImageSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return bytes;
  }();
  static std::vector<std::uint8_t> expanded(save::kSaveImageSize);
  if (saveSize > 0 && saveSize % kRecordPart == 1 && saveSize / kRecordPart <= save::kMaxPlayers) {
    std::memcpy(expanded.data(), background.data(), expanded.size());
    expanded[save::kPlayerCountOffset] = save[0];
    for (std::size_t p = 0; p < saveSize / kRecordPart; ++p) {
      std::memcpy(expanded.data() + save::cashOffset(static_cast<int>(p) + 1),
                  save + 1 + p * kRecordPart, kRecordPart);
    }
    save = expanded.data();
    saveSize = expanded.size();
  }

  // A save shorter than the image goes through the whole command, file steps included: it
  // must fail with code 100 and stay as it was.
  if (saveSize < save::kSaveImageSize) {
    const std::filesystem::path& folder = fuzzFolder();
    writeFile(folder / "save1.gam", save, saveSize);
    static auto image = std::make_unique<save::SaveImage>();
    try {
      save::runPatch(request, *image, folder);
      std::abort();
    } catch (const fileio::EInOutError& e) {
      if (e.ErrorCode() != fileio::kErrorReadBeyondEnd) std::abort();
    }
    const std::vector<std::uint8_t> after = readFile(folder / "save1.gam");
    if (after.size() != saveSize ||
        (saveSize > 0 && std::memcmp(after.data(), save, saveSize) != 0)) {
      std::abort();
    }
    return 0;
  }

  // A whole image: the patch in memory, as the command does it between its read and write
  // (the file steps with their failures have tests of their own).
  static auto image = std::make_unique<save::SaveImage>();
  std::memcpy(image->data(), save, image->size());
  try {
    save::patchPlayers(*image, request);
  } catch (const save::EInvalidPlayerCount&) {
    if (!changesPlayers || save[save::kPlayerCountOffset] <= save::kMaxPlayers) std::abort();
    if (std::memcmp(image->data(), save, image->size()) != 0) std::abort();
    return 0;
  }
  const std::uint8_t* after = image->data();
  // Before the first player's fields and past the last touched byte, nothing moved.
  const int players = changesPlayers ? save[save::kPlayerCountOffset] : 0;
  const std::size_t end = players == 0 ? 0 : save::techStatusOffset(players, save::kMaxTechId) + 1;
  if (std::memcmp(after, save, save::kCashOffset) != 0 ||
      std::memcmp(after + std::max(end, save::kCashOffset), save + std::max(end, save::kCashOffset),
                  image->size() - std::max(end, save::kCashOffset)) != 0) {
    std::abort();
  }
  for (int player = 1; player <= players; ++player) {
    for (int area = 1; request.levels && area <= save::kAreaCount; ++area) {
      const int level = (*request.levels)[area - 1];
      const bool valid = level >= 0 && level < save::kFieldCounts[area - 1];
      if (valid && save::recordedLevel(*image, player, area) != level) std::abort();
    }
    for (int t = 0; t <= save::kMaxTechId; ++t) {
      // A tech status of 0 stays 0; without levels every status stays as it was.
      const std::size_t at = save::techStatusOffset(player, t);
      if ((save[at] == 0 || !request.levels) && after[at] != save[at]) std::abort();
    }
    const int cash = after[save::cashOffset(player)] | after[save::cashOffset(player) + 1] << 8;
    const int cashBefore = save[save::cashOffset(player)] | save[save::cashOffset(player) + 1] << 8;
    if (cash != (request.cash ? *request.cash : cashBefore)) std::abort();
  }
  return 0;
}
