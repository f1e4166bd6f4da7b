#pragma once
// The editor's UI Automation provider: the element (control type Document, its name,
// focus, read-only state and bounds), its Text pattern (with the caret range) and its
// Value pattern. A thin COM layer over the portable ranges of text_ranges.h; every call
// runs on the editor's window thread. After Disconnect (the window went) every call
// answers "element not available". No exception leaves a COM method (Guarded).
//
// Text goes to and from clients in UTF-16 converted through the document's code page.
// Ranges hold byte offsets; what a client counts (CompareEndpoints, GetText's length)
// is UTF-16 units, which for a double-byte code page the provider maps from the bytes.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "editor/access/text_ranges.h"
#include "editor/access/uia_api.h"

class TCustomMemoEx;

// Runs the body of a COM method so that no exception leaves it: a failed allocation
// answers E_OUTOFMEMORY, anything else E_FAIL. The body sets its out-parameters last.
template <class Body>
HRESULT Guarded(Body&& Run) noexcept {
  try {
    return Run();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

class TEditorProvider final : public IRawElementProviderSimple, public ITextProvider2, public IValueProvider {
 public:
  // A new provider with one reference, for the caller to release.
  static TEditorProvider* Create(TCustomMemoEx& Editor);

  // Raises an event: by default to the system, only while clients listen; tests record.
  std::function<void(IRawElementProviderSimple* Provider, EVENTID Event)> RaiseEvent;
  // Raises a property change with the old and new value (the same rule).
  std::function<void(IRawElementProviderSimple* Provider, PROPERTYID Property, const VARIANT& Old,
                     const VARIANT& New)>
      RaisePropertyChange;
  void Raise(EVENTID Event);
  // The editor's bounds or read-only state may have changed: a property change is raised
  // for each that did since the last call.
  void CheckProperties() noexcept;
  // The window goes: the provider lets go of the editor and of its clients.
  void Disconnect();

  // The editor while connected, else null; the ranges' tracker.
  TCustomMemoEx* Editor() const { return FEditor; }
  TRangeTracker& Tracker() { return FTracker; }
  // The lead bytes of the document's code page; null for a single-byte one.
  const TLeadBytes* Lead();
  // UTF-16 of the document's bytes; the bytes of UTF-16 text, false (Out untouched) when
  // a character has no byte of its own in the document's code page.
  std::wstring Wide(std::string_view Bytes) const;
  bool Bytes(std::wstring_view Wide, std::string& Out) const;
  // A BSTR of the document's bytes (std::bad_alloc without memory).
  BSTR MakeBstr(std::string_view Bytes) const;
  // The name a reader says for the editor: AccessibleName, else the component's Name.
  std::string NameText() const;
  // A new range over Start .. End, with one reference (null without memory); an empty one
  // may stand at a wrapped line's end and beyond a line's end (text_ranges.h).
  ITextRangeProvider* MakeRange(int Start, int End, bool AtLineEnd = false, int ColumnsBeyond = 0);
  // An empty range where the caret (X, Y) stands: at a wrapped line's end when the caret
  // is, and as many columns beyond a line's end as the caret is.
  ITextRangeProvider* MakeCaretRange(int X, int Y);
  // The visual lines the window shows, a partly shown last one included.
  int ShownLines() const;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* pRetVal) override;
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID patternId, IUnknown** pRetVal) override;
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID propertyId, VARIANT* pRetVal) override;
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** pRetVal) override;
  // ITextProvider: the selection is one range (the caret when empty); the visible range
  // holds the visual lines in the window.
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** pRetVal) override;
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** pRetVal) override;
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* childElement,
                                           ITextRangeProvider** pRetVal) override;
  HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** pRetVal) override;
  HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** pRetVal) override;
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* pRetVal) override;
  // ITextProvider2: the caret (active while the editor has the focus); no annotations.
  HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotationElement,
                                                ITextRangeProvider** pRetVal) override;
  HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* isActive, ITextRangeProvider** pRetVal) override;
  // IValueProvider: the text, up to ValueLimit UTF-16 units; setting it replaces the text
  // unless the editor is read-only.
  static constexpr size_t ValueLimit = 65536;
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) override;
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* pRetVal) override;
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* pRetVal) override;

 private:
  explicit TEditorProvider(TCustomMemoEx& Editor);
  ~TEditorProvider();
  LONG FRefs = 1;
  TCustomMemoEx* FEditor;
  TRangeTracker FTracker;
  UINT FLeadPage = 0;  // the code page FLead was made for
  TLeadBytes FLead{};
  RECT FBounds{};  // as last told
  bool FReadOnly = false;
};

// Releases a COM reference: the deleter of an owning pointer to one.
struct TComRelease {
  void operator()(IUnknown* Object) const {
    if (Object != nullptr) Object->Release();
  }
};
