// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <iostream>

#include "vcl/application.h"

namespace quorvane::app {

namespace {

int signalPipe[2] = {-1, -1};

void onSessionEnd(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// A log-off or shutdown (SIGTERM, SIGHUP) stops the program at once, with exit status 0; the
// signal is turned into an event, since the handler itself may do next to nothing.
void endSessionOnSignals(vcl::TApplication& application) {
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

std::unique_ptr<ui::TForm1> makeMainWindow() {
  return std::make_unique<ui::TForm1>();
}

int runApplication(const FormFactory& makeForm) {
  vcl::TApplication application;
  application.SetTitle("Quorvane");
  endSessionOnSignals(application);
  try {
    application.CreateForm(ui::Form1, makeForm);
  } catch (const std::exception& failure) {
    std::cerr << vcl::applicationErrorText(failure) << "\n";
    vcl::ShowApplicationError(failure);
    return 1;
  }
  application.Run();
  ui::Form1 = nullptr;
  return 0;
}

}  // namespace quorvane::app
