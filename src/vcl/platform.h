// SPDX-License-Identifier: MIT
#pragma once

// The program's start on the platform and what the portable part of the class library and the
// program ask of it beyond its controls and forms; each backend defines it in its platform.cpp.

#include <filesystem>
#include <memory>
#include <string>

namespace quorvane::vcl {

// The toolkit of a running program, from InitializePlatform until it goes: the application
// object it made (where one was made; none on the system's own windows).
class Platform {
 public:
  struct Toolkit;
  explicit Platform(std::unique_ptr<Toolkit> toolkit = nullptr);
  Platform(Platform&&) noexcept;
  Platform& operator=(Platform&&) noexcept;
  ~Platform();

 private:
  std::unique_ptr<Toolkit> toolkit_;
};

// Platform start-up, before any window: the toolkit is set up from the program's arguments
// (and may take its own from them) and stays up while the returned object is held. Tests that
// set up the toolkit themselves skip it.
[[nodiscard]] Platform InitializePlatform(int& argc, char** argv);

// The system's warning sound.
void systemBeep();

// The program file's name without its folder.
std::string programFileName();

// Shows the user a text in UTF-8 that the command line asked for (the help, the version) or
// its refusal (`error`), where the one who started the program sees it: its standard output
// or standard error; on Windows, whose window programs have none, the console it was started
// from, else a message box with the same text.
void showCommandLineText(const std::string& text, bool error);

// A box with `text`, an OK button and the warning icon, captioned with the program's name, for
// before the main window exists.
void ShowMessage(const std::string& text);

// The program's folder among the user's configuration: %APPDATA%\Quorvane on Windows,
// $XDG_CONFIG_HOME/quorvane (by default ~/.config/quorvane) elsewhere.
std::filesystem::path UserConfigurationFolder();

}  // namespace quorvane::vcl
