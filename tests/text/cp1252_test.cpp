// SPDX-License-Identifier: MIT
#include "text/cp1252.h"

#include <gtest/gtest.h>

namespace quorvane::text {
namespace {

TEST(Cp1252, BytesBecomeTheCodePagesCharacters) {
  const struct {
    unsigned char byte;
    char16_t code;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0xFFFD},
      {0x8A, 0x0160}, {0x8D, 0xFFFD}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x99, 0x2122},
      {0x9D, 0xFFFD}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(charOfCp1252(c.byte), c.code) << int{c.byte};
  EXPECT_EQ(utf16FromCp1252("Fusion \xC4ther \x80"), u"Fusion \u00C4ther \u20AC");
}

TEST(Cp1252, EveryDefinedByteComesBackAndOtherCharactersBecomeAQuestionMark) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::u16string code = utf16FromCp1252(one);
    EXPECT_EQ(cp1252FromUtf16(code), code[0] == 0xFFFD ? "?" : one) << byte;
  }
  EXPECT_EQ(cp1252FromUtf16(u"a\u0100b\u4E2D\uFFFD\u0081"), "a?b???");
}

// One, two and three UTF-8 bytes: ASCII, Latin-1 and the characters of 0x80 to 0x9F (the
// five undefined ones as U+FFFD); a zero byte stays a character of the text.
TEST(Cp1252, TextBecomesUtf8) {
  EXPECT_EQ(utf8FromCp1252(std::string("A\0z", 3)), std::string("A\0z", 3));
  EXPECT_EQ(utf8FromCp1252("\xC4ther \xFF"), "\xC3\x84ther \xC3\xBF");
  EXPECT_EQ(utf8FromCp1252("\x80\x81\x99"), "\xE2\x82\xAC\xEF\xBF\xBD\xE2\x84\xA2");
  EXPECT_EQ(utf8FromCp1252(""), "");
}

}  // namespace
}  // namespace quorvane::text
