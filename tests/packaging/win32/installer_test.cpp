// SPDX-License-Identifier: MIT
// The real installer of this build, run as a player runs it: its pages driven through the
// window messages its buttons send (the Next of each page), and silently with /S. Which
// folders it takes for the game's, what it offers when it is run again or over the release
// before it, what it leaves installed (a name list the player changed stays as it is), and what
// the uninstaller leaves (nothing of ours). The
// installer writes the user's registry and Start menu: the tests run one at a time, and each
// removes what it installed.

#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/win32_wait.h"

namespace fs = std::filesystem;

namespace {

using quorvane::testing::readText;
using quorvane::testing::TempDir;
using quorvane::testing::waitUntil;
using quorvane::testing::writeText;

constexpr wchar_t kUninstallKeys[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
constexpr wchar_t kOwnKey[] = L"Software\\Quorvane";
// The pages before the game's folder, each known by its title.
const std::vector<std::wstring> kPagesBeforeGameFolder = {
    L"Welcome to Quorvane Setup", L"License Agreement", L"Choose Install Location"};
constexpr wchar_t kGamePageTitle[] = L"Game folder";
constexpr wchar_t kRefusal[] = L"This folder holds no saved game";
constexpr wchar_t kRunBox[] = L"&Run Quorvane";
constexpr wchar_t kReadmeBox[] = L"&Show the README";
// A player's own list in place of a shipped one.
constexpr char kOwnList[] = "My own field\r\nAnother field\r\n";

std::string shippedList(const char* name) {
  return readText(fs::path(QUORVANE_SHIPPED_NAMES) / name);
}

std::wstring wide(const std::string& utf8) {
  std::wstring text(utf8.size(), L'\0');
  text.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          static_cast<int>(text.size()))));
  return text;
}

// A control's text, asked of the process that owns it.
std::wstring textOf(HWND window) {
  wchar_t text[512] = L"";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, &ignored);
  return text;
}

std::optional<std::wstring> registryText(const wchar_t* key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool keyExists(const wchar_t* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(id, 0, nullptr, &path);
  fs::path folder = path ? path : L"";
  CoTaskMemFree(path);
  return folder;
}

// When a process was made: a process made earlier that names it as its parent was started by
// another one that had its number before.
ULONGLONG creationOf(HANDLE process) {
  FILETIME made{}, ended{}, kernel{}, user{};
  GetProcessTimes(process, &made, &ended, &kernel, &user);
  return (ULONGLONG{made.dwHighDateTime} << 32) | made.dwLowDateTime;
}

// A program of the system's own folder: the system starts some on a program's behalf (the
// desktop's explorer.exe when it shows its first window), and they outlive it.
bool isSystemProgram(HANDLE process) {
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return false;
  image.resize(size);
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetWindowsDirectoryW(system.data(), MAX_PATH));
  return !system.empty() &&
         _wcsnicmp(image.c_str(), (system + L"\\").c_str(), system.size() + 1) == 0;
}

// Waits for a process and for the programs it started (the uninstaller runs as a copy of
// itself, started from the temporary folder); the first one's exit code.
DWORD waitForProcessTree(HANDLE process, DWORD id) {
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  DWORD status = 259;
  GetExitCodeProcess(process, &status);
  const ULONGLONG made = creationOf(process);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != id) continue;
    HANDLE child =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (child == nullptr) continue;
    if (creationOf(child) >= made && !isSystemProgram(child)) {
      EXPECT_EQ(WaitForSingleObject(child, INFINITE), WAIT_OBJECT_0);
    }
    CloseHandle(child);
  }
  CloseHandle(snapshot);
  return status;
}

// The installer (or another program) running with `arguments`.
class Running {
 public:
  Running(const fs::path& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process_));
  }
  ~Running() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 255);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  DWORD exitCode() { return waitForProcessTree(process_.hProcess, process_.dwProcessId); }

  // The wizard's window (owned by none), or a box it shows (owned by the wizard).
  HWND topWindow(bool box) const {
    struct Search {
      DWORD process;
      bool box;
      HWND found;
    } search{process_.dwProcessId, box, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[16] = L"";
          GetClassNameW(window, name, 16);
          if (owner == s->process && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0 &&
              (GetWindow(window, GW_OWNER) != nullptr) == s->box) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // A visible control of the wizard whose text starts with `text`.
  HWND control(const std::wstring& text) const {
    HWND wizard = topWindow(false);
    if (wizard == nullptr) return nullptr;
    struct Search {
      const std::wstring* text;
      HWND found;
    } search{&text, nullptr};
    EnumChildWindows(
        wizard,
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          if (IsWindowVisible(window) && textOf(window).starts_with(*s->text)) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND waitForControl(const std::wstring& text) const {
    HWND found = nullptr;
    waitUntil([&] { return (found = control(text)) != nullptr; });
    return found;
  }

  // What the wizard's button with `id` does when it is clicked: Next (IDOK), Cancel, ...
  void press(int id) const {
    HWND wizard = topWindow(false);
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(wizard, id)));
  }

 private:
  PROCESS_INFORMATION process_{};
};

// A game's folder holding the given files, and the names of folders beside them.
fs::path makeFolder(const fs::path& where, const std::vector<std::string>& files,
                    const std::vector<std::string>& folders = {}) {
  fs::create_directories(where);
  for (const std::string& file : files) writeText(where / file, "a save");
  for (const std::string& folder : folders) fs::create_directory(where / folder);
  return where;
}

struct FolderCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  bool taken;
};

std::vector<FolderCase> folderCases() {
  std::vector<std::string> ten;
  for (int slot = 1; slot <= 10; ++slot) ten.push_back("save" + std::to_string(slot) + ".gam");
  return {
      {"one save, in capitals", {"SAVE7.GAM"}, {}, true},
      {"three saves", {"save1.gam", "save2.gam", "save3.gam"}, {}, true},
      {"ten saves", ten, {}, true},
      {"none: other files, and a folder named as a save",
       {"save11.gam", "save1.gam.bak", "tech.txt"},
       {"save2.gam"},
       false},
  };
}

// The text field on the page of `label`.
HWND fieldBeside(HWND label) {
  return FindWindowExW(GetParent(label), nullptr, L"Edit", nullptr);
}

// The entries of the installed programs' list that are called Quorvane.
int uninstallEntriesOfQuorvane() {
  HKEY keys = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKeys, 0, KEY_READ, &keys) != ERROR_SUCCESS)
    return 0;
  int found = 0;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(keys, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::wstring key = std::wstring(kUninstallKeys) + L"\\" + name;
    if (registryText(key.c_str(), L"DisplayName") == L"Quorvane") ++found;
  }
  RegCloseKey(keys);
  return found;
}

// A string of a program's version resource, in its first language.
std::wstring versionString(const fs::path& file, const wchar_t* name) {
  DWORD ignored = 0;
  std::vector<char> data(GetFileVersionInfoSizeW(file.c_str(), &ignored));
  if (data.empty() ||
      !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data.size()), data.data()))
    return L"(no version resource)";
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof *translation)
    return L"(no translation)";
  wchar_t path[128];
  swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
           translation->codePage, name);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&value), &length))
    return L"(none)";
  return value;
}

class InstallerTest : public ::testing::Test {
 protected:
  void TearDown() override { uninstallIfInstalled(); }

  static void uninstallIfInstalled() {
    const std::optional<std::wstring> location = registryText(kUninstallKey, L"InstallLocation");
    if (!location) return;
    Running uninstaller(fs::path(*location) / "uninstall.exe", L"/S");
    EXPECT_EQ(uninstaller.exitCode(), 0u);
  }

  // Runs the installer silently; its exit code.
  static DWORD installSilently(const fs::path& game, const fs::path& into) {
    Running setup(QUORVANE_SETUP, L"/S \"/GAMEDIR=" + game.wstring() + L"\" /D=" + into.wstring());
    return setup.exitCode();
  }

  // Installs the release before silently.
  static void installPreviousRelease(const fs::path& game, const fs::path& into) {
    Running previous(QUORVANE_PREVIOUS_SETUP,
                     L"/S \"/GAMEDIR=" + game.wstring() + L"\" /D=" + into.wstring());
    ASSERT_EQ(previous.exitCode(), 0u);
  }

  // Goes through the pages up to the game's folder, gives it `game` and presses Next; whether
  // the page took it (and the finish page came) or refused it (and said so). A refused folder
  // is followed by Cancel.
  // With no `into`, the installation folder is the one the page offers, which must be
  // `offeredInto`; the game's folder page must offer `offeredGame`.
  static bool installInteractively(const fs::path& game, const std::optional<fs::path>& into,
                                   const fs::path& offeredGame = {},
                                   const fs::path& offeredInto = {}) {
    Running setup(QUORVANE_SETUP, into ? L"/D=" + into->wstring() : L"");
    for (const std::wstring& page : kPagesBeforeGameFolder) {
      setup.waitForControl(page);
      if (!into && page == L"Choose Install Location") {
        // The page may offer it with a backslash after it: the same folder.
        std::wstring offered = textOf(fieldBeside(setup.waitForControl(L"Destination Folder")));
        if (offered.ends_with(L'\\')) offered.pop_back();
        EXPECT_EQ(offered, offeredInto.wstring());
      }
      setup.press(IDOK);
    }
    setup.waitForControl(kGamePageTitle);
    HWND field = fieldBeside(setup.waitForControl(L"Quorvane edits"));
    EXPECT_EQ(textOf(field), offeredGame.wstring());
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(game.wstring().c_str()));
    setup.press(IDOK);
    waitUntil([&] { return setup.control(kRefusal) || setup.control(kRunBox); });
    if (setup.control(kRefusal)) {
      setup.press(IDCANCEL);
      HWND question = nullptr;
      waitUntil([&] { return (question = setup.topWindow(true)) != nullptr; });
      PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
      EXPECT_EQ(setup.exitCode(), 1u);
      return false;
    }
    HWND run = setup.control(kRunBox);
    EXPECT_EQ(SendMessageW(run, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(setup.control(kReadmeBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(run, BM_SETCHECK, BST_UNCHECKED, 0);
    setup.press(IDOK);
    EXPECT_EQ(setup.exitCode(), 0u);
    return true;
  }

  static void expectInstalled(const fs::path& into, const fs::path& game) {
    for (const char* file : {"quorvane.exe", "quorvane-cli.exe", "tech.txt", "techfields.txt",
                             "README.txt", "LICENSE.txt", "uninstall.exe"})
      EXPECT_TRUE(fs::is_regular_file(into / file)) << file;
    for (const char* list : {"tech.txt", "techfields.txt"}) {
      const fs::path shipped = into / "shipped" / list;
      EXPECT_TRUE(fs::is_regular_file(shipped)) << list;
      if (fs::is_regular_file(shipped)) {
        EXPECT_EQ(readText(shipped), shippedList(list)) << list;
      }
    }
    EXPECT_TRUE(fs::is_regular_file(knownFolder(FOLDERID_Programs) / "Quorvane.lnk"));
    EXPECT_EQ(registryText(kUninstallKey, L"DisplayVersion"), wide(QUORVANE_VERSION));
    EXPECT_EQ(registryText(kUninstallKey, L"Readme"), (into / "README.txt").wstring());
    EXPECT_EQ(uninstallEntriesOfQuorvane(), 1);
    EXPECT_EQ(registryText(kOwnKey, L"GameFolder"), game.wstring());
  }

  static void expectNothingOfOurs(const fs::path& into) {
    EXPECT_FALSE(fs::exists(into));
    EXPECT_FALSE(fs::exists(knownFolder(FOLDERID_Programs) / "Quorvane.lnk"));
    EXPECT_FALSE(fs::exists(knownFolder(FOLDERID_RoamingAppData) / "Quorvane"));
    EXPECT_FALSE(keyExists(kUninstallKey));
    EXPECT_FALSE(keyExists(kOwnKey));
  }
};

TEST_F(InstallerTest, TheGameFolderPageTakesAFolderWithAtLeastOneSave) {
  TempDir root;
  for (const FolderCase& c : folderCases()) {
    SCOPED_TRACE(c.what);
    const fs::path game = makeFolder(root / (std::string(c.what) + " game"), c.files, c.folders);
    const fs::path into = root / "Programs" / "Quorvane";
    EXPECT_EQ(installInteractively(game, into), c.taken);
    if (c.taken) {
      expectInstalled(into, game);
      uninstallIfInstalled();
    }
    expectNothingOfOurs(into);
  }
}

TEST_F(InstallerTest, ASilentInstallTakesAFolderWithAtLeastOneSaveAndEndsWith2ForOthers) {
  TempDir root;
  for (const FolderCase& c : folderCases()) {
    SCOPED_TRACE(c.what);
    const fs::path game = makeFolder(root / (std::string(c.what) + " game"), c.files, c.folders);
    const fs::path into = root / "Programs" / "Quorvane";
    EXPECT_EQ(installSilently(game, into), c.taken ? 0u : 2u);
    if (c.taken) {
      expectInstalled(into, game);
      uninstallIfInstalled();
    }
    expectNothingOfOurs(into);
  }
}

TEST_F(InstallerTest, RunAgainItOffersItsFoldersAndTheUninstallerRemovesTheWindowsOwnFile) {
  TempDir root;
  const fs::path game = makeFolder(root / "The Game", {"save2.gam"});
  const fs::path other = makeFolder(root / "Another game", {"save1.gam"});
  const fs::path into = root / "Quorvane here";
  ASSERT_EQ(installSilently(game, into), 0u);
  // What the window keeps when it is given a folder.
  const fs::path own = knownFolder(FOLDERID_RoamingAppData) / "Quorvane";
  fs::create_directories(own);
  writeText(own / "last-game-folder", "C:\\Games\n");

  EXPECT_TRUE(installInteractively(other, std::nullopt, game, into));
  expectInstalled(into, other);
  // Silently, without /GAMEDIR, the folder given last time is kept.
  ASSERT_EQ(installSilently({}, into), 0u);
  expectInstalled(into, other);
  uninstallIfInstalled();
  expectNothingOfOurs(into);
}

// The release before kept the game's folder only in the Start menu entry's arguments.
TEST_F(InstallerTest, AnInstallOverThePreviousReleaseKeepsItsFolderAndOneEntry) {
  TempDir root;
  // The release before took a folder only with all ten saves.
  const fs::path game = makeFolder(root / "The Game", folderCases()[2].files);
  const fs::path into = root / "Quorvane here";
  // Interactively the folder is offered, silently it is kept.
  installPreviousRelease(game, into);
  ASSERT_EQ(uninstallEntriesOfQuorvane(), 1);
  ASSERT_FALSE(registryText(kUninstallKey, L"Readme"));
  ASSERT_FALSE(registryText(kOwnKey, L"GameFolder"));
  EXPECT_TRUE(installInteractively(game, std::nullopt, game, into));
  expectInstalled(into, game);
  uninstallIfInstalled();
  expectNothingOfOurs(into);
  installPreviousRelease(game, into);
  ASSERT_EQ(installSilently({}, into), 0u);
  expectInstalled(into, game);
  uninstallIfInstalled();
  expectNothingOfOurs(into);
}

TEST_F(InstallerTest, ANameListThePlayerChangedOutlivesUpgradesAndTheUninstaller) {
  TempDir root;
  const fs::path game = makeFolder(root / "The Game", folderCases()[2].files);
  const fs::path into = root / "Quorvane here";
  installPreviousRelease(game, into);
  writeText(into / "techfields.txt", kOwnList);

  // Over the release before, which kept no copy of what it shipped, and then over itself.
  for (const char* over : {"the previous release", "this build"}) {
    SCOPED_TRACE(over);
    ASSERT_EQ(installSilently(game, into), 0u);
    expectInstalled(into, game);
    EXPECT_EQ(readText(into / "techfields.txt"), kOwnList);
    EXPECT_EQ(readText(into / "tech.txt"), shippedList("tech.txt"));
  }

  // The uninstaller leaves the player's list, in the folder it was in, and nothing else.
  uninstallIfInstalled();
  EXPECT_EQ(quorvane::testing::folderEntries(into), std::vector<std::string>{"techfields.txt"});
  fs::remove_all(into);
  expectNothingOfOurs(into);
}

TEST_F(InstallerTest, TheSetupsVersionIsWordedAsThePrograms) {
  for (const wchar_t* name :
       {L"CompanyName", L"FileVersion", L"LegalCopyright", L"ProductName", L"ProductVersion"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    EXPECT_EQ(versionString(QUORVANE_SETUP, name), versionString(QUORVANE_PROGRAM, name));
  }
  EXPECT_EQ(versionString(QUORVANE_SETUP, L"OriginalFilename"),
            fs::path(QUORVANE_SETUP).filename().wstring());
  EXPECT_EQ(versionString(QUORVANE_SETUP, L"FileDescription"), L"Quorvane's setup");
}

}  // namespace
