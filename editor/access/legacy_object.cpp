// The Active Accessibility objects of the editor: thin answers from the provider's editor.
#include "editor/access/legacy_object.h"

#include <algorithm>
#include <new>
#include <string>

#include "editor/access/com_object.h"
#include "editor/access/editor_provider.h"
#include "editor/memo_ex.h"

namespace {
// A visual line's value is given up to this many bytes (a line without word wrap can be
// the whole text).
constexpr size_t LineValueLimit = 65536;

// The type is tested before the number, as lVal means something only in a VT_I4 variant. An empty
// variant or a child id of 1 is refused, which the callers answer with E_INVALIDARG.
bool IsSelf(const VARIANT& Child) { return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF; }

// One class plays both objects, told apart by FKind. It keeps the provider and never the editor:
// each method that needs the editor asks FProvider->Editor() again, since a client may hold the
// object longer than the window lives and then gets E_FAIL.
class TLegacyObject final : public TComObject<IAccessible> {
 public:
  // The reference taken here is given back in the destructor, so the provider can still be asked,
  // and say that its editor is gone, for as long as a client holds this object.
  TLegacyObject(TEditorProvider& Provider, LONG Kind) : FProvider(&Provider), FKind(Kind) {
    FProvider->AddRef();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // IDispatch is listed because IAccessible derives from it and get_accParent hands the client
    // object out through that interface.
    return Answer(riid, ppv, {IID_IUnknown, IID_IDispatch, IID_IAccessible});
  }

  // IDispatch: the object is read through its own interface only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo != nullptr) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override {
    if (ppdispParent == nullptr) return E_POINTER;
    *ppdispParent = nullptr;
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    return Guarded([&]() -> HRESULT {
      // The client's parent is the editor's window object; the caret's, the client.
      if (FKind == OBJID_CARET) {
        *ppdispParent = MakeLegacyObject(*FProvider, OBJID_CLIENT);
        // The new object's single reference passes to the client, so there is neither an AddRef
        // nor a Release here.
        return *ppdispParent != nullptr ? S_OK : E_OUTOFMEMORY;
      }
      return AccessibleObjectFromWindow(editor->Handle(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                        reinterpret_cast<void**>(ppdispParent));
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* pcountChildren) override {
    if (pcountChildren == nullptr) return E_POINTER;
    *pcountChildren = 0;
    // The count is 0 either way; only the result tells a client whether the editor is still there.
    return FProvider->Editor() != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** ppdispChild) override {
    if (ppdispChild == nullptr) return E_POINTER;
    *ppdispChild = nullptr;
    return E_INVALIDARG;  // no children
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override {
    // The caret object answers S_OK with an empty name, not an error; the checks on pointer,
    // connection and child are made in Text.
    return Text(varChild, pszName, [this](TCustomMemoEx&) {
      return FKind == OBJID_CLIENT ? FProvider->NameText() : std::string();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override {
    // This comes before the checks in Text, so the caret object gives the same answer for a
    // foreign child id and after the window went.
    if (FKind != OBJID_CLIENT) {
      if (pszValue != nullptr) *pszValue = nullptr;
      return DISP_E_MEMBERNOTFOUND;
    }
    // The caret's visual line: what an older reader says as the caret moves.
    return Text(varChild, pszValue, [](TCustomMemoEx& editor) {
      const TEditorStrings& lines = editor.Lines();
      // A caret row outside the visual lines reads as empty text instead of reaching GetLineText:
      // with 5 lines the rows 0 to 4 are read, and row 5 is not.
      if (editor.CaretY < 0 || editor.CaretY >= lines.VisualLineCount()) return std::string();
      std::string line = lines.GetLineText(editor.CaretY);
      // The cut is made on the bytes, before the conversion, so that an unwrapped giant line is
      // not converted whole at each caret move.
      if (line.size() > LineValueLimit) line.resize(LineValueLimit);
      return line;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override {
    return Nothing(varChild, pszDescription);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override {
    if (pvarRole == nullptr) return E_POINTER;
    // The variant is emptied before the checks that can fail, so a client that clears it after an
    // error finds nothing to free.
    VariantInit(pvarRole);
    if (FProvider->Editor() == nullptr) return E_FAIL;
    if (!IsSelf(varChild)) return E_INVALIDARG;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = FKind == OBJID_CLIENT ? ROLE_SYSTEM_TEXT : ROLE_SYSTEM_CARET;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override {
    if (pvarState == nullptr) return E_POINTER;
    VariantInit(pvarState);
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    if (!IsSelf(varChild)) return E_INVALIDARG;
    // GetFocus sees only the calling thread's focus, which is enough because the provider's calls
    // run on the editor's window thread.
    const bool focused = GetFocus() == editor->Handle();
    // The flags add up: an enabled, visible, focused, read-only client object gives FOCUSABLE
    // 0x100000, FOCUSED 0x4 and READONLY 0x40, together 0x100044.
    LONG state = 0;
    if (FKind == OBJID_CLIENT) {
      if (editor->Enabled()) state |= STATE_SYSTEM_FOCUSABLE;
      if (!editor->Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
      if (focused) state |= STATE_SYSTEM_FOCUSED;
      if (editor->ReadOnly()) state |= STATE_SYSTEM_READONLY;
    } else if (!focused) {
      state |= STATE_SYSTEM_INVISIBLE;  // the caret is shown only with the focus
    }
    // This holds for both kinds, and also when the editor itself is shown but a parent window is
    // hidden.
    if (!IsWindowVisible(editor->Handle())) state |= STATE_SYSTEM_INVISIBLE;
    pvarState->vt = VT_I4;
    pvarState->lVal = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override {
    return Nothing(varChild, pszHelp);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT, LONG* pidTopic) override {
    if (pszHelpFile != nullptr) *pszHelpFile = nullptr;
    if (pidTopic != nullptr) *pidTopic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override {
    return Nothing(varChild, pszKeyboardShortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override {
    if (pvarChild == nullptr) return E_POINTER;
    VariantInit(pvarChild);
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    // Without the focus the variant stays VT_EMPTY with S_OK, which tells the client that nothing
    // in here has it. The caret object always answers so.
    if (FKind == OBJID_CLIENT && GetFocus() == editor->Handle()) {
      pvarChild->vt = VT_I4;
      pvarChild->lVal = CHILDID_SELF;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override {
    if (pvarChildren == nullptr) return E_POINTER;
    VariantInit(pvarChildren);
    return FProvider->Editor() != nullptr ? S_OK : E_FAIL;  // no children to select
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override {
    if (pszDefaultAction != nullptr) *pszDefaultAction = nullptr;
    return IsSelf(varChild) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flagsSelect, VARIANT varChild) override {
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    if (!IsSelf(varChild)) return E_INVALIDARG;
    // The flags must be exactly SELFLAG_TAKEFOCUS. A combination with another flag, such as
    // SELFLAG_TAKESELECTION (1 + 2 = 3), is refused whole, and the focus does not move.
    if (FKind != OBJID_CLIENT || flagsSelect != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    return Guarded([&] {
      editor->SetFocus();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                        VARIANT varChild) override {
    // All four pointers are checked before the first write, so a refused call leaves each of the
    // client's variables as it was.
    if (pxLeft == nullptr || pyTop == nullptr || pcxWidth == nullptr || pcyHeight == nullptr)
      return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    if (!IsSelf(varChild)) return E_INVALIDARG;
    // Held as corners and told as position and size: a box from (100, 50) to (102, 66) goes out as
    // 100, 50, 2, 16.
    RECT box{};
    if (FKind == OBJID_CLIENT) {
      GetWindowRect(editor->Handle(), &box);
    } else {
      // The system caret's box, when it is the editor's.
      GUITHREADINFO info{};
      // The call fails unless the structure's size is filled in first.
      info.cbSize = sizeof info;
      // A thread has one caret at most, and it may belong to another window. The client then gets
      // S_FALSE with four zeros, which accHitTest takes as a miss.
      if (!GetGUIThreadInfo(GetCurrentThreadId(), &info) || info.hwndCaret != editor->Handle())
        return S_FALSE;
      // The caret's rectangle is relative to the client area of its window; the mapping below
      // treats it as two points and turns both into screen coordinates.
      box = info.rcCaret;
      MapWindowPoints(editor->Handle(), nullptr, reinterpret_cast<POINT*>(&box), 2);
    }
    *pxLeft = box.left;
    *pyTop = box.top;
    *pcxWidth = box.right - box.left;
    *pcyHeight = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* pvarEndUpAt) override {
    // Neighbours are the window's; a reader finds them through the parent.
    if (pvarEndUpAt != nullptr) VariantInit(pvarEndUpAt);
    return FProvider->Editor() != nullptr ? S_FALSE : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) override {
    if (pvarChild == nullptr) return E_POINTER;
    VariantInit(pvarChild);
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    LONG x = 0, y = 0, w = 0, h = 0;
    // Built by hand to pass the IsSelf test in accLocation, then reused as the answer on a hit. It
    // holds a plain number, so nothing needs clearing.
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // Only S_OK comes with a real box; S_FALSE means that the editor has no caret now.
    if (accLocation(&x, &y, &w, &h, self) != S_OK) return S_FALSE;
    // The right and bottom edges are outside: with x = 100 and w = 2, the points 100 and 101 hit
    // and 102 misses.
    if (xLeft < x || yTop < y || xLeft >= x + w || yTop >= y + h) return S_FALSE;
    *pvarChild = self;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override {
    return IsSelf(varChild) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  ~TLegacyObject() { FProvider->Release(); }

  // A text property read from the editor and converted from its code page.
  template <class Read>
  HRESULT Text(const VARIANT& Child, BSTR* Out, Read&& ReadBytes) {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    // ReadBytes runs only after the pointer, the connection and the child have passed, so the
    // readers given by get_accName and get_accValue need no null test of their own.
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return E_FAIL;
    if (!IsSelf(Child)) return E_INVALIDARG;
    // MakeBstr throws when memory runs out; Guarded makes that E_OUTOFMEMORY, and Out is still
    // null because it is assigned last.
    return Guarded([&] {
      *Out = FProvider->MakeBstr(ReadBytes(*editor));
      return S_OK;
    });
  }
  // For the properties the editor does not have: S_FALSE with a null string says "no such text",
  // while a lost editor or a wrong child is still told as an error.
  HRESULT Nothing(const VARIANT& Child, BSTR* Out) {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    if (FProvider->Editor() == nullptr) return E_FAIL;
    return IsSelf(Child) ? S_FALSE : E_INVALIDARG;
  }

  TEditorProvider* FProvider;
  // OBJID_CLIENT or OBJID_CARET. The methods that differ by kind test for OBJID_CLIENT and treat
  // the rest as the caret, except get_accParent, which tests for OBJID_CARET; a third kind would
  // need each of these places looked at.
  LONG FKind;
};
}  // namespace

// COM objects free themselves on their last Release.
IAccessible* MakeLegacyObject(TEditorProvider& Provider, LONG ObjectId) {
  return new (std::nothrow) TLegacyObject(Provider, ObjectId);
}

LRESULT AnswerLegacyRequest(TEditorProvider& Provider, LONG ObjectId, WPARAM WParam) {
  IAccessible* object = MakeLegacyObject(Provider, ObjectId);
  if (object == nullptr) return 0;
  // The system takes its own reference for the client, so the one from MakeLegacyObject is
  // released right after, whether this worked or not.
  const LRESULT result = LresultFromObject(IID_IAccessible, WParam, object);
  object->Release();
  // A negative result is an error code, not an object; it becomes 0, the answer to WM_GETOBJECT
  // that says no object is offered.
  return result < 0 ? 0 : result;
}
