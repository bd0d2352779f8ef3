// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "vcl/controls.h"

namespace quorvane::vcl {

// The application object: its title, its main window, the event loop and the failure box.
class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  std::string Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates the main window with `make` and keeps it in `form`, which is left empty (and the
  // window freed) if creation fails; the failure passes on.
  template <typename Form, typename Make>
  void CreateForm(Form*& form, Make make) {
    form = nullptr;
    std::unique_ptr<Form> created = make();
    form = created.get();
    mainForm_ = std::move(created);
  }
  TForm* MainForm() const { return mainForm_.get(); }

  // Shows and activates the main window and serves events until it is closed.
  void Run();

  // The failure box for a failure that escaped a handler: the message with a period appended,
  // captioned with the title, one OK button and the stop icon, modal to the whole program;
  // the windows it disabled are enabled again afterwards and the focus returns.
  void ShowException(const std::exception& failure);

  // Ends the program as a log-off or shutdown does: the event loop stops at once.
  void Terminate();

 private:
  std::string title_;
  std::unique_ptr<TForm> mainForm_;
};

// The one application object of the program, while it exists.
extern TApplication* Application;

// The box for a failure outside event handling (while the main window is being created):
// "Application Error", "Exception <kind> in module <program> at <address>." and the message.
void ShowApplicationError(const std::exception& failure);
// Its text, for the box and for standard error.
std::string applicationErrorText(const std::exception& failure);

// The name of the kind of a failure, as the last-resort report shows it.
std::string failureKind(const std::exception& failure);

}  // namespace quorvane::vcl
