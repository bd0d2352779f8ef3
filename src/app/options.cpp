// SPDX-License-Identifier: MIT
#include "app/options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvane::app {

namespace {

// The toolkit's options (Qt's, and X's that Qt reads), which it takes out of the command line
// when it starts: they are passed over here, so that --help after one of them is answered
// before any display is looked for.
constexpr std::array<std::string_view, 14> kToolkitOptionsWithValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle",    "-session",
    "-style",           "-stylesheet",
    "-display",         "-name",
    "-title",           "-geometry"};
// These stand alone, so skipping one uses up a single word. Only the exact spelling matches:
// "-sync=1" is not passed over and ends as an unknown option.
constexpr std::array<std::string_view, 5> kToolkitFlags = {"-reverse", "-nograb", "-dograb",
                                                           "-sync", "-widgetcount"};

bool isOneOf(std::string_view argument, const auto& names) {
  return std::find(names.begin(), names.end(), argument) != names.end();
}

// Null and "" count alike, so a variable that is unset and one set to nothing give the same
// answer.
bool isEmpty(const char* value) {
  return value == nullptr || *value == '\0';
}

}  // namespace

// One pass from left to right, in which the first help, version or wrong argument decides: "--help
// --bogus" gives Help, "--bogus --help" gives Refuse. What was read before that point stays in the
// result.
Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (isOneOf(argument, kToolkitFlags)) continue;
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    // A toolkit option that is the last word and has no "=" fails this test and is refused further
    // down as unknown, so the read of the next word below stays in range.
    if (isOneOf(name, kToolkitOptionsWithValue) &&
        (equals != std::string::npos || i + 1 < arguments.size())) {
      // The next word is taken whatever it looks like: in "-title --help" the second word is the
      // title and no help is shown.
      const std::string value =
          equals != std::string::npos ? argument.substr(equals + 1) : arguments[++i];
      if (name == "-platform") options.platform = value;
      if (name == "-display") options.display = value;
      continue;
    }
    // "/?" as Windows programs take it.
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?") {
      options.action = Options::Action::Help;
      return options;
    }
    if (argument == "--version" || argument == "-v") {
      options.action = Options::Action::Version;
      return options;
    }
    if (argument == "--choose-game") {
      options.chooseGame = true;
    } else if (argument == "--game-dir" || argument.starts_with("--game-dir=")) {
      if (argument == "--game-dir") {
        if (i + 1 == arguments.size()) {
          options.action = Options::Action::Refuse;
          options.refusal = "Missing value after '--game-dir'.";
          options.refused = argument;
          return options;
        }
        options.gameDir = arguments[++i];
      } else {
        options.gameDir = argument.substr(std::string("--game-dir=").size());
      }
      // An empty gameDir means that none was given, so letting "--game-dir=" through would start
      // the program as if the option were absent.
      if (options.gameDir.empty()) {
        options.action = Options::Action::Refuse;
        options.refusal = "The game's folder given with '--game-dir' is empty.";
        options.refused = argument;
        return options;
      }
    } else {
      options.action = Options::Action::Refuse;
      options.refused = argument;
      options.refusal = (argument.starts_with("-") ? "Unknown option '" : "Unexpected argument '") +
                        argument + "'.";
      return options;
    }
  }
  return options;
}

// True only when X would be used and no X display is named. The command line's platform goes
// before qpaPlatform: "wayland;xcb" is cut to "wayland", which is not X, so the answer is false.
bool lacksDisplay(const Options& options, const char* qpaPlatform, const char* display,
                  const char* waylandDisplay) {
  std::string platform = options.platform;
  if (platform.empty() && !isEmpty(qpaPlatform)) platform = qpaPlatform;
  // A list of platforms is tried in order; the first one decides whether a display is needed.
  platform = platform.substr(0, platform.find(';'));
  // What follows a colon is the platform's own parameters, so "xcb:name=value" still counts as
  // "xcb".
  platform = platform.substr(0, platform.find(':'));
  const bool x = platform == "xcb" || platform.empty();
  if (!x || !options.display.empty() || !isEmpty(display)) return false;
  // A Wayland display makes up for the missing X one only while no platform is named; an explicit
  // "xcb" still lacks its display.
  return !(platform.empty() && !isEmpty(waylandDisplay));
}

std::string helpText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "Sets the research state and cash of every player in a saved game. Started\n"
         "without an option, the saves lie in the parent of the working folder and the\n"
         "name lists in it.\n"
         "\n"
         "Options:\n"
         "  -h, --help        Displays help on commandline options.\n"
         "  -v, --version     Displays version information.\n"
         "  --game-dir <DIR>  Start as if from DIR's tool folder: the saves in DIR, the\n"
         "                    name lists in DIR/quorvane when they are there, else the\n"
         "                    installed ones.\n"
         "  --choose-game     Ask for the game's folder first, then go on as with\n"
         "                    --game-dir.\n";
}

std::string versionText(const std::string& program) {
  // QUORVANE_VERSION must be a macro for a string literal, since it is joined to its neighbours at
  // compile time.
  return program + " " QUORVANE_VERSION "\n";
}

}  // namespace quorvane::app
