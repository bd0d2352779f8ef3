// SPDX-License-Identifier: MIT
// The Windows programs' icon holds an image of its own at each size Windows picks at 100 % to
// 300 % scaling, each the drawing made at that size (data/icons, from tools/make_icon.sh),
// so that the system scales none of them from another size.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

std::uint32_t little(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

// The images of an .ico file by their size, read as Windows reads them: a PNG, or a 32-bit
// bitmap stored bottom up whose alpha is the pixels' own (the mask after it is for systems
// without alpha, and is not read).
std::map<int, QImage> imagesOf(const std::vector<std::uint8_t>& file) {
  std::map<int, QImage> images;
  const std::uint32_t count = little(file, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int size = file.at(entry) == 0 ? 256 : file.at(entry);
    const std::size_t bytes = little(file, entry + 8, 4), at = little(file, entry + 12, 4);
    QImage image;
    if (std::memcmp(file.data() + at, "\x89PNG", 4) == 0) {
      image.loadFromData(file.data() + at, static_cast<int>(bytes), "PNG");
    } else {
      EXPECT_EQ(little(file, at + 14, 2), 32u) << "bits per pixel at " << size;
      image = QImage(size, size, QImage::Format_ARGB32);
      const std::size_t pixels = at + little(file, at, 4);
      for (int row = 0; row < size; ++row) {
        std::memcpy(image.scanLine(size - 1 - row),
                    file.data() + pixels + static_cast<std::size_t>(row * size * 4),
                    static_cast<std::size_t>(size * 4));
      }
    }
    images[size] = image.convertToFormat(QImage::Format_ARGB32);
  }
  return images;
}

TEST(WindowsIconTest, EachSizeIsTheDrawingMadeAtThatSize) {
  const std::map<int, QImage> images =
      imagesOf(quorvane::testing::readBytes(QUORVANE_WINDOWS_ICON));
  std::vector<int> sizes;
  for (const auto& [size, image] : images) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  for (const auto& [size, image] : images) {
    SCOPED_TRACE(size);
    const std::string drawn = std::string(QUORVANE_DRAWN_ICONS) + "/" + std::to_string(size) + "x" +
                              std::to_string(size) + "/quorvane.png";
    const QImage expected =
        QImage(QString::fromStdString(drawn), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << drawn;
    EXPECT_TRUE(image == expected);
  }
}

}  // namespace
