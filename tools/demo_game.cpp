// Writes a demo game folder: ten synthetic saves with a few players each, and the tool's
// folder one level below them, so that a new user can see the tool at work at once.
//   quorvane-demo-game GAME_DIR

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "save/save_image.h"

namespace fs = std::filesystem;
using namespace quorvane::save;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorvane-demo-game GAME_DIR\n";
    return 2;
  }
  const fs::path game = argv[1];
  fs::create_directories(game / "tool");
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    auto image = std::make_unique<SaveImage>();
    const int players = 2 + slot % 4;
    (*image)[kPlayerCountOffset] = static_cast<std::uint8_t>(players);
    for (int p = 1; p <= players; ++p) {
      setCash(*image, p, static_cast<std::uint16_t>(1000 * p));
      // Nothing researched yet: every tech known (status 1), the first field of each area
      // under research.
      for (int t = 1; t <= kMaxTechId; ++t) (*image)[techStatusOffset(p, t)] = 1;
      for (int f = 1; f <= kMaxFieldId; ++f) (*image)[fieldStatusOffset(p, f)] = 1;
    }
    const fs::path file = game / ("save" + std::to_string(slot) + ".gam");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image->data()),
              static_cast<std::streamsize>(image->size()));
    if (!out) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
  }
  return 0;
}
