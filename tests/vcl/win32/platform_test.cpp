// SPDX-License-Identifier: MIT
// What the program's manifest asks of the system, seen from inside a program built with it:
// the themed common controls and a scale of its own per monitor; and the texts' code page.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <shlwapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vcl/win32/native.h"

namespace quorvane::vcl {
namespace {

// The loaded comctl32 is the one of the Common Controls 6 assembly that the manifest asks for,
// found through the program's activation context. (Wine's copy of it reports 5.81 from
// DllGetVersion, so its own word is shown, not asked.)
TEST(Win32PlatformTest, TheLoadedCommonControlsAreVersionSix) {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  std::wstring loaded(4096, L'\0');
  loaded.resize(GetModuleFileNameW(controls, loaded.data(), static_cast<DWORD>(loaded.size())));

  ACTCTX_SECTION_KEYED_DATA redirect{};
  redirect.cbSize = sizeof redirect;
  ASSERT_TRUE(FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                       ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                       &redirect))
      << "no assembly of the program's gives comctl32.dll";
  DWORD index = redirect.ulAssemblyRosterIndex;
  SIZE_T size = 0;
  QueryActCtxW(0, redirect.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr,
               0, &size);
  std::vector<char> buffer(size);
  ASSERT_TRUE(QueryActCtxW(0, redirect.hActCtx, &index,
                           AssemblyDetailedInformationInActivationContext, buffer.data(), size,
                           &size));
  ReleaseActCtx(redirect.hActCtx);
  const auto& assembly =
      *reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
  const std::wstring identity = assembly.lpAssemblyEncodedAssemblyIdentity;
  EXPECT_NE(identity.find(L"Microsoft.Windows.Common-Controls"), std::wstring::npos) << identity;
  EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << identity;
  const std::wstring folder = assembly.lpAssemblyDirectoryName;
  const auto lower = [](std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
  };
  EXPECT_NE(lower(loaded).find(lower(folder)), std::wstring::npos) << "loaded: " << loaded;

  const FARPROC found = GetProcAddress(controls, "DllGetVersion");
  ASSERT_NE(found, nullptr);
  const auto version = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void (*)()>(found));
  DLLVERSIONINFO info{};
  info.cbSize = sizeof info;
  ASSERT_EQ(version(&info), S_OK);
  std::printf("comctl32: %ls, DllGetVersion %lu.%lu\n", loaded.c_str(), info.dwMajorVersion,
              info.dwMinorVersion);
}

TEST(Win32PlatformTest, TheProcessScalesItselfPerMonitor) {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using AwarenessOf = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto context = reinterpret_cast<GetContext>(
      reinterpret_cast<void (*)()>(GetProcAddress(user, "GetThreadDpiAwarenessContext")));
  const auto awareness = reinterpret_cast<AwarenessOf>(
      reinterpret_cast<void (*)()>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
  ASSERT_NE(context, nullptr);
  ASSERT_NE(awareness, nullptr);
  EXPECT_EQ(awareness(context()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// The same bytes read as the Western, the Central European and the Cyrillic page, and back.
TEST(Win32PlatformTest, TextsAreReadThroughTheCodePageAndTheSystemsByDefault) {
  struct Case {
    UINT codePage;
    std::string bytes;
    std::wstring shown;
  };
  const Case cases[] = {
      {1252, "Fusion \xC4ther \x80", L"Fusion \u00C4ther \u20AC"},
      {1250, "Fyzika \xE8\x9A", L"Fyzika \u010D\u0161"},
      {1251, "\xD4\xE8\xE7\xE8\xEA\xE0", L"\u0424\u0438\u0437\u0438\u043A\u0430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(win32::wideOf(c.bytes, c.codePage), c.shown);
    EXPECT_EQ(win32::ansiOf(c.shown, c.codePage), c.bytes);
  }
  const std::string bytes = "Warp \xE8\xF0";
  EXPECT_EQ(win32::wideOf(bytes), win32::wideOf(bytes, GetACP()));
  EXPECT_EQ(win32::wideOf(""), L"");
}

}  // namespace
}  // namespace quorvane::vcl
