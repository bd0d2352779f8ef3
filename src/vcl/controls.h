// SPDX-License-Identifier: MIT
#pragma once

// Our stand-in for the platform class library. Each control is a small class over a native
// control of the toolkit underneath (Qt widgets on Linux, the system's own controls on
// Windows), with the semantics the window relies on. Controls are created with `new`, given
// their parent, and owned by the form they belong to. Only the backends see the toolkit.

#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/dispatch.h"

namespace quorvane::vcl {

class TForm;

// What the backend keeps for a control: its native control and whatever else it is made of.
// Defined by each backend.
struct NativeControl;
struct NativeControlDeleter {
  void operator()(NativeControl* native) const;
};
using NativeControlPtr = std::unique_ptr<NativeControl, NativeControlDeleter>;

// The backend's own code, which may reach the steps that the controls keep private
// (vcl/backend_access.h).
class Backend;

// A control with a native window of its own, inside a parent control.
class TWinControl : public TObject {
 public:
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;
  ~TWinControl() override;

  TWinControl* Parent() const { return parent_; }
  TForm* Form() const { return form_; }
  NativeControl& Native() const { return *native_; }

  // Position and size in the parent's client area, in pixels at 96 dpi (the backend scales
  // them for a screen of another resolution).
  void SetBounds(int left, int top, int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  // Whether Tab stops here; a radio button is a tab stop exactly while it is checked.
  virtual bool TabStop() const { return tabStop_; }
  bool Visible() const;
  void SetVisible(bool visible);
  // Visible and enabled, with its parents, and able to hold the focus.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
  // Font by family and character height in pixels at 96 dpi; children without a font of their
  // own take it.
  void SetFont(const std::string& family, int pixelHeight);
  // The height of a line of the control's text, in pixels at 96 dpi.
  int TextHeight() const;
  // The name a screen reader gives the control, where its caption (if any) does not tell it
  // apart; the caption shown stays.
  void SetAccessibleName(const std::string& name);

  // The children in tab order.
  std::vector<TWinControl*> TabList() const;
  // The arrow keys: the focus goes to the previous or next control of the same parent in tab
  // order, wrapping around, whether it is a tab stop or not.
  void SelectNextSibling(bool forward);

 protected:
  // `parent` is null only for a form, which gives its own native control with SetNative.
  TWinControl(TWinControl* parent, NativeControlPtr native);
  void SetNative(NativeControlPtr native) { native_ = std::move(native); }
  // Called when the arrow keys bring the focus here; a radio button becomes checked.
  virtual void FocusedByArrowKey() {}
  // Gives this control the focus as Tab (forward) or Shift+Tab does.
  void FocusByKey(bool forward);

 private:
  friend class TForm;
  friend class Backend;
  TWinControl* parent_;
  TForm* form_;
  NativeControlPtr native_;
  std::vector<TWinControl*> children_;
  int tabOrder_;
  bool tabStop_ = false;
  int width_ = 0;
  int height_ = 0;
};

// The caption its native control shows: a button's text, a group box's title. Defined by each
// backend.
std::string nativeCaption(const TWinControl& control);

}  // namespace quorvane::vcl
