// A text range as assistive technology holds it: a tracked range of the provider's text,
// answered from the portable range arithmetic and the editor's view.
#include <algorithm>
#include <new>
#include <vector>

#include "editor/access/com_object.h"
#include "editor/access/editor_provider.h"
#include "editor/access/text_units.h"
#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"

namespace {
// Our own ranges answer this interface identifier with themselves, so that a range handed
// back by a client is known to be one of ours before it is used.
constexpr IID IidEditorRange = {0x9b2f6c1e, 0x4a57, 0x4d0e, {0x8f, 0x3a, 0x52, 0xc6, 0xd1, 0xe7, 0xa0, 0xb4}};

// A range keeps zero-based byte offsets in FRange and asks the provider for the text at each call.
// The methods that read the text first test Lines(), which is null once the editor is gone, and
// only then use Start, End or Endpoint, which do not test it. Arguments from the client are
// checked before the range is changed.
class TRangeProvider final : public TComObject<ITextRangeProvider> {
 public:
  // The last two arguments matter to Boxes only while the range is empty: they tell it which of
  // two places on the screen the same offset stands for.
  TRangeProvider(TEditorProvider& Provider, int Start, int End, bool AtLineEnd, int ColumnsBeyond)
      : FProvider(&Provider), FRange(Provider.Tracker(), Start, End) {
    FRange.SetAtLineEnd(AtLineEnd);
    FRange.SetColumnsBeyond(ColumnsBeyond);
    // Taken last: if a step before it threw, no destructor would run to give the reference back.
    FProvider->AddRef();
  }
  // The base is built anew and not copied, so the clone starts with its own reference count
  // whatever the original's is.
  TRangeProvider(const TRangeProvider& Other)
      : TComObject(), FProvider(Other.FProvider), FRange(Other.FRange) {
    FProvider->AddRef();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return Answer(riid, ppv, {IID_IUnknown, IidTextRangeProvider, IidEditorRange});
  }

  HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = new (std::nothrow) TRangeProvider(*this);
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  // Only the offsets count. Two empty ranges at the same offset are equal even when one stands at
  // the end of a wrapped line and the other at the start of the next.
  HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = FALSE;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    // A range of another provider (another editor) cannot be compared, as in CompareEndpoints.
    const TRangeProvider* other = Ours(range);
    if (other == nullptr || other->FProvider != FProvider) return E_INVALIDARG;
    *pRetVal = other->Start() == Start() && other->End() == End();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                             ITextRangeProvider* targetRange,
                                             TextPatternRangeEndpoint targetEndpoint, int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    const TRangeProvider* other = Ours(targetRange);
    if (other == nullptr || other->FProvider != FProvider || !ValidEndpoint(endpoint) ||
        !ValidEndpoint(targetEndpoint))
      return E_INVALIDARG;
    return Guarded([&] {
      // The distance in UTF-16 units, as the client counts the text.
      const int from = other->Endpoint(targetEndpoint), to = Endpoint(endpoint);
      // The sign is put on from the order of the offsets: positive when this endpoint lies after
      // the target. With two double-byte characters between target offset 2 and own offset 6 the
      // result is 2, and with the roles swapped it is -2, not the 4 bytes.
      const long long units = Utf16Length(*Lines(), from, to, FProvider->Lead());
      *pRetVal = static_cast<int>(to < from ? -units : units);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override {
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit)) return E_INVALIDARG;
    return Guarded([&] {
      // The cast relies on TTextUnit having the same values as the system's TextUnit; ValidUnit
      // has already refused numbers outside that list. The same holds in Move and
      // MoveEndpointByUnit.
      FRange.ExpandToUnit(*Lines(), static_cast<TTextUnit>(unit), FProvider->Lead());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attributeId, VARIANT val, BOOL,
                                          ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    // Every attribute told is the same over the whole text: the range has it or has none.
    VARIANT own;
    VariantInit(&own);
    // The same method that answers clients gives the value, so an attribute added there can be
    // searched for without a change here.
    const HRESULT read = GetAttributeValue(attributeId, &own);
    if (read == E_OUTOFMEMORY) return read;
    if (FAILED(read)) return E_INVALIDARG;
    // The types must agree before the values are compared: a client asking for size 12 as VT_I4
    // does not match the VT_R8 12.0 told here. VT_UNKNOWN marks an attribute that is not
    // supported, which matches nothing.
    const bool same =
        own.vt == val.vt && own.vt != VT_UNKNOWN && VarCmp(&own, &val, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
    // Frees the font name's string or releases the "not supported" object; it must come after the
    // comparison.
    VariantClear(&own);
    // No match is no error: the client gets S_OK and a null range.
    return same ? Clone(pRetVal) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                     ITextRangeProvider** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    // A null BSTR has length 0 too, so this refuses both. An empty needle would match at every
    // offset.
    if (SysStringLen(text) == 0) return E_INVALIDARG;
    return Guarded([&] {
      // A needle the document's code page cannot hold exactly is found nowhere.
      std::string needle;
      if (!FProvider->Bytes(std::wstring_view(text, SysStringLen(text)), needle)) return S_OK;
      // Only the range's own text is searched, so a match cannot reach outside it, and the
      // positions found count from the range's start.
      std::string haystack = FRange.Text(*Lines());
      // Both sides are turned to upper case. Positions found in the changed copy are used as
      // offsets in the document below, so the conversion has to keep every character's length in
      // bytes.
      if (ignoreCase) {
        const TCodePage& page = FProvider->Editor()->DocumentCodePage();
        page.UpperInPlace(needle);
        page.UpperInPlace(haystack);
      }
      // A match starts and ends on whole characters (a double-byte page's trail byte is no start).
      const TLeadBytes* lead = FProvider->Lead();
      const int start = Start();
      // An offset is on a whole character when rounding it down to a character leaves it
      // unchanged. With two-byte characters at 10 and 12, a two-byte needle found at 11 is made of
      // one's trail byte and the next one's lead byte; 11 rounds down to 10, so it is refused. The
      // end is tested in the same way.
      auto whole = [&](size_t at) {
        const int from = start + static_cast<int>(at), to = from + static_cast<int>(needle.size());
        return lead == nullptr || (UnitFloor(*Lines(), TTextUnit::Character, from, lead) == from &&
                                   UnitFloor(*Lines(), TTextUnit::Character, to, lead) == to);
      };
      size_t found = backward ? haystack.rfind(needle) : haystack.find(needle);
      while (found != std::string::npos && !whole(found)) {
        // After a refused match the search goes on one byte further, not a whole needle, since a
        // true match may overlap the refused one. Going backward, position 0 must end the search:
        // 0 - 1 would wrap to the largest number, and rfind would start again from the end,
        // without end.
        if (backward)
          found = found == 0 ? std::string::npos : haystack.rfind(needle, found - 1);
        else
          found = haystack.find(needle, found + 1);
      }
      if (found == std::string::npos) return S_OK;
      // Back to document offsets: with the range starting at 100, a 3-byte needle found at 7 gives
      // the range 107 .. 110.
      const int at = start + static_cast<int>(found);
      *pRetVal = FProvider->MakeRange(at, at + static_cast<int>(needle.size()));
      return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  // The answers come from the editor and not from the range's offsets, so each range of a document
  // gives the same ones; FindAttribute builds on this.
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attributeId, VARIANT* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    VariantInit(pRetVal);
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    return Guarded([&] {
      switch (attributeId) {
        case UIA_FontNameAttributeId: {
          // A font's name is the system's, in the system's code page.
          const std::wstring name = TCodePage().ToWide(editor->Font().Name());
          BSTR value = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
          // The type is set only once the string exists, so that a failure leaves the variant
          // empty and not a VT_BSTR without a string.
          if (value == nullptr) return E_OUTOFMEMORY;
          pRetVal->vt = VT_BSTR;
          pRetVal->bstrVal = value;
          return S_OK;
        }
        case UIA_FontSizeAttributeId:
          pRetVal->vt = VT_R8;
          pRetVal->dblVal = editor->Font().Size();
          return S_OK;
        case UIA_IsReadOnlyAttributeId:
          pRetVal->vt = VT_BOOL;
          // VARIANT_TRUE is -1, so the bool is translated and not assigned as it is.
          pRetVal->boolVal = editor->ReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
          return S_OK;
        default: {
          // The system's reserved object tells the client that the attribute is not supported, as
          // opposed to having an empty value. The reference passes to the variant, and clearing
          // that releases it.
          IUnknown* notSupported = nullptr;
          if (FAILED(UiaGetReservedNotSupportedValue(&notSupported))) return S_OK;
          pRetVal->vt = VT_UNKNOWN;
          pRetVal->punkVal = notSupported;
          return S_OK;
        }
      }
    });
  }
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    return Guarded([&] {
      *pRetVal = Boxes(*editor);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    *pRetVal = FProvider;
    // The client will release what it was given, so the pointer goes out with a reference of its
    // own.
    FProvider->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = nullptr;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    // -1 asks for the whole text; other negative lengths are refused.
    if (maxLength < -1) return E_INVALIDARG;
    return Guarded([&] {
      // A UTF-16 unit takes one byte of a single-byte page and at most two of a double-byte
      // one, so that many bytes are enough to read.
      const size_t bytes = maxLength < 0
                               ? std::string::npos
                               : static_cast<size_t>(maxLength) * (FProvider->Lead() != nullptr ? 2 : 1);
      std::wstring text = FProvider->Wide(FRange.Text(*Lines(), bytes));
      // The bytes read can hold more units than asked for: a length of 10 on a double-byte page
      // reads up to 20 bytes, which is 10 units if all characters are double-byte but 20 if none
      // is.
      if (maxLength >= 0 && text.size() > size_t(maxLength)) text.resize(size_t(maxLength));
      *pRetVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit)) return E_INVALIDARG;
    return Guarded([&] {
      *pRetVal = FRange.Move(*Lines(), static_cast<TTextUnit>(unit), count, FProvider->Lead());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                               int* pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = 0;
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!ValidUnit(unit) || !ValidEndpoint(endpoint)) return E_INVALIDARG;
    return Guarded([&] {
      *pRetVal = FRange.MoveEndpointByUnit(*Lines(), Which(endpoint), static_cast<TTextUnit>(unit), count,
                                           FProvider->Lead());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                ITextRangeProvider* targetRange,
                                                TextPatternRangeEndpoint targetEndpoint) override {
    if (!Lines()) return UIA_E_ELEMENTNOTAVAILABLE;
    const TRangeProvider* other = Ours(targetRange);
    if (other == nullptr || other->FProvider != FProvider || !ValidEndpoint(endpoint) ||
        !ValidEndpoint(targetEndpoint))
      return E_INVALIDARG;
    // The target's offset is read before this range changes, so a range may be its own target;
    // that is how a client collapses one, by moving its end to its own start.
    FRange.SetEndpoint(Which(endpoint), other->Endpoint(targetEndpoint));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Select() override {
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    return Guarded([&] {
      // The editor's selection from the start over the range's characters (an offset inside
      // a character taken at its start), the caret at its end.
      const TLeadBytes* lead = FProvider->Lead();
      const int start = UnitFloor(*Lines(), TTextUnit::Character, Start(), lead);
      const int end = UnitFloor(*Lines(), TTextUnit::Character, End(), lead);
      // The editor counts the selection from 1, the range from 0: the range 4 .. 9 becomes start 5
      // and length 5. The start goes first, as the length is counted from it.
      editor->SetSelectionStart(start + 1);
      editor->SetSelectionLength(end - start);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return UIA_E_INVALIDOPERATION; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return UIA_E_INVALIDOPERATION; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override {
    TCustomMemoEx* editor = FProvider->Editor();
    if (editor == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    return Guarded([&] {
      const TEditorStrings& lines = *Lines();
      const TCaretPos first = TextOffsetToCaret(lines, Start()), last = TextOffsetToCaret(lines, End());
      // Without alignToTop the range's last line becomes the lowest full line: with last.Y 50 and
      // 20 visible lines the top is 31, which shows 31 to 50. Near the start of the text the
      // result would be negative and is held at 0.
      const int top = alignToTop ? first.Y : std::max(last.Y - editor->VisibleLineCount + 1, 0);
      // Sideways: the range's columns on its first line, as many as fit, from its start.
      const int width = std::max(editor->VisibleColCount, 1);
      // A range over several lines counts as its first column only, so just its start is brought
      // into view sideways.
      const int from = first.X, to = last.Y == first.Y ? last.X : first.X;
      int left = editor->LeftCol;
      // A range that fills the width or starts left of the view is put at the left edge; one that
      // ends beyond the right edge is moved just far enough. With width 80 and LeftCol 0, columns
      // 90 to 100 give left = 20; columns 10 to 30 leave the view alone.
      if (to - from >= width || from < left)
        left = from;
      else if (to > left + width)
        left = to - width;
      editor->ScrollTo(left, top);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** pRetVal) override {
    if (pRetVal == nullptr) return E_POINTER;
    *pRetVal = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    // The text has no embedded elements, which is told as an empty array and not as null.
    return *pRetVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~TRangeProvider() { FProvider->Release(); }

  // Also the test for a live editor: null after Disconnect. Ask again in each call and do not keep
  // the pointer.
  const TEditorStrings* Lines() const {
    TCustomMemoEx* editor = FProvider->Editor();
    return editor != nullptr ? &editor->Lines() : nullptr;
  }
  int Start() const { return FRange.Start(*Lines()); }
  int End() const { return FRange.End(*Lines()); }
  // Whatever is not End counts as Start, so a client's value has to pass ValidEndpoint first.
  static TEndpoint Which(TextPatternRangeEndpoint E) {
    return E == TextPatternRangeEndpoint_End ? TEndpoint::End : TEndpoint::Start;
  }
  static bool ValidEndpoint(TextPatternRangeEndpoint E) {
    return E == TextPatternRangeEndpoint_Start || E == TextPatternRangeEndpoint_End;
  }
  // One rectangle per shown line the range touches, from its first to its last column
  // there (an empty range: a rectangle of no width where it stands, at the upper line's
  // end and past the line's end as the caret it was made at), in screen pixels, clipped
  // to the text area.
  SAFEARRAY* Boxes(TCustomMemoEx& Editor) const {
    const TEditorStrings& lines = *Lines();
    std::vector<double> values;
    const int start = Start(), end = End();
    TCaretPos first = TextOffsetToCaret(lines, start), last = TextOffsetToCaret(lines, end);
    if (start == end && FRange.AtLineEnd() && start > 0) {
      first = TextOffsetToCaret(lines, start - 1);
      last = first = {first.X + 1, first.Y};
    }
    // Both ends move together, so the box keeps its width of 0.
    if (start == end) last.X = first.X += FRange.ColumnsBeyond();
    const RECT area = Editor.Client->TextRect();
    // Only lines in the window are visited, so a range over a huge text costs no more than a
    // screenful, and one scrolled out of view leaves the loop empty.
    const int top = std::max(first.Y, Editor.TopLine);
    const int bottom =
        std::min({last.Y, Editor.TopLine + FProvider->ShownLines() - 1, lines.VisualLineCount() - 1});
    POINT origin{0, 0};
    // CellRect answers in the window's own pixels; adding this origin makes them screen pixels.
    ClientToScreen(Editor.Handle(), &origin);
    for (int y = top; y <= bottom; ++y) {
      const int lineEnd = static_cast<int>(lines.GetLineView(y).Text.size());
      const int from = y == first.Y ? first.X : 0;
      // Lines between the first and the last are covered from column 0 to their end.
      int to = y == last.Y ? last.X : lineEnd;
      // For example, a range that ends at column 0 of a line contains the break before it but none
      // of its characters. Empty ranges must pass, as they have from equal to to.
      if (to <= from && start != end) continue;  // the range only touches this line's start
      const int left = std::max(from, Editor.LeftCol),
                right = std::min(to, Editor.LeftCol + Editor.VisibleColCount);
      // Equal columns go through, which keeps the zero-width box of a caret; only what lies wholly
      // beside the view is dropped.
      if (right < left) continue;
      const RECT a = Editor.CellRect(left - Editor.LeftCol, y - Editor.TopLine);
      const RECT b = Editor.CellRect(right - Editor.LeftCol, y - Editor.TopLine);
      // The lowest line may be only partly shown, so its box stops at the text area's edge.
      const LONG bottomPixel = std::min(a.bottom, area.bottom);
      values.insert(values.end(), {double(origin.x + a.left), double(origin.y + a.top),
                                   double(b.left - a.left), double(bottomPixel - a.top)});
    }
    // A flat array with four numbers for each box: left, top, width, height. With nothing in view
    // it has no elements, but it is still an array and not null.
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (array == nullptr) throw std::bad_alloc();
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) SafeArrayPutElement(array, &i, &values[i]);
    return array;
  }
  int Endpoint(TextPatternRangeEndpoint E) const { return FRange.Endpoint(*Lines(), Which(E)); }
  // The comparison relies on the units being numbered without gaps from Character to Document.
  static bool ValidUnit(TextUnit Unit) { return Unit >= TextUnit_Character && Unit <= TextUnit_Document; }
  // Finds out whether a client's range is one of ours by asking for the private identifier; a null
  // or foreign range gives null. The casts hold only because nothing but a TRangeProvider answers
  // that identifier. The reference from the query is dropped at once: the caller's own keeps the
  // object alive during the call, so the result must not be stored.
  static const TRangeProvider* Ours(ITextRangeProvider* Range) {
    if (Range == nullptr) return nullptr;
    IUnknown* own = nullptr;
    if (FAILED(Range->QueryInterface(IidEditorRange, reinterpret_cast<void**>(&own)))) return nullptr;
    own->Release();
    return static_cast<const TRangeProvider*>(static_cast<ITextRangeProvider*>(own));
  }

  TEditorProvider* FProvider;
  TTrackedRange FRange;
};
}  // namespace

// FindText leaves the last two arguments at their defaults, since a match covers real characters
// and needs no place beyond a line's end.
ITextRangeProvider* TEditorProvider::MakeRange(int Start, int End, bool AtLineEnd, int ColumnsBeyond) {
  return new (std::nothrow) TRangeProvider(*this, Start, End, AtLineEnd, ColumnsBeyond);
}
