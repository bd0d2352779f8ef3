// SPDX-License-Identifier: MIT
#pragma once

// Forms and the application: the top-level window, the application object with its event
// loop and failure box, the folder picker, and the last-resort report.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/controls.h"

namespace quorvane::vcl {

// Where a window of `wanted`'s size goes so that all of it is on `screen`: `wanted`'s place
// when it fits, else the nearest place that does.
TPoint placeOnScreen(const TRect& wanted, const TRect& screen);

// A top-level window with a fixed frame: it can be minimised and closed, not resized or
// maximised. OnActivate is raised the first time the window takes the focus, never again.
class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetPosition(int left, int top);
  void SetClientSize(int width, int height);
  // Shows the window, activates it and gives the focus to the first tab stop.
  void Show();
  void Close();
  bool Activated() const { return activated_; }
  // Tab and Shift+Tab: the next or previous tab stop of the whole window, depth first.
  void SelectNext(bool forward);
  // Every control of the window in tab order, depth first.
  std::vector<TWinControl*> TabOrderList() const;
  // The first control in tab order that is a tab stop and can take the focus, if any.
  TWinControl* FirstTabStop() const;

  TNotifyEvent OnActivate;

 private:
  friend class TWinControl;
  friend class Backend;
  void adopt(TWinControl* control) { owned_.emplace_back(control); }
  // The first arrival of the focus in the window; raises OnActivate the first time only.
  void activate();
  // The controls of the window. The backend destroys the native window first, so that no
  // part of it outlives the control that wraps it.
  std::vector<std::unique_ptr<TWinControl>> owned_;
  bool activated_ = false;
};

// The application object: its title, its main window, the event loop and the failure box.
class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  std::string Title() const { return title_; }
  void SetTitle(const std::string& title);
  // The program's own file.
  static std::filesystem::path ExeName();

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

  // Raised each time the event loop has served every waiting event and is about to sleep.
  TNotifyEvent OnIdle;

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

// The text a failure box shows: the message and a period, always.
std::string failureBoxText(const std::exception& failure);

// Asks the user for a folder in the system's folder picker titled `caption`, owned by no
// window, starting at `start` (empty: the home folder, or the system's choice), listing the
// files as well; nothing when the user cancels.
std::optional<std::filesystem::path> SelectDirectory(const std::string& caption,
                                                     const std::filesystem::path& start);

}  // namespace quorvane::vcl
