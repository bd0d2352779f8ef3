// SPDX-License-Identifier: MIT
// What the system reads from the programs' files before they run: the manifest, the icon
// with its images from 16 to 256 pixels, and the version that Explorer's properties show.

#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The icon group's entry as the file stores it.
#pragma pack(push, 2)
struct IconEntry {
  // Width and height are one byte each, too small for 256, so the file stores 0 for that size.
  // With the 2-byte packing an entry takes 14 bytes; natural alignment would pad it to 16 and
  // misplace each entry after the first.
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved, type, count;
  // Declared with one element, but `count` entries follow in the resource. The packing keeps the
  // first at offset 6, straight after the three words.
  IconEntry entries[1];
};
#pragma pack(pop)

std::wstring wide(const char* text) {
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

TEST(ProgramResourcesTest, BothProgramsCarryTheManifestTheIconAndTheirVersion) {
  for (const auto& [file, description] :
       {std::pair{wide(QUORVANE_PROGRAM), std::wstring(L"Quorvane")},
        std::pair{wide(QUORVANE_CLI), std::wstring(L"Quorvane's command line")}}) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    // Mapped as data, the program's own code doesn't run; the handle serves for finding and
    // loading resources.
    HMODULE program = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    // A resource has no terminating null, so its length comes from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    for (const char* asked :
         {"Microsoft.Windows.Common-Controls", "PerMonitorV2", "longPathAware",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
      EXPECT_NE(text.find(asked), std::string::npos) << asked;

    HRSRC icon = FindResourceW(program, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(icon, nullptr);
    const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(program, icon)));
    std::vector<int> sizes;
    for (WORD i = 0; i < group->count; ++i)
      sizes.push_back(group->entries[i].width == 0 ? 256 : group->entries[i].width);
    // The order counts too: largest image first.
    EXPECT_EQ(sizes, (std::vector<int>{256, 64, 48, 40, 32, 24, 20, 16}));
    FreeLibrary(program);

    DWORD ignored = 0;
    // A failed size query gives 0 and so an empty buffer, which the next check catches.
    std::vector<char> version(GetFileVersionInfoSizeW(file.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    wchar_t* value = nullptr;
    UINT length = 0;
    // `value` will point into `version`, which must outlive it.
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), description);
  }
}

}  // namespace
