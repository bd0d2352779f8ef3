// SPDX-License-Identifier: MIT
// The extra controls on the system's own: the bevelled panel, a window class of our own, and the
// radio group's frame, a group box.

#include "vcl/extctrls.h"

#include <windows.h>

#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::ansiOf;
using win32::bind;
using win32::controlAt;
using win32::createNative;
using win32::handleOf;
using win32::textOf;

// ---------------------------------------------------------------------------------------------
// TPanel

namespace {

constexpr wchar_t kPanelClass[] = L"QuorvanePanel";

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    if (auto* panel = static_cast<TPanel*>(controlAt(window))) {
      RECT area;
      GetClientRect(window, &area);
      // Each bevel one pixel wide, the outer one first.
      const TBevelCut cuts[2] = {panel->BevelOuter(), panel->BevelInner()};
      const UINT lowered[2] = {BDR_SUNKENOUTER, BDR_SUNKENINNER};
      const UINT raised[2] = {BDR_RAISEDOUTER, BDR_RAISEDINNER};
      for (int i = 0; i < 2; ++i) {
        if (cuts[i] == TBevelCut::bvNone) continue;
        DrawEdge(context, &area, cuts[i] == TBevelCut::bvLowered ? lowered[i] : raised[i],
                 BF_RECT | BF_ADJUST);
      }
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TPanel::TPanel(TWinControl* parent)
    : TWinControl(parent, createNative(parent, NativeKind::Container,
                                       win32::windowClassOf(kPanelClass, panelProc), "",
                                       WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

void TPanel::AlignToClient() {
  SetBounds(0, 0, Parent()->Width(), Parent()->Height());
}

// A window not made yet paints its bevels when it is.
void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  if (Native().hwnd != nullptr) InvalidateRect(Native().hwnd, nullptr, TRUE);
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  if (Native().hwnd != nullptr) InvalidateRect(Native().hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, createNative(parent, NativeKind::Container, L"BUTTON", caption,
                                       BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)) {
  bind(this);
}

}  // namespace quorvane::vcl
