// SPDX-License-Identifier: MIT
// The platform on Qt: the program's start, the warning sound, the program's file name, the
// command line's texts, the box before the window and the configuration folder.

#include "vcl/platform.h"

#include <langinfo.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QResource>
#include <QString>
#include <QStringList>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::keepUnmaximized;
using qt::toQString;

// ---------------------------------------------------------------------------------------------
// Start-up

namespace {

// The program's icon, built into it under the name the platform gives an application's main
// icon, as the pixels of a square image: 32-bit ARGB words in the machine's byte order, row after
// row, uncompressed. Read as they stand, without an image decoder, whose plugins and inflating
// would cost a good part of the start.
void setApplicationIcon() {
  const QResource icon(QStringLiteral(":/MAINICON"));
  if (!icon.isValid() || icon.compressionAlgorithm() != QResource::NoCompression) return;
  const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(icon.size() / 4))));
  if (side == 0 || qint64{side} * side * 4 != icon.size()) return;
  const QImage pixels(icon.data(), side, side, side * 4, QImage::Format_ARGB32);
  // A copy: the image must not point into the program's data once it is turned into a pixmap.
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pixels.copy())));
}

// While the toolkit starts: a display it cannot reach (X's or Wayland's) ends the program with
// one line and exit status 1, where the toolkit would abort, advising to reinstall the program.
// The toolkit may try several platforms in turn ("wayland;xcb", or Wayland first where the
// session says it is one), each saying what it could not reach; the line names every display
// that was named, in the order tried, and asks for DISPLAY where X was tried without one.
struct UnreachableDisplays {
  QStringList named;
  bool xWithoutName = false;
  bool any() const { return xWithoutName || !named.isEmpty(); }
  void add(const QString& display) {
    if (!named.contains(display)) named.append(display);
  }
  std::string line() const {
    if (named.isEmpty()) return "cannot open a display (is DISPLAY set?)";
    return "cannot open the display " + named.join(QStringLiteral(" or ")).toStdString();
  }
};

QtMessageHandler toolkitMessages = nullptr;
std::string startingProgram;
UnreachableDisplays unreachable;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const QString noConnection = QStringLiteral("could not connect to display");
  if (message.startsWith(noConnection)) {
    const QString display = message.mid(noConnection.size()).trimmed();
    if (display.isEmpty()) {
      unreachable.xWithoutName = true;
    } else {
      unreachable.add(display);
    }
    return;
  }
  // Wayland's words for it, which do not name the display: the one the toolkit tried.
  if (message.startsWith(QLatin1String("Failed to create wl_display"))) {
    unreachable.add(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
    return;
  }
  if (unreachable.any()) {  // what follows is the toolkit giving up: only the one line
    if (type != QtFatalMsg) return;
    std::fprintf(stderr, "%s: %s\n", startingProgram.c_str(), unreachable.line().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  toolkitMessages(type, context, message);
}

bool isUtf8(const char* codeset) {
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The toolkit reads the locale from the environment as it starts and, where the character type
// that gives is not UTF-8, switches it to a UTF-8 one itself; Qt 6.8 says so in four lines on
// standard error. Started without a locale (none set, as under env -i, or one that does not
// exist), the character type is C's ASCII, and the toolkit would choose C.UTF-8: the program
// chooses it first, in the environment the toolkit reads, so that the toolkit has nothing to say
// and a failed start is the program's one line. A locale that is set and exists is left alone.
void chooseUtf8CharacterType() {
  const bool exists = std::setlocale(LC_ALL, "") != nullptr;
  if (isUtf8(nl_langinfo(CODESET))) return;
  const std::string characterType = std::setlocale(LC_CTYPE, nullptr);
  if (exists && characterType != "C" && characterType != "POSIX") return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) return;  // nothing better to choose
  // LC_ALL overrides every other variable, and a locale that does not exist fails them all.
  const char* all = std::getenv("LC_ALL");
  ::setenv(exists && (all == nullptr || *all == '\0') ? "LC_CTYPE" : "LC_ALL", "C.UTF-8", 1);
}

}  // namespace

struct Platform::Toolkit {
  Toolkit(int& argc, char** argv) : application(argc, argv) {}
  QApplication application;
};

Platform::Platform(std::unique_ptr<Toolkit> toolkit) : toolkit_(std::move(toolkit)) {}
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Platform InitializePlatform(int& argc, char** argv) {
  std::unique_ptr<Platform::Toolkit> toolkit;
  if (QCoreApplication::instance() == nullptr) {
    startingProgram = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "quorvane";
    chooseUtf8CharacterType();
    toolkitMessages = qInstallMessageHandler(startupMessages);
    toolkit = std::make_unique<Platform::Toolkit>(argc, argv);
    qInstallMessageHandler(toolkitMessages);
  }
  setApplicationIcon();
  return Platform(std::move(toolkit));
}

void systemBeep() {
  QApplication::beep();
}

std::string programFileName() {
  std::string name = QCoreApplication::applicationFilePath().section('/', -1).toStdString();
  if (name.empty() && QCoreApplication::instance() == nullptr) name = "quorvane";
  return name;
}

void showCommandLineText(const std::string& text, bool error) {
  std::ostream& stream = error ? std::cerr : std::cout;
  stream << text << std::flush;
}

void ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"), toQString(text),
                  QMessageBox::Ok);
  keepUnmaximized(&box);
  box.exec();
}

std::filesystem::path UserConfigurationFolder() {
  // The XDG rule: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
  const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString base = !configured.isEmpty() && QDir::isAbsolutePath(configured)
                           ? configured
                           : QDir::homePath() + QStringLiteral("/.config");
  return std::filesystem::path((base + QStringLiteral("/quorvane")).toStdString());
}

}  // namespace quorvane::vcl
