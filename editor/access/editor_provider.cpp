// The editor's element and its Text pattern, answered from the editor's state.
#include "editor/access/editor_provider.h"

#include <algorithm>
#include <new>

#include "editor/access/text_units.h"
#include "editor/memo_ex.h"

namespace {
BSTR MakeBstr(const std::string& Text) {
  const std::wstring wide = AnsiToWide(Text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void SetBool(VARIANT* Value, bool B) {
  Value->vt = VT_BOOL;
  Value->boolVal = B ? VARIANT_TRUE : VARIANT_FALSE;
}

// A one-dimensional array of the given interface pointers (each gets a reference).
SAFEARRAY* ArrayOf(std::initializer_list<IUnknown*> Items) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(Items.size()));
  if (array == nullptr) return nullptr;
  LONG index = 0;
  for (IUnknown* item : Items) SafeArrayPutElement(array, &index, item), ++index;
  return array;
}
}  // namespace

std::wstring AnsiToWide(const std::string& Text) {
  if (Text.empty()) return {};
  const int size = static_cast<int>(Text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, Text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToAnsi(const wchar_t* Text, int Length) {
  if (Text == nullptr || Length <= 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, Text, Length, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, Text, Length, ansi.data(), size, nullptr, nullptr);
  return ansi;
}

// COM objects free themselves on their last Release; this is the one place that makes one.
TEditorProvider* TEditorProvider::Create(TCustomMemoEx& Editor) { return new TEditorProvider(Editor); }

TEditorProvider::TEditorProvider(TCustomMemoEx& Editor) : FEditor(&Editor) {
  RaiseEvent = [](IRawElementProviderSimple* provider, EVENTID event) {
    if (UiaClientsAreListening()) UiaRaiseAutomationEvent(provider, event);
  };
  FEditor->Lines().Watcher = &FTracker;
}

TEditorProvider::~TEditorProvider() = default;

void TEditorProvider::Raise(EVENTID Event) {
  if (FEditor != nullptr && RaiseEvent) RaiseEvent(this, Event);
}

void TEditorProvider::Disconnect() {
  if (FEditor == nullptr) return;
  if (FEditor->Lines().Watcher == &FTracker) FEditor->Lines().Watcher = nullptr;
  FEditor = nullptr;
  UiaDisconnectProvider(this);
}

HRESULT TEditorProvider::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IidRawElementProviderSimple)
    *ppv = static_cast<IRawElementProviderSimple*>(this);
  else if (riid == IidTextProvider)
    *ppv = static_cast<ITextProvider*>(this);
  else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG TEditorProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }

ULONG TEditorProvider::Release() {
  const LONG refs = InterlockedDecrement(&FRefs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

HRESULT TEditorProvider::get_ProviderOptions(ProviderOptions* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal =
      static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
  return S_OK;
}

HRESULT TEditorProvider::GetPatternProvider(PATTERNID patternId, IUnknown** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  if (patternId == UIA_TextPatternId) {
    *pRetVal = static_cast<ITextProvider*>(this);
    AddRef();
  }
  return S_OK;
}

HRESULT TEditorProvider::GetPropertyValue(PROPERTYID propertyId, VARIANT* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  VariantInit(pRetVal);
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  TCustomMemoEx& editor = *FEditor;
  switch (propertyId) {
    case UIA_ControlTypePropertyId:
      pRetVal->vt = VT_I4;
      pRetVal->lVal = UIA_DocumentControlTypeId;
      break;
    case UIA_NamePropertyId:
      pRetVal->vt = VT_BSTR;
      pRetVal->bstrVal = MakeBstr(editor.AccessibleName.empty() ? editor.Name() : editor.AccessibleName);
      break;
    case UIA_AutomationIdPropertyId:
      pRetVal->vt = VT_BSTR;
      pRetVal->bstrVal = MakeBstr(editor.Name());
      break;
    // What a reader says of the state; the Value pattern's read-only flag tells the same.
    case UIA_ItemStatusPropertyId:
      pRetVal->vt = VT_BSTR;
      pRetVal->bstrVal = MakeBstr(editor.ReadOnly() ? "read-only" : "");
      break;
    case UIA_ValueIsReadOnlyPropertyId: SetBool(pRetVal, editor.ReadOnly()); break;
    case UIA_HasKeyboardFocusPropertyId: SetBool(pRetVal, GetFocus() == editor.Handle()); break;
    case UIA_IsKeyboardFocusablePropertyId: SetBool(pRetVal, editor.Enabled()); break;
    case UIA_IsEnabledPropertyId: SetBool(pRetVal, editor.Enabled()); break;
    case UIA_IsControlElementPropertyId:
    case UIA_IsContentElementPropertyId:
    case UIA_IsTextPatternAvailablePropertyId: SetBool(pRetVal, true); break;
    case UIA_IsPasswordPropertyId: SetBool(pRetVal, false); break;
    case UIA_BoundingRectanglePropertyId: {
      RECT rect{};
      GetWindowRect(editor.Handle(), &rect);
      SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 4);
      if (array == nullptr) return E_OUTOFMEMORY;
      const double values[4] = {double(rect.left), double(rect.top), double(rect.right - rect.left),
                                double(rect.bottom - rect.top)};
      for (LONG i = 0; i < 4; ++i) SafeArrayPutElement(array, &i, const_cast<double*>(&values[i]));
      pRetVal->vt = VT_R8 | VT_ARRAY;
      pRetVal->parray = array;
      break;
    }
    default: break;  // VT_EMPTY: the host's provider answers the rest
  }
  return S_OK;
}

HRESULT TEditorProvider::get_HostRawElementProvider(IRawElementProviderSimple** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return UiaHostProviderFromHwnd(FEditor->Handle(), pRetVal);
}

HRESULT TEditorProvider::GetSelection(SAFEARRAY** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  const TCustomMemoEx& editor = *FEditor;
  const TEditorStrings& lines = editor.Lines();
  int start = CaretToTextOffset(lines, editor.CaretX, editor.CaretY), end = start;
  if (editor.HasSelection) {
    start = CaretToTextOffset(lines, editor.SelBegX, editor.SelBegY);
    end = CaretToTextOffset(lines, editor.SelEndX, editor.SelEndY);
  }
  ITextRangeProvider* range = MakeRange(start, end);
  if (range == nullptr) return E_OUTOFMEMORY;
  *pRetVal = ArrayOf({range});
  range->Release();
  return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TEditorProvider::GetVisibleRanges(SAFEARRAY** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  const TCustomMemoEx& editor = *FEditor;
  const TEditorStrings& lines = editor.Lines();
  const int last =
      std::min(editor.TopLine + std::max(editor.VisibleLineCount, 1), lines.VisualLineCount()) - 1;
  int start = lines.GetTextLength(), end = start;
  if (editor.TopLine <= last) {
    start = CaretToTextOffset(lines, 0, editor.TopLine);
    end = UnitNext(lines, TTextUnit::Line, CaretToTextOffset(lines, 0, last));
  }
  ITextRangeProvider* range = MakeRange(start, end);
  if (range == nullptr) return E_OUTOFMEMORY;
  *pRetVal = ArrayOf({range});
  range->Release();
  return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TEditorProvider::RangeFromChild(IRawElementProviderSimple*, ITextRangeProvider** pRetVal) {
  // The text has no embedded elements.
  if (pRetVal != nullptr) *pRetVal = nullptr;
  return E_INVALIDARG;
}

HRESULT TEditorProvider::RangeFromPoint(UiaPoint point, ITextRangeProvider** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  POINT at{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
  ScreenToClient(FEditor->Handle(), &at);
  const TCaretPos caret = FEditor->PixelToCaret(at.x, at.y);
  const int offset = CaretToTextOffset(FEditor->Lines(), caret.X, caret.Y);
  *pRetVal = MakeRange(offset, offset);
  return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TEditorProvider::get_DocumentRange(ITextRangeProvider** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  *pRetVal = MakeRange(0, FEditor->Lines().GetTextLength());
  return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TEditorProvider::get_SupportedTextSelection(SupportedTextSelection* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = SupportedTextSelection_Single;
  return S_OK;
}
