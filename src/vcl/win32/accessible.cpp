// SPDX-License-Identifier: MIT
// What a screen reader reads of a control on the system's own windows (MSAA, which UI
// Automation reads too): the system's own object for the control's window, with the name the
// control was given and what the system's object cannot know of it.

#include <oleacc.h>
#include <windows.h>

#include <string>

#include "vcl/controls.h"
#include "vcl/spin.h"
#include "vcl/win32/native.h"

namespace quorvane::vcl {

using win32::textOf;

namespace {

BSTR bstrOf(const std::wstring& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

bool isSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The role of the control's kind, as the system's own objects give it for these classes.
long roleOf(NativeKind kind) {
  switch (kind) {
    case NativeKind::Button:
      return ROLE_SYSTEM_PUSHBUTTON;
    case NativeKind::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case NativeKind::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case NativeKind::ComboBox:
      return ROLE_SYSTEM_COMBOBOX;
    case NativeKind::ListBox:
      return ROLE_SYSTEM_LIST;
    case NativeKind::Edit:
      return ROLE_SYSTEM_SPINBUTTON;  // the only field is the spin edit's
    case NativeKind::Container:
      return ROLE_SYSTEM_GROUPING;
    case NativeKind::Form:
      break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The system's own object for a control's client area, with what it cannot know: the name the
// control was given, and, where the system knows the window only as a client area (a system
// without an object for its class), its kind's role and checked state and a menu's current
// item as its value. The spin edit's field is one spin button with the field's value and its
// range as the description; its arrows carry the same name and value (their own position is a
// resting point that means nothing). Everything else is the system's object's answer.
class ControlAccessible final : public IAccessible {
 public:
  ControlAccessible(IAccessible* system, HWND window) : system_(system), window_(window) {}
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // What else the system's object offers (IEnumVARIANT for its children, IOleWindow) is its.
    return system_->QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      system_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return system_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const TWinControl* control = self(child);
    if (control == nullptr || control->Native().accessibleName.empty())
      return system_->get_accName(child, name);
    *name = bstrOf(control->Native().accessibleName);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const HRESULT own = system_->get_accRole(child, role);
    const TWinControl* control = self(child);
    if (control == nullptr || !isField(control)) return own;
    const NativeKind kind = control->Native().kind;
    const bool generic = SUCCEEDED(own) && role->vt == VT_I4 && role->lVal == ROLE_SYSTEM_CLIENT;
    if (kind != NativeKind::Edit && !generic) return own;
    VariantClear(role);
    role->vt = VT_I4;
    role->lVal = roleOf(kind);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT own = system_->get_accState(child, state);
    const TWinControl* control = self(child);
    if (control == nullptr || !isField(control) || FAILED(own) || state->vt != VT_I4) return own;
    const NativeKind kind = control->Native().kind;
    if ((kind == NativeKind::CheckBox || kind == NativeKind::RadioButton) &&
        SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED)
      state->lVal |= STATE_SYSTEM_CHECKED;
    return own;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const TWinControl* control = self(child);
    if (control != nullptr && control->Native().kind == NativeKind::Edit) {
      *value = bstrOf(textOf(control->Native().hwnd));
      return S_OK;
    }
    const HRESULT own = system_->get_accValue(child, value);
    if (control != nullptr && control->Native().kind == NativeKind::ComboBox && own != S_OK) {
      if (SUCCEEDED(own)) SysFreeString(*value);
      *value = bstrOf(textOf(window_));  // a drop-down list's text is its current item
      return S_OK;
    }
    return own;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    const TWinControl* control = self(child);
    if (control == nullptr || control->Native().kind != NativeKind::Edit)
      return system_->get_accDescription(child, description);
    const auto* spin = static_cast<const TSpinEdit*>(control);
    *description =
        bstrOf(std::to_wstring(spin->MinValue()) + L" to " + std::to_wstring(spin->MaxValue()));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return system_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return system_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  ~ControlAccessible() = default;
  // The control, when the question is about the window itself and the control still has it: a
  // screen reader may keep the object after the window is gone, and then gets the system's
  // object's answers alone.
  const TWinControl* self(const VARIANT& child) const {
    return isSelf(child) ? win32::controlAt(window_) : nullptr;
  }
  // The control's own window, not the spin edit's arrows.
  bool isField(const TWinControl* control) const { return window_ == control->Native().hwnd; }

  LONG references_ = 1;
  IAccessible* system_;
  HWND window_;
};

}  // namespace

namespace win32 {

LRESULT accessibleObject(HWND window, const TWinControl* control, WPARAM flags) {
  // Every control but the form: also one without a name of its own gets its kind's role where
  // the system's object knows only a generic one (Wine's for push and radio buttons).
  if (control->Native().kind == NativeKind::Form) return 0;
  // The object is handed over through COM: the window's thread takes part in it from the first
  // question on, for as long as it runs.
  static thread_local const HRESULT apartment =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)apartment;
  IAccessible* system = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&system))))
    return 0;
  auto* object = new ControlAccessible(system, window);
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object);
  object->Release();
  return result < 0 ? 0 : result;
}

bool isClientObjectQuery(LPARAM objectId) {
  return static_cast<LONG>(static_cast<DWORD>(objectId)) == OBJID_CLIENT;
}

}  // namespace win32
}  // namespace quorvane::vcl
