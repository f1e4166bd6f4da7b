#pragma once
// The editor's UI Automation provider: the element (control type Document, its name,
// focus, read-only state and bounds) and its Text pattern. A thin COM layer over the
// portable ranges of text_ranges.h; every call runs on the editor's window thread.
// After Disconnect (the window went) every call answers "element not available".
#include <functional>
#include <string>

#include "editor/access/text_ranges.h"
#include "editor/access/uia_api.h"

class TCustomMemoEx;

class TEditorProvider final : public IRawElementProviderSimple, public ITextProvider {
 public:
  // A new provider with one reference, for the caller to release.
  static TEditorProvider* Create(TCustomMemoEx& Editor);

  // Raises an event: by default to the system, only while clients listen; tests record.
  std::function<void(IRawElementProviderSimple* Provider, EVENTID Event)> RaiseEvent;
  void Raise(EVENTID Event);
  // The window goes: the provider lets go of the editor and of its clients.
  void Disconnect();

  // The editor while connected, else null; the ranges' tracker.
  TCustomMemoEx* Editor() const { return FEditor; }
  TRangeTracker& Tracker() { return FTracker; }
  // A new range over Start .. End, with one reference.
  ITextRangeProvider* MakeRange(int Start, int End);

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

 private:
  explicit TEditorProvider(TCustomMemoEx& Editor);
  ~TEditorProvider();
  LONG FRefs = 1;
  TCustomMemoEx* FEditor;
  TRangeTracker FTracker;
};

// Releases a COM reference: the deleter of an owning pointer to one.
struct TComRelease {
  void operator()(IUnknown* Object) const {
    if (Object != nullptr) Object->Release();
  }
};

// The UTF-16 text of a string in the ANSI code page, and back.
std::wstring AnsiToWide(const std::string& Text);
std::string WideToAnsi(const wchar_t* Text, int Length);
