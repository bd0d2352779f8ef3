// SPDX-License-Identifier: MIT
// The core as the page sees it: bytes in, bytes and plain values out. Every rule the page
// shows (the menus' names, the presets, the patch, the read-back, the cash field) is the
// core's; this file only turns the page's values into the core's types and back.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/name_list_loader.h"
#include "catalogue/presets.h"
#include "fileio/io_error.h"
#include "save/patch.h"
#include "save/read_back.h"
#include "save/save_image.h"
#include "text/cp1252.h"
#include "text/failure_text.h"
#include "text/integer_field.h"
#include "web/builtin_names.h"

using emscripten::val;

namespace quorvane::web {

namespace {

// The cash field of the window's design.
constexpr text::IntegerRange kCashRange{save::kMinCash, save::kMaxCash, save::kCashStep};

// The bytes of a Uint8Array, copied in one call rather than element by element.
std::string bytesOf(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<std::uint8_t*>(bytes.data())))
      .call<void>("set", array);
  return bytes;
}

val arrayOf(const std::vector<int>& values) {
  val array = val::array();
  for (const int v : values) array.call<void>("push", v);
  return array;
}

save::AreaLevels levelsOf(const val& array) {
  save::AreaLevels levels;
  levels.fill(-1);
  const unsigned n = array["length"].as<unsigned>();
  for (unsigned i = 0; i < n && i < levels.size(); ++i) levels[i] = array[i].as<int>();
  return levels;
}

// A failure as the window's failure box words it: the message and a period.
std::string failureText(const std::exception& e) {
  return text::failureText(e.what());
}
val failure(const std::exception& e) {
  val result = val::object();
  result.set("error", failureText(e));
  return result;
}

// The failure of a file step the page takes itself (a slot's save missing from the folder).
std::string ioFailure(int code) {
  return failureText(fileio::EInOutError(code));
}

// The menus as the loader fills them: the names of each area, each name a string of its own.
// A name may hold any byte but the list's line end (a lone line feed, say), so none is used to
// join them.
class MenuTarget final : public catalogue::LoaderTarget {
 public:
  void appendTechLine(const std::string&) override {}
  void appendAreaItem(int area, const std::string& name) override {
    names[area - 1].call<void>("push", text::utf8FromCp1252(name));  // the page takes UTF-8
  }
  void selectAreaItem(int area, int index) override { selected[area - 1] = index; }
  void selectSaveSlot(int) override {}
  // One array per area (copies of one val would all be the same array).
  std::vector<val> names = [] {
    std::vector<val> areas;
    for (int i = 0; i < save::kAreaCount; ++i) areas.push_back(val::array());
    return areas;
  }();
  std::vector<int> selected = std::vector<int>(save::kAreaCount, -1);
};

catalogue::Catalogue& theCatalogue() {
  static catalogue::Catalogue catalogue;
  return catalogue;
}

// The two name lists' bytes (Uint8Array each; undefined for the lists built in): {names: the
// eight areas' names, an array of strings each, levels: the initial selection} or {error}.
val loadNames(const val& techBytes, const val& fieldBytes) {
  try {
    MenuTarget target;
    catalogue::loadNameLists(
        theCatalogue(), target, catalogue::kAverageRow,
        techBytes.isUndefined() ? std::string(kBuiltinTechList) : bytesOf(techBytes),
        fieldBytes.isUndefined() ? std::string(kBuiltinFieldList) : bytesOf(fieldBytes));
    val result = val::object();
    val names = val::array();
    for (const val& area : target.names) names.call<void>("push", area);
    result.set("names", names);
    result.set("levels", arrayOf(target.selected));
    return result;
  } catch (const std::exception& e) {
    return failure(e);
  }
}

// The presets in the window's order: [{caption, levels}], "Custom" last, without levels.
val presets() {
  val list = val::array();
  for (const catalogue::TechLevelPreset& preset : catalogue::kPresets) {
    val entry = val::object();
    entry.set("caption", std::string(preset.caption));
    entry.set("levels", arrayOf({preset.levels.begin(), preset.levels.end()}));
    list.call<void>("push", entry);
  }
  val custom = val::object();
  custom.set("caption", std::string(catalogue::kCustomCaption));
  list.call<void>("push", custom);
  return list;
}

// The caption of the preset eight levels match, or "Custom".
std::string presetOf(const val& levels) {
  const std::optional<catalogue::TechLevelPreset> preset =
      catalogue::matchingPreset(levelsOf(levels));
  return std::string(catalogue::presetCaption(preset));
}

// The save's image every call works on, filled from the page's bytes, and the buffer those bytes
// are copied into: both kept from call to call, so that a patch allocates nothing of a save's
// size and leaves the browser's heap as it found it.
save::SaveImage& imageOf(const val& saveBytes) {
  static std::string bytes;
  static save::SaveImage image;
  bytes.resize(saveBytes["length"].as<std::size_t>());
  val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<std::uint8_t*>(bytes.data())))
      .call<void>("set", saveBytes);
  save::fillImage(image, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return image;
}

// A save's bytes: {count, players: [{player, cash, levels (null where unknown), preset}]} as
// `show` reads them back, or {error}.
val readBack(const val& saveBytes) {
  try {
    const save::SaveImage& image = imageOf(saveBytes);
    val players = val::array();
    for (const int player : save::chosenPlayers(image, {})) {
      const save::PlayerState state = save::playerState(image, player);
      val entry = val::object();
      val shown = val::array();
      for (const auto& level : state.levels) {
        shown.call<void>("push", level ? val(*level) : val::null());
      }
      entry.set("player", player);
      entry.set("cash", state.cash);
      entry.set("levels", shown);
      entry.set("preset",
                std::string(catalogue::presetCaption(catalogue::matchingPreset(state.levels))));
      players.call<void>("push", entry);
    }
    val result = val::object();
    result.set("count", save::playerCount(image));
    result.set("players", players);
    return result;
  } catch (const std::exception& e) {
    return failure(e);
  }
}

// The save's bytes patched as the window's switches ask: the "Change" box of the levels with the
// eight levels, the "Change" box of the cash with the field's text, and the players (1-based;
// empty for all). {bytes: Uint8Array}, the patched image (the page gives the save's first bytes,
// the image, and keeps the rest), or {error}.
val patch(const val& saveBytes, bool changeLevels, const val& levels, bool changeCash,
          const std::string& cashText, const val& players) {
  try {
    save::SaveImage& image = imageOf(saveBytes);
    std::optional<std::uint16_t> cash;
    if (changeCash) cash = static_cast<std::uint16_t>(text::valueOf(cashText, kCashRange));
    save::PatchRequest request = save::requestOfSwitches(1, changeLevels, levelsOf(levels), cash);
    request.players = emscripten::convertJSArrayToNumberVector<int>(players);
    save::patchPlayers(image, request);
    val result = val::object();
    result.set(
        "bytes",
        val::global("Uint8Array").new_(emscripten::typed_memory_view(image.size(), image.data())));
    return result;
  } catch (const std::exception& e) {
    return failure(e);
  }
}

// How much of a save the core reads: the page reads no more of a file, and keeps the rest as
// the file until it writes it.
unsigned imageSize() {
  return static_cast<unsigned>(save::kSaveImageSize);
}

// The cash field's rules, for the page's field.
int cashStep(const std::string& text, int direction) {
  return text::steppedValue(text, direction, kCashRange);
}
val cashOnLeaving(const std::string& text) {
  const std::optional<int> bound = text::boundOnLeaving(text, kCashRange);
  return bound ? val(std::to_string(*bound)) : val::null();
}
bool cashAccepts(int typed, int decimalSeparator) {
  return text::acceptsTyped(static_cast<char32_t>(typed), static_cast<char32_t>(decimalSeparator));
}

}  // namespace

EMSCRIPTEN_BINDINGS(quorvane) {
  emscripten::function("loadNames", &loadNames);
  emscripten::function("presets", &presets);
  emscripten::function("presetOf", &presetOf);
  emscripten::function("readBack", &readBack);
  emscripten::function("patch", &patch);
  emscripten::function("cashStep", &cashStep);
  emscripten::function("cashOnLeaving", &cashOnLeaving);
  emscripten::function("cashAccepts", &cashAccepts);
  emscripten::function("ioFailure", &ioFailure);
  emscripten::function("imageSize", &imageSize);
}

}  // namespace quorvane::web
