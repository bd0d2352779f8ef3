// SPDX-License-Identifier: MIT
// Forms and the application on Qt: the top-level window, the event loop, the failure boxes, the
// folder picker and the end of a session.

#include "vcl/forms.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "vcl/backend_access.h"
#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::fromQString;
using qt::keepUnmaximized;
using qt::toQString;
using qt::widgetOf;

// ---------------------------------------------------------------------------------------------
// Fixed-size windows on Wayland

namespace {

// Where the compositor draws no title bars (weston), Qt draws its own, and that one always has a
// maximise button. The compositor then requires the maximised size of the window's next picture
// and drops the connection when a fixed-size window keeps its size. So, while the button's
// request is on its way, the window is let grow; once maximised it asks at once to be restored,
// and once back at its size it is fixed to it again. Nothing of this is needed where a window
// manager draws the frame: it honours a fixed size and offers no maximise.
class StaysUnmaximized final : public QObject {
 public:
  explicit StaysUnmaximized(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        // The native window exists now; a request to maximise is seen as it is made, before
        // it reaches the compositor.
        if (!watching_ && window_->windowHandle() != nullptr) {
          watching_ = true;
          connect(window_->windowHandle(), &QWindow::windowStateChanged, this,
                  [this](Qt::WindowState state) {
                    if (isLarge(state) && !lifted_) letGrow();
                  });
        }
        break;
      case QEvent::WindowStateChange:
        // The compositor's own answer (not the echo of a state set here).
        // The toolkit reports it while it applies the compositor's state, and a request made
        // then is measured against the state before: the request waits for the next turn.
        if (event->spontaneous() && isLarge(window_->windowState())) {
          if (!lifted_) letGrow();
          QMetaObject::invokeMethod(
              this, [this] { window_->setWindowState(window_->windowState() & ~kLarge); },
              Qt::QueuedConnection);
        }
        break;
      case QEvent::Resize:
        if (lifted_ && !isLarge(window_->windowState()) &&
            static_cast<QResizeEvent*>(event)->size() == fixed_) {
          lifted_ = false;
          window_->setFixedSize(fixed_);
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
  static bool isLarge(Qt::WindowStates state) { return (state & kLarge) != 0; }
  void letGrow() {
    lifted_ = true;
    fixed_ = window_->size();
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }

  QWidget* window_;
  QSize fixed_;
  bool watching_ = false;
  bool lifted_ = false;
};

}  // namespace

void qt::keepUnmaximized(QWidget* window) {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    new StaysUnmaximized(window);
  }
}

std::optional<std::filesystem::path> SelectDirectory(const std::string& caption,
                                                     const std::filesystem::path& start) {
  // Files are listed too (not only folders), so that the player sees the saves that tell the
  // game's folder; only a folder can be taken.
  const QString chosen = QFileDialog::getExistingDirectory(
      nullptr, toQString(caption),
      start.empty() ? QDir::homePath() : QString::fromStdString(start.string()),
      QFileDialog::Options());
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

// ---------------------------------------------------------------------------------------------
// TForm

namespace {

// The form's window; it owns every widget of the form.
struct FormWindowPart final : NativeControl {
  ~FormWindowPart() override { delete widget; }
  bool framed = false;
  bool focusMarkShown = false;
  QMetaObject::Connection focusConnection;
};

FormWindowPart& windowPartOf(const TForm* form) {
  return static_cast<FormWindowPart&>(form->Native());
}

// The design position where the window fits on its screen, else the nearest one where all of
// it is on the screen (a large scale on a small screen). Run before the window is shown and
// again once the window manager has given it its frame, whose size only then is known.
void keepOnScreen(QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const TPoint place =
      placeOnScreen({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                    {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  const QPoint shift(place.X - frame.left(), place.Y - frame.top());
  if (!shift.isNull()) window->move(window->pos() + shift);
}

class FormWindow final : public QWidget {
 public:
  explicit FormWindow(TForm* form) : form_(form) {}

 protected:
  bool focusNextPrevChild(bool next) override {
    dispatch([&] { form_->SelectNext(next); });
    return true;
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      FormWindowPart& part = windowPartOf(form_);
      if (!part.framed) {
        part.framed = true;
        keepOnScreen(this);
      }
      Backend::activate(form_);
    }
    return QWidget::event(event);
  }

 private:
  TForm* form_;
};

// Gives every widget below `parent` the font it inherits, as its own: an application style
// sheet stops fonts from passing down, and the design's layout needs the design's font.
void fixInheritedFonts(QWidget* parent) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(parent->font());
    fixInheritedFonts(widget);
  }
}

}  // namespace

TForm::TForm() : TWinControl(nullptr, nullptr) {
  form_ = this;
  auto* part = new FormWindowPart;
  SetNative(NativeControlPtr(part));
  QWidget* window = new FormWindow(this);
  part->widget = window;
  part->focusTarget = window;
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
  keepUnmaximized(window);
  // Alt+F4 closes the window also where no window manager does it.
  auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window);
  QObject::connect(closeKey, &QShortcut::activated, window, [window] { window->close(); });
  // The first arrival of the focus in the window is its activation too.
  part->focusConnection = QObject::connect(qApp, &QApplication::focusChanged, window,
                                           [this, part, window](QWidget*, QWidget* now) {
                                             if (now == nullptr || now->window() != window) return;
                                             if (!part->focusMarkShown) {
                                               part->focusMarkShown = true;
                                               // The focus mark shows from the start, as on the
                                               // platform, not only once a key has moved the focus;
                                               // Qt hides it for the focus an activation gives.
                                               window->setAttribute(Qt::WA_KeyboardFocusChange);
                                               now->update();
                                             }
                                             activate();
                                           });
}

TForm::~TForm() {
  QObject::disconnect(windowPartOf(this).focusConnection);
  SetNative(nullptr);  // the widgets go before the controls that wrap them
}

std::string TForm::Caption() const {
  return fromQString(widgetOf(this)->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
  widgetOf(this)->setWindowTitle(toQString(caption));
}
void TForm::SetPosition(int left, int top) {
  widgetOf(this)->move(left, top);
}
void TForm::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  widgetOf(this)->setFixedSize(width, height);
}

namespace {

// Orders the widgets below `parent` as they read on the screen, column by column and top to
// bottom within each (the design's columns: the presets from "Pre Warp" down, the slots from
// "Slot 1"), rather than in the order they were made. A screen reader lists them in that order;
// the widgets do not overlap, so nothing else changes.
void stackInReadingOrder(QWidget* parent) {
  std::vector<QWidget*> widgets;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow()) widgets.push_back(widget);
  }
  std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
    return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y());
  });
  for (QWidget* widget : widgets) {
    widget->raise();
    stackInReadingOrder(widget);
  }
}

}  // namespace

void TForm::Show() {
  QWidget* window = widgetOf(this);
  stackInReadingOrder(window);
  // Without a style sheet the fonts pass down by themselves, and setting each again would cost
  // a good part of the start.
  if (!qApp->styleSheet().isEmpty()) fixInheritedFonts(window);
  if (TWinControl* first = FirstTabStop()) first->SetFocus();
  keepOnScreen(window);
  window->show();
  window->raise();
  window->activateWindow();
}

void TForm::Close() {
  widgetOf(this)->close();
}

// ---------------------------------------------------------------------------------------------
// TApplication

namespace {

// What a pressed mouse button holds: popups, a grab, a button held down.
void releaseMouseCapture() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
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

int signalPipe[2] = {-1, -1};

void onSessionEnd(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// A log-off or shutdown (SIGTERM, SIGHUP) stops the program at once, with exit status 0; the
// signal is turned into an event, since the handler itself may do next to nothing.
void endSessionOnSignals(TApplication& application) {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&application] {
    char byte;
    while (::read(signalPipe[0], &byte, 1) > 0) {
    }
    application.Terminate();
  });
  struct sigaction action {};
  action.sa_handler = onSessionEnd;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationDisplayName(toQString(title.substr(0, 255)));
}

std::filesystem::path TApplication::ExeName() {
  return std::filesystem::path(QCoreApplication::applicationFilePath().toStdString());
}

void TApplication::Run() {
  endSessionOnSignals(*this);
  // OnIdle: the loop has served every waiting event and is about to sleep.
  QMetaObject::Connection idle;
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
    idle = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, qApp,
                            [this] { raise(OnIdle, this); });
  }
  if (mainForm_) {
    // Closing the main window ends the program, whatever other windows are open.
    struct QuitWhenClosed : QObject {
      using QObject::QObject;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) QCoreApplication::quit();
        return false;
      }
    };
    QWidget* window = widgetOf(mainForm_.get());
    window->installEventFilter(new QuitWhenClosed(window));
    mainForm_->Show();
  }
  QApplication::exec();
  QObject::disconnect(idle);
}

void TApplication::ShowException(const std::exception& failure) {
  releaseMouseCapture();
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  // The box belongs to the window that was active (else the main window): transient for it,
  // minimised and restored with it, never in the task bar on its own, and without a minimise
  // button of its own, so that it cannot be lost while it holds the program.
  QWidget* owner = active ? active.data() : mainForm_ ? widgetOf(mainForm_.get()) : nullptr;
  const QString title = toQString(title_.substr(0, 255));
  QMessageBox box(
      QMessageBox::Critical, title, QString::fromLocal8Bit(failureBoxText(failure)),
      QMessageBox::Ok, owner,
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  keepUnmaximized(&box);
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

void ShowApplicationError(const std::exception& failure) {
  const QString text = QString::fromLocal8Bit(applicationErrorText(failure).c_str());
  QMessageBox box(QMessageBox::Critical, "Application Error", text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  keepUnmaximized(&box);
  box.exec();
}

}  // namespace quorvane::vcl
