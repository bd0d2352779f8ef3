// SPDX-License-Identifier: MIT
#include "text/cp1252.h"

namespace quorvane::text {

namespace {

// Bytes 0x80 to 0x9F; the other bytes are the Latin-1 characters of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88..8F
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98..9F
};

}  // namespace

// Only 0x80 to 0x9F go through the table, indexed from 0x80: byte 0x80 reads kHigh[0], U+20AC,
// while 0xE9 stays U+00E9.
char16_t charOfCp1252(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t{byte};
}

std::u16string utf16FromCp1252(const std::string& text) {
  // One byte gives exactly one UTF-16 unit, so the length is known in advance and positions agree.
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = charOfCp1252(static_cast<unsigned char>(text[i]));
  }
  return out;
}

std::string utf8FromCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const char16_t c = charOfCp1252(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry U+0080 to U+07FF: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // No table entry is a surrogate, so three bytes are enough for the rest: U+20AC becomes E2
      // 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string cp1252FromUtf16(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t code : text) {
    char byte = '?';
    // Codes 0x80 to 0x9F are kept out, since as bytes they would read back as the table's
    // characters.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      byte = static_cast<char>(code);
    } else if (code != 0xFFFD) {
      // U+FFFD never gets here: it would match the table's undefined entries and come out as byte
      // 0x9D instead of "?".
      for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == code) byte = static_cast<char>(0x80 + i);
      }
    }
    out += byte;
  }
  return out;
}

}  // namespace quorvane::text
