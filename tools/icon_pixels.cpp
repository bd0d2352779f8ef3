// SPDX-License-Identifier: MIT
// A build step: writes the pixels of a square PNG image as 32-bit ARGB words in the machine's
// byte order, row after row, the form in which the window program carries its icon, so that it
// needs no image decoder at start.
//   quorvane_icon_pixels IMAGE.png OUTPUT

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvane_icon_pixels IMAGE.png OUTPUT\n");
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1]), "PNG").convertToFormat(QImage::Format_ARGB32);
  if (image.isNull() || image.width() != image.height()) {
    std::fprintf(stderr, "quorvane_icon_pixels: %s is not a square PNG image\n", argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "quorvane_icon_pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const char*>(image.constScanLine(row));
    if (out.write(line, image.width() * 4) != image.width() * 4) return 1;
  }
  return out.flush() ? 0 : 1;
}
