// The editor's element, its Text and Value patterns, answered from the editor's state.
#include "editor/access/editor_provider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "editor/access/text_units.h"
#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"

namespace {
// VARIANT_TRUE is -1, not 1, so the bool is mapped by hand rather than assigned; a plain 1 could
// fail a client's comparison with VARIANT_TRUE.
void SetBool(VARIANT* Value, bool B) {
  Value->vt = VT_BOOL;
  Value->boolVal = B ? VARIANT_TRUE : VARIANT_FALSE;
}

// A one-dimensional array of the given interface pointers (each gets a reference).
SAFEARRAY* ArrayOf(std::initializer_list<IUnknown*> Items) {
  // The caller owns the array and hands it on to the client. Running out of memory is thrown as
  // bad_alloc, not returned as null, so callers need no check.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(Items.size()));
  if (array == nullptr) throw std::bad_alloc();
  LONG index = 0;
  for (IUnknown* item : Items) SafeArrayPutElement(array, &index, item), ++index;
  return array;
}

// A one-range array answered to a client (the range's own reference is let go).
HRESULT AnswerOneRange(ITextRangeProvider* Range, SAFEARRAY** Out) {
  if (Range == nullptr) return E_OUTOFMEMORY;
  // Holds the reference the range came with. SafeArrayPutElement adds one for the array, so
  // dropping this one on return leaves the array as the holder; if ArrayOf throws, the range is
  // let go as well.
  std::unique_ptr<IUnknown, TComRelease> own(Range);
  *Out = ArrayOf({Range});
  return S_OK;
}

// A rectangle as UI Automation gives one: left, top, width, height.
void SetRect(VARIANT* Value, const RECT& R) {
  // Left 10, top 20, right 110, bottom 70 become 10, 20, 100, 50. The VARIANT gets its type only
  // once the array exists, so a throw leaves Value as it was; CheckProperties relies on that when
  // it clears up.
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 4);
  if (array == nullptr) throw std::bad_alloc();
  double values[4] = {double(R.left), double(R.top), double(R.right - R.left), double(R.bottom - R.top)};
  for (LONG i = 0; i < 4; ++i) SafeArrayPutElement(array, &i, &values[i]);
  Value->vt = VT_R8 | VT_ARRAY;
  Value->parray = array;
}

// Screen coordinates, as GetWindowRect gives them. If the call fails, the rectangle stays all
// zeros.
RECT WindowBounds(HWND Window) {
  RECT rect{};
  GetWindowRect(Window, &rect);
  return rect;
}

// A screen coordinate from a client's double, whatever its size (NaN: 0).
LONG ScreenCoordinate(double V) {
  // NaN must be caught before the clamp, which would let it through. Converting a double that LONG
  // cannot hold is undefined, and 1e9 on either side still fits in 32 bits.
  if (std::isnan(V)) return 0;
  return static_cast<LONG>(std::clamp(V, -1e9, 1e9));
}
}  // namespace

// COM objects free themselves on their last Release; this is the one place that makes one.
TEditorProvider* TEditorProvider::Create(TCustomMemoEx& Editor) { return new TEditorProvider(Editor); }

// Both raisers are callable members, so they can be replaced or emptied; the defaults stay silent
// while no client listens. The bounds and read-only flag taken here are what CheckProperties
// compares with, so its first call tells only what changed since. The editor is given the address
// of FTracker, which Disconnect must take back before this object dies.
TEditorProvider::TEditorProvider(TCustomMemoEx& Editor) : FEditor(&Editor) {
  RaiseEvent = [](IRawElementProviderSimple* provider, EVENTID event) {
    if (UiaClientsAreListening()) UiaRaiseAutomationEvent(provider, event);
  };
  RaisePropertyChange = [](IRawElementProviderSimple* provider, PROPERTYID property, const VARIANT& old,
                           const VARIANT& now) {
    if (UiaClientsAreListening()) UiaRaiseAutomationPropertyChangedEvent(provider, property, old, now);
  };
  FBounds = WindowBounds(Editor.Handle());
  FReadOnly = Editor.ReadOnly();
  FEditor->SetSpanWatcher(&FTracker);
}

TEditorProvider::~TEditorProvider() = default;

// Does nothing after Disconnect, or when RaiseEvent has been emptied.
void TEditorProvider::Raise(EVENTID Event) {
  if (FEditor != nullptr && RaiseEvent) RaiseEvent(this, Event);
}

// Compares the editor with the values last told and raises a property event for each difference,
// so it can be called after any change of state and costs little when nothing differs.
void TEditorProvider::CheckProperties() noexcept {
  if (FEditor == nullptr) return;
  // A change is told when it can be: without memory for the event's values it goes untold
  // (the editor's own operation does not fail for it), and is told with the next one.
  try {
    const RECT bounds = WindowBounds(FEditor->Handle());
    if (!EqualRect(&bounds, &FBounds)) {
      VARIANT old, now;
      VariantInit(&old);
      VariantInit(&now);
      try {
        SetRect(&old, FBounds);
        SetRect(&now, bounds);
      } catch (...) {
        // If the second SetRect threw, old already owns an array and must be cleared; if the first
        // threw, old is still VT_EMPTY and clearing it does nothing. now cannot own anything here.
        VariantClear(&old);
        throw;
      }
      // Stored only after both values were built, so a throw above keeps the old bounds and the
      // next call finds the difference again.
      FBounds = bounds;
      if (RaisePropertyChange) RaisePropertyChange(this, UIA_BoundingRectanglePropertyId, old, now);
      VariantClear(&old);
      VariantClear(&now);
    }
    if (FEditor->ReadOnly() != FReadOnly) {
      // The flag is flipped first, so the old value is its opposite: an editor that has just
      // become read-only gives FReadOnly true, old false, now true.
      FReadOnly = !FReadOnly;
      VARIANT old, now;
      SetBool(&old, !FReadOnly);
      SetBool(&now, FReadOnly);
      if (RaisePropertyChange) RaisePropertyChange(this, UIA_ValueIsReadOnlyPropertyId, old, now);
      // The item status says the same to a reader in another process.
      old.vt = now.vt = VT_BSTR;
      old.bstrVal = SysAllocString(FReadOnly ? L"" : L"read-only");
      now.bstrVal = SysAllocString(FReadOnly ? L"read-only" : L"");
      // A null string means there was no memory for it, and the status event is then skipped.
      // SysFreeString accepts null, so both can be freed either way.
      if (old.bstrVal != nullptr && now.bstrVal != nullptr && RaisePropertyChange)
        RaisePropertyChange(this, UIA_ItemStatusPropertyId, old, now);
      SysFreeString(old.bstrVal);
      SysFreeString(now.bstrVal);
    }
  } catch (...) {
  }
}

// Clients may keep references long after the window is gone, so the object lives on without an
// editor, and methods that need one answer UIA_E_ELEMENTNOTAVAILABLE. FEditor is cleared before
// UiaDisconnectProvider, so a call arriving meanwhile already finds no editor. A second Disconnect
// returns at once.
void TEditorProvider::Disconnect() {
  if (FEditor == nullptr) return;
  FEditor->SetSpanWatcher(nullptr);
  FEditor = nullptr;
  UiaDisconnectProvider(this);
}

// The lead-byte table of a double-byte code page, or null when the page is single-byte or the
// editor is gone. The 256 flags are cached and refilled only when the page's id differs from the
// cached one. The pointer leads into this object, so its contents change with a later page.
const TLeadBytes* TEditorProvider::Lead() {
  if (FEditor == nullptr) return nullptr;
  const TCodePage& page = FEditor->DocumentCodePage();
  if (!page.IsDoubleByte()) return nullptr;
  if (FLeadPage != page.Id()) {
    for (int c = 0; c < 256; ++c)
      FLead[static_cast<size_t>(c)] = page.IsLeadByte(static_cast<unsigned char>(c));
    FLeadPage = page.Id();
  }
  return &FLead;
}

// After Disconnect a default TCodePage does the conversion, so callers need not check for an
// editor first.
std::wstring TEditorProvider::Wide(std::string_view Bytes) const {
  return FEditor != nullptr ? FEditor->DocumentCodePage().ToWide(Bytes) : TCodePage().ToWide(Bytes);
}

bool TEditorProvider::Bytes(std::wstring_view Wide, std::string& Out) const {
  return FEditor != nullptr ? FEditor->DocumentCodePage().FromWideExact(Wide, Out)
                            : TCodePage().FromWideExact(Wide, Out);
}

// The caller owns the string. The length is passed explicitly, so a zero character inside the text
// does not cut it short.
BSTR TEditorProvider::MakeBstr(std::string_view Bytes) const {
  const std::wstring wide = Wide(Bytes);
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

// Needs a live editor: callers check FEditor first, as GetPropertyValue does.
std::string TEditorProvider::NameText() const {
  return FEditor->AccessibleName.empty() ? FEditor->Name() : FEditor->AccessibleName;
}

ITextRangeProvider* TEditorProvider::MakeCaretRange(int X, int Y) {
  const TEditorStrings& lines = FEditor->Lines();
  const int offset = CaretToTextOffset(lines, X, Y);
  // A line outside the text has no end to measure from, so only the offset is used.
  if (Y < 0 || Y >= lines.VisualLineCount()) return MakeRange(offset, offset);
  // At a soft wrap's cut the offset names the lower line's start; a caret on the upper
  // line stands at that line's end. A caret past a line's end stands in its blank space.
  const bool atLineEnd = TextOffsetToCaret(lines, offset).Y > Y;
  const int lineLength = static_cast<int>(lines.GetLineView(Y).Text.size());
  // The last argument is the caret's distance from the line's end: on a line of 10, X 14 passes 4
  // and X 3 passes -7, so a value above zero means blank space.
  return MakeRange(offset, offset, atLineEnd, X - lineLength);
}

// Rounds up so that a partly shown last line counts: height 100 with cells of 16 gives 115 / 16 =
// 7. The cell is at least 1 to avoid dividing by zero.
int TEditorProvider::ShownLines() const {
  const int height = FEditor->Client->TextHeight();
  const int cell = std::max(FEditor->CellHeight, 1);
  return (height + cell - 1) / cell;
}

// Each interface is a different base of this object, so the cast chooses the pointer handed out.
// IUnknown must give the same pointer every time, as COM clients compare it to tell objects apart;
// here it goes through IRawElementProviderSimple.
HRESULT TEditorProvider::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IidRawElementProviderSimple)
    *ppv = static_cast<IRawElementProviderSimple*>(this);
  else if (riid == IidTextProvider || riid == IidTextProvider2)
    *ppv = static_cast<ITextProvider2*>(this);
  else if (riid == IidValueProvider)
    *ppv = static_cast<IValueProvider*>(this);
  else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG TEditorProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }

ULONG TEditorProvider::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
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
  if (patternId == UIA_TextPatternId || patternId == UIA_TextPattern2Id)
    *pRetVal = static_cast<ITextProvider2*>(this);
  else if (patternId == UIA_ValuePatternId)
    *pRetVal = static_cast<IValueProvider*>(this);
  // All patterns are this one object, so one reference covers whichever was chosen. An unsupported
  // pattern is null with S_OK, not an error.
  if (*pRetVal != nullptr) AddRef();
  return S_OK;
}

HRESULT TEditorProvider::GetPropertyValue(PROPERTYID propertyId, VARIANT* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  VariantInit(pRetVal);
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] {
    TCustomMemoEx& editor = *FEditor;
    // Filled locally and copied out at the end, so a failure on the way leaves the client's
    // VARIANT empty.
    VARIANT value;
    VariantInit(&value);
    switch (propertyId) {
      case UIA_ControlTypePropertyId:
        value.vt = VT_I4;
        value.lVal = UIA_DocumentControlTypeId;
        break;
      case UIA_NamePropertyId:
        value.bstrVal = MakeBstr(NameText());
        value.vt = VT_BSTR;
        break;
      case UIA_AutomationIdPropertyId:
        value.bstrVal = MakeBstr(editor.Name());
        value.vt = VT_BSTR;
        break;
      // What a reader says of the state; the Value pattern's read-only flag tells the same.
      case UIA_ItemStatusPropertyId:
        value.bstrVal = MakeBstr(editor.ReadOnly() ? "read-only" : "");
        value.vt = VT_BSTR;
        break;
      case UIA_ValueIsReadOnlyPropertyId: SetBool(&value, editor.ReadOnly()); break;
      case UIA_ValueValuePropertyId: {
        // Writes the string straight into the VARIANT, so the Value property and the Value pattern
        // share the same length limit.
        HRESULT result = get_Value(&value.bstrVal);
        if (FAILED(result)) return result;
        value.vt = VT_BSTR;
        break;
      }
      case UIA_HasKeyboardFocusPropertyId: SetBool(&value, GetFocus() == editor.Handle()); break;
      case UIA_IsKeyboardFocusablePropertyId: SetBool(&value, editor.Enabled()); break;
      case UIA_IsEnabledPropertyId: SetBool(&value, editor.Enabled()); break;
      case UIA_IsControlElementPropertyId:
      case UIA_IsContentElementPropertyId:
      case UIA_IsTextPatternAvailablePropertyId:
      case UIA_IsTextPattern2AvailablePropertyId:
      case UIA_IsValuePatternAvailablePropertyId: SetBool(&value, true); break;
      case UIA_IsPasswordPropertyId: SetBool(&value, false); break;
      case UIA_BoundingRectanglePropertyId: SetRect(&value, WindowBounds(editor.Handle())); break;
      default: break;  // VT_EMPTY: the host's provider answers the rest
    }
    *pRetVal = value;
    return S_OK;
  });
}

HRESULT TEditorProvider::get_HostRawElementProvider(IRawElementProviderSimple** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] { return UiaHostProviderFromHwnd(FEditor->Handle(), pRetVal); });
}

HRESULT TEditorProvider::GetSelection(SAFEARRAY** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] {
    const TCustomMemoEx& editor = *FEditor;
    // Without a selection the client gets an empty range at the caret, which is how it learns
    // where the caret is.
    if (!editor.HasSelection) return AnswerOneRange(MakeCaretRange(editor.CaretX, editor.CaretY), pRetVal);
    const TEditorStrings& lines = editor.Lines();
    return AnswerOneRange(MakeRange(CaretToTextOffset(lines, editor.SelBegX, editor.SelBegY),
                                    CaretToTextOffset(lines, editor.SelEndX, editor.SelEndY)),
                          pRetVal);
  });
}

HRESULT TEditorProvider::GetVisibleRanges(SAFEARRAY** pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] {
    const TCustomMemoEx& editor = *FEditor;
    const TEditorStrings& lines = editor.Lines();
    // With TopLine 10, 7 shown lines and 12 lines in all, last is min(17, 12) - 1 = 11. If TopLine
    // lies beyond the text, last falls below it and the answer is an empty range at the text's
    // end.
    const int last = std::min(editor.TopLine + std::max(ShownLines(), 1), lines.VisualLineCount()) - 1;
    int start = lines.GetTextLength(), end = start;
    if (editor.TopLine <= last) {
      start = CaretToTextOffset(lines, 0, editor.TopLine);
      end = UnitNext(lines, TTextUnit::Line, CaretToTextOffset(lines, 0, last));
    }
    return AnswerOneRange(MakeRange(start, end), pRetVal);
  });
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
  return Guarded([&] {
    TCustomMemoEx& editor = *FEditor;
    POINT at{ScreenCoordinate(point.x), ScreenCoordinate(point.y)};
    ScreenToClient(editor.Handle(), &at);
    // A point outside the text area is taken at its nearest shown text.
    const RECT area = editor.Client->TextRect();
    // Rows below the last shown line are cut off too: with top 0, 7 lines of 16 end at 112, but an
    // area bottom of 100 wins and y stops at 99.
    const int shownBottom = area.top + std::max(ShownLines(), 1) * editor.CellHeight;
    // Right and bottom edges are exclusive, hence the - 1. The inner max keeps the upper bound
    // from falling below the lower one in an empty area, where std::clamp would be undefined.
    at.x = std::clamp<LONG>(at.x, area.left, std::max(area.left, area.right - 1));
    at.y = std::clamp<LONG>(at.y, area.top,
                            std::max<LONG>(area.top, std::min<LONG>(area.bottom, shownBottom) - 1));
    const TCaretPos caret = editor.PixelToCaret(at.x, at.y);
    *pRetVal = MakeCaretRange(caret.X, caret.Y);
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  });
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

HRESULT TEditorProvider::RangeFromAnnotation(IRawElementProviderSimple*, ITextRangeProvider** pRetVal) {
  // The text carries no annotations.
  if (pRetVal != nullptr) *pRetVal = nullptr;
  return E_INVALIDARG;
}

HRESULT TEditorProvider::GetCaretRange(BOOL* isActive, ITextRangeProvider** pRetVal) {
  if (isActive == nullptr || pRetVal == nullptr) return E_POINTER;
  *isActive = FALSE;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] {
    *pRetVal = MakeCaretRange(FEditor->CaretX, FEditor->CaretY);
    // isActive is set only after the range exists, so a failure leaves it FALSE.
    if (*pRetVal == nullptr) return E_OUTOFMEMORY;
    *isActive = GetFocus() == FEditor->Handle();
    return S_OK;
  });
}

HRESULT TEditorProvider::SetValue(LPCWSTR val) {
  if (val == nullptr) return E_POINTER;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  if (FEditor->ReadOnly()) return UIA_E_INVALIDOPERATION;
  if (!FEditor->Enabled()) return UIA_E_ELEMENTNOTENABLED;
  return Guarded([&] {
    std::string text;
    // Converted before the editor is touched: a value that the document's code page cannot hold
    // exactly is refused and the text stays as it was.
    if (!Bytes(val, text)) return E_INVALIDARG;
    FEditor->SetText(text);
    return S_OK;
  });
}

HRESULT TEditorProvider::get_Value(BSTR* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = nullptr;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  return Guarded([&] {
    // The text up to the limit, ending on a whole character.
    const TEditorStrings& lines = FEditor->Lines();
    // The minimum is taken in size_t and never exceeds the text length, so it fits an int again.
    // Lead() lets the cut step back when it would fall between the two bytes of a double-byte
    // character.
    const int limit =
        static_cast<int>(std::min<size_t>(ValueLimit, static_cast<size_t>(lines.GetTextLength())));
    *pRetVal = MakeBstr(TextBetween(lines, 0, UnitFloor(lines, TTextUnit::Character, limit, Lead())));
    return S_OK;
  });
}

HRESULT TEditorProvider::get_IsReadOnly(BOOL* pRetVal) {
  if (pRetVal == nullptr) return E_POINTER;
  *pRetVal = FALSE;
  if (FEditor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
  *pRetVal = FEditor->ReadOnly();
  return S_OK;
}
