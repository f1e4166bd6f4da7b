// A text range as assistive technology holds it: a tracked range of the provider's text,
// answered from the portable range arithmetic and the editor's view.
#include <algorithm>
#include <new>

#include "editor/access/editor_provider.h"
#include "editor/access/text_units.h"
#include "editor/memo_ex.h"

namespace {
// Our own ranges answer this interface identifier with themselves, so that a range handed
// back by a client is known to be one of ours before it is used.
constexpr IID IidEditorRange = {0x9b2f6c1e, 0x4a57, 0x4d0e, {0x8f, 0x3a, 0x52, 0xc6, 0xd1, 0xe7, 0xa0, 0xb4}};

class TRangeProvider final : public ITextRangeProvider {
 public:
  TRangeProvider(TEditorProvider& Provider, int Start, int End)
      : FProvider(&Provider), FRange(Provider.Tracker(), Start, End) {
    FProvider->AddRef();
  }
  TRangeProvider(const TRangeProvider& Other) : FProvider(Other.FProvider), FRange(Other.FRange) {
    FProvider->AddRef();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IidTextRangeProvider || riid == IidEditorRange) {
      *ppv = static_cast<ITextRangeProvider*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG refs = InterlockedDecrement(&FRefs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = new (std::nothrow) TRangeProvider(*this);
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = FALSE;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    const TRangeProvider* other = Ours(range);
    if (other == nullptr) return E_INVALIDARG;
    // Ranges of another provider (another editor) are never equal to ours.
    *pRetVal = other->FProvider == FProvider && other->Start() == Start() && other->End() == End();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                             ITextRangeProvider* targetRange,
                                             TextPatternRangeEndpoint targetEndpoint, int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    const TRangeProvider* other = Ours(targetRange);
    if (other == nullptr || other->FProvider != FProvider) return E_INVALIDARG;
    *pRetVal = Endpoint(endpoint) - other->Endpoint(targetEndpoint);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override {
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit)) return E_INVALIDARG;
    FRange.ExpandToUnit(*Lines(), static_cast<TTextUnit>(unit));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attributeId, VARIANT val, BOOL,
                                          ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    // Every attribute told is the same over the whole text: the range has it or has none.
    VARIANT own;
    VariantInit(&own);
    if (FAILED(GetAttributeValue(attributeId, &own))) return E_INVALIDARG;
    const bool same =
        own.vt == val.vt && own.vt != VT_UNKNOWN && VarCmp(&own, &val, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
    VariantClear(&own);
    return same ? Clone(pRetVal) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                     ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    std::string needle = WideToAnsi(text, static_cast<int>(SysStringLen(text)));
    if (needle.empty()) return E_INVALIDARG;
    std::string haystack = FRange.Text(*Lines());
    if (ignoreCase) {
      CharUpperBuffA(needle.data(), static_cast<DWORD>(needle.size()));
      CharUpperBuffA(haystack.data(), static_cast<DWORD>(haystack.size()));
    }
    const size_t found = backward ? haystack.rfind(needle) : haystack.find(needle);
    if (found == std::string::npos) return S_OK;
    const int at = Start() + static_cast<int>(found);
    *pRetVal = FProvider->MakeRange(at, at + static_cast<int>(needle.size()));
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attributeId, VARIANT* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    VariantInit(pRetVal);
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    switch (attributeId) {
      case UIA_FontNameAttributeId: {
        const std::wstring name = AnsiToWide(editor->Font().Name());
        pRetVal->vt = VT_BSTR;
        pRetVal->bstrVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        return S_OK;
      }
      case UIA_FontSizeAttributeId:
        pRetVal->vt = VT_R8;
        pRetVal->dblVal = editor->Font().Size();
        return S_OK;
      case UIA_IsReadOnlyAttributeId:
        pRetVal->vt = VT_BOOL;
        pRetVal->boolVal = editor->ReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      default: {
        IUnknown* notSupported = nullptr;
        if (FAILED(UiaGetReservedNotSupportedValue(&notSupported))) return S_OK;
        pRetVal->vt = VT_UNKNOWN;
        pRetVal->punkVal = notSupported;
        return S_OK;
      }
    }
  }
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    // One rectangle per visible line the range touches, from its first to its last column
    // there (an empty range: a rectangle of no width where it stands), in screen pixels.
    const TEditorStrings& lines = *Lines();
    std::vector<double> values;
    const int start = Start(), end = End();
    const TCaretPos first = TextOffsetToCaret(lines, start), last = TextOffsetToCaret(lines, end);
    const int top = std::max(first.Y, editor->TopLine);
    const int bottom =
        std::min({last.Y, editor->TopLine + editor->VisibleLineCount - 1, lines.VisualLineCount() - 1});
    for (int y = top; y <= bottom; ++y) {
      const int lineEnd = static_cast<int>(lines.GetLineText(y).size());
      const int from = y == first.Y ? first.X : 0;
      int to = y == last.Y ? last.X : lineEnd;
      if (to <= from && start != end) continue;  // the range only touches this line's start
      const int left = std::max(from, editor->LeftCol),
                right = std::min(to, editor->LeftCol + editor->VisibleColCount);
      if (right < left) continue;
      RECT a = editor->CellRect(left - editor->LeftCol, y - editor->TopLine);
      RECT b = editor->CellRect(right - editor->LeftCol, y - editor->TopLine);
      POINT origin{0, 0};
      ClientToScreen(editor->Handle(), &origin);
      values.insert(values.end(), {double(origin.x + a.left), double(origin.y + a.top),
                                   double(b.left - a.left), double(a.bottom - a.top)});
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) SafeArrayPutElement(array, &i, &values[i]);
    *pRetVal = array;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    *pRetVal = FProvider;
    FProvider->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (maxLength < -1) return E_INVALIDARG;
    // A byte gives at least one UTF-16 unit, so maxLength bytes are enough to read.
    std::wstring text =
        AnsiToWide(FRange.Text(*Lines(), maxLength < 0 ? std::string::npos : size_t(maxLength)));
    if (maxLength >= 0 && text.size() > size_t(maxLength)) text.resize(size_t(maxLength));
    *pRetVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit)) return E_INVALIDARG;
    *pRetVal = FRange.Move(*Lines(), static_cast<TTextUnit>(unit), count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                               int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit)) return E_INVALIDARG;
    *pRetVal = FRange.MoveEndpointByUnit(*Lines(), Which(endpoint), static_cast<TTextUnit>(unit), count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                ITextRangeProvider* targetRange,
                                                TextPatternRangeEndpoint targetEndpoint) override {
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    const TRangeProvider* other = Ours(targetRange);
    if (other == nullptr || other->FProvider != FProvider) return E_INVALIDARG;
    FRange.SetEndpoint(Which(endpoint), other->Endpoint(targetEndpoint));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Select() override {
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    // The editor's selection from the start over the range's characters (an offset inside
    // a CR LF taken at the CR), the caret at its end.
    const int start = UnitFloor(*Lines(), TTextUnit::Character, Start());
    const int end = UnitFloor(*Lines(), TTextUnit::Character, End());
    try {
      editor->SetSelectionStart(start + 1);
      editor->SetSelectionLength(end - start);
    } catch (...) {
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return UIA_E_INVALIDOPERATION; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return UIA_E_INVALIDOPERATION; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override {
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    const TCaretPos at = TextOffsetToCaret(*Lines(), alignToTop ? Start() : End());
    try {
      editor->ScrollTo(editor->LeftCol, alignToTop ? at.Y : std::max(at.Y - editor->VisibleLineCount + 1, 0));
    } catch (...) {
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~TRangeProvider() { FProvider->Release(); }

  const TEditorStrings* Lines() const {
    TCustomMemoEx* editor = FProvider->Editor();
    return editor != nullptr ? &editor->Lines() : nullptr;
  }
  int Start() const { return FRange.Start(*Lines()); }
  int End() const { return FRange.End(*Lines()); }
  static TEndpoint Which(TextPatternRangeEndpoint E) {
    return E == TextPatternRangeEndpoint_End ? TEndpoint::End : TEndpoint::Start;
  }
  int Endpoint(TextPatternRangeEndpoint E) const { return FRange.Endpoint(*Lines(), Which(E)); }
  static bool ValidUnit(TextUnit Unit) { return Unit >= TextUnit_Character && Unit <= TextUnit_Document; }
  static const TRangeProvider* Ours(ITextRangeProvider* Range) {
    if (Range == nullptr) return nullptr;
    IUnknown* own = nullptr;
    if (FAILED(Range->QueryInterface(IidEditorRange, reinterpret_cast<void**>(&own)))) return nullptr;
    own->Release();
    return static_cast<const TRangeProvider*>(static_cast<ITextRangeProvider*>(own));
  }

  LONG FRefs = 1;
  TEditorProvider* FProvider;
  TTrackedRange FRange;
};
}  // namespace

ITextRangeProvider* TEditorProvider::MakeRange(int Start, int End) {
  return new (std::nothrow) TRangeProvider(*this, Start, End);
}
