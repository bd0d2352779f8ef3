// SPDX-License-Identifier: MIT
// The names Win32 calls get: long paths behind "\\?\", whatever form the user gave them in.
#include "fileio/win32/long_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::fileio {
namespace {

TEST(LongPath, ALongPathGetsTheFormWithoutALimitAndAShortOneStaysAsItIs) {
  const std::wstring deep = std::wstring(L"\\") + std::wstring(120, L'a') + L"\\" +
                            std::wstring(120, L'b') + L"\\save3.gam";
  const struct {
    std::wstring given;
    std::wstring expected;
  } cases[] = {
      {L"C:\\Games\\save3.gam", L"C:\\Games\\save3.gam"},
      {L"..\\save3.gam", L"..\\save3.gam"},
      {L"C:" + deep, L"\\\\?\\C:" + deep},
      // Slashes become backslashes and ".." goes, which the "\\?\" form does not read.
      {L"C:/x/../" + deep.substr(1), L"\\\\?\\C:" + deep},
      {L"\\\\server\\share" + deep, L"\\\\?\\UNC\\server\\share" + deep},
      {L"\\\\?\\C:" + deep, L"\\\\?\\C:" + deep},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::win32Name(std::filesystem::path(c.given)), c.expected)
        << std::filesystem::path(c.given).string();
  }
}

}  // namespace
}  // namespace quorvane::fileio
