// SPDX-License-Identifier: MIT
#include "vcl/application.h"

#include <cxxabi.h>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace quorvane::vcl {

TApplication* Application = nullptr;

namespace {

// The text a failure box shows: the message and a period, always.
QString failureText(const std::exception& failure) {
  return QString::fromLocal8Bit(failure.what()) + ".";
}

// What a pressed mouse button holds: popups, a grab, a button held down.
void releaseMouseCapture() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

std::string programName() {
  std::string name = QCoreApplication::applicationFilePath().section('/', -1).toStdString();
  if (name.empty() && QCoreApplication::instance() == nullptr) name = "quorvane";
  return name.substr(0, 63);
}

// Widens the box so that a title bar shows its whole caption beside the close button: the
// caption's width in a title bar's bold font, and room for the icon, the button and margins.
void makeRoomForCaption(QMessageBox& box, const QString& caption) {
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(caption) * 5 / 4 + 140;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace

TApplication::TApplication() {
  Application = this;
  setFailureHandler([this](const std::exception& failure) { ShowException(failure); });
}

TApplication::~TApplication() {
  setFailureHandler(nullptr);
  mainForm_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationDisplayName(QString::fromStdString(title.substr(0, 255)));
}

void TApplication::Run() {
  if (mainForm_) {
    // Closing the main window ends the program, whatever other windows are open.
    struct QuitWhenClosed : QObject {
      using QObject::QObject;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) QCoreApplication::quit();
        return false;
      }
    };
    mainForm_->Handle()->installEventFilter(new QuitWhenClosed(mainForm_->Handle()));
    mainForm_->Show();
  }
  QApplication::exec();
}

void TApplication::ShowException(const std::exception& failure) {
  releaseMouseCapture();
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  // The box belongs to the window that was active (else the main window): transient for it,
  // minimised and restored with it, never in the task bar on its own, and without a minimise
  // button of its own, so that it cannot be lost while it holds the program.
  QWidget* owner = active ? active.data() : mainForm_ ? mainForm_->Handle() : nullptr;
  const QString title = QString::fromStdString(title_.substr(0, 255));
  QMessageBox box(
      QMessageBox::Critical, title, failureText(failure), QMessageBox::Ok, owner,
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  makeRoomForCaption(box, title);

  // Modal to the whole program: every visible, enabled window is disabled while the box is
  // open, and the active one and its focus come back afterwards.
  std::vector<QPointer<QWidget>> disabled;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->isEnabled() && window->isWindow()) {
      window->setEnabled(false);
      disabled.emplace_back(window);
    }
  }
  // Disabling its owner disabled the box too; a window may be enabled on its own.
  box.setEnabled(true);
  box.exec();
  for (const QPointer<QWidget>& window : disabled) {
    if (window) window->setEnabled(true);
  }
  if (active) {
    active->activateWindow();
    if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void TApplication::Terminate() {
  QCoreApplication::exit(0);
}

std::string failureKind(const std::exception& failure) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && demangled ? demangled : typeid(failure).name();
  std::free(demangled);
  // The class name alone: EInOutError, bad_alloc.
  const std::size_t scope = kind.rfind("::");
  return scope == std::string::npos ? kind : kind.substr(scope + 2);
}

std::string applicationErrorText(const std::exception& failure) {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&failure));
  std::string message = failure.what();
  const bool needsPeriod = !message.empty() && message.back() != '.';
  return "Exception " + failureKind(failure) + " in module " + programName() + " at " + address +
         ".\n" + message + (needsPeriod ? "." : "");
}

void ShowApplicationError(const std::exception& failure) {
  const QString text = QString::fromLocal8Bit(applicationErrorText(failure).c_str());
  QMessageBox box(QMessageBox::Critical, "Application Error", text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace quorvane::vcl
