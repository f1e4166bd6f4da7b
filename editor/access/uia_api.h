/*
 * Declares the constants, COM interfaces and flat functions through which a window exposes its
 * text to assistive technology, and through which a client reads it back. A window answers
 * WM_GETOBJECT by passing its IRawElementProviderSimple to UiaReturnRawElementProvider; the client
 * then asks that object for properties and patterns by id. The text pattern hands out
 * ITextRangeProvider objects, on which the actual reading and moving happens. News of changes goes
 * the other way, through the raise functions. There is no state or logic here: implementers supply
 * the pure virtual methods and IUnknown, and an interface pointer returned through an out
 * parameter carries a reference that the receiver releases.
 */
#pragma once
// The part of UI Automation the editor uses, declared from its documented binary interface
// (the toolchain ships neither these interfaces nor an import library for them; the import
// library is made from uiautomationcore.def at build time). Vtable order is the documented
// one and must not change.
#include <ole2.h>
#include <oleauto.h>
#include "platform/windows_api.h"

using PROPERTYID = int;
using PATTERNID = int;
using EVENTID = int;
using TEXTATTRIBUTEID = int;
using HUIANODE = void*;

// ---- identifiers
inline constexpr long UiaRootObjectId = -25;
// A pattern id given to GetPatternProvider decides which interface the returned pointer must
// support: IValueProvider, ITextProvider or ITextProvider2 in this order.
inline constexpr PATTERNID UIA_ValuePatternId = 10002;
inline constexpr PATTERNID UIA_TextPatternId = 10014;
inline constexpr PATTERNID UIA_TextPattern2Id = 10024;
inline constexpr int UIA_DocumentControlTypeId = 50030;

// The VARIANT type must suit the property: a BSTR for the name, VT_BOOL for the flags (where true
// is -1, not 1). VT_EMPTY leaves the answer to the host provider or the default.
inline constexpr PROPERTYID UIA_BoundingRectanglePropertyId = 30001;
inline constexpr PROPERTYID UIA_ControlTypePropertyId = 30003;
inline constexpr PROPERTYID UIA_NamePropertyId = 30005;
inline constexpr PROPERTYID UIA_HasKeyboardFocusPropertyId = 30008;
inline constexpr PROPERTYID UIA_IsKeyboardFocusablePropertyId = 30009;
inline constexpr PROPERTYID UIA_IsEnabledPropertyId = 30010;
inline constexpr PROPERTYID UIA_AutomationIdPropertyId = 30011;
inline constexpr PROPERTYID UIA_IsControlElementPropertyId = 30016;
inline constexpr PROPERTYID UIA_IsContentElementPropertyId = 30017;
inline constexpr PROPERTYID UIA_IsPasswordPropertyId = 30019;
inline constexpr PROPERTYID UIA_ItemStatusPropertyId = 30026;
inline constexpr PROPERTYID UIA_IsTextPatternAvailablePropertyId = 30040;
inline constexpr PROPERTYID UIA_IsValuePatternAvailablePropertyId = 30043;
inline constexpr PROPERTYID UIA_ValueValuePropertyId = 30045;
inline constexpr PROPERTYID UIA_ValueIsReadOnlyPropertyId = 30046;
inline constexpr PROPERTYID UIA_IsTextPattern2AvailablePropertyId = 30119;

// Event and property ids are both plain int, so the compiler does not catch one passed for the
// other. Property changes have their own raise function.
inline constexpr EVENTID UIA_AutomationFocusChangedEventId = 20005;
inline constexpr EVENTID UIA_Text_TextSelectionChangedEventId = 20014;
inline constexpr EVENTID UIA_Text_TextChangedEventId = 20015;

inline constexpr TEXTATTRIBUTEID UIA_FontNameAttributeId = 40005;
inline constexpr TEXTATTRIBUTEID UIA_FontSizeAttributeId = 40006;
inline constexpr TEXTATTRIBUTEID UIA_IsReadOnlyAttributeId = 40015;

// The hexadecimal literals exceed a 32-bit signed long and so are unsigned; the cast yields the
// negative HRESULT that FAILED() recognises.
inline constexpr HRESULT UIA_E_ELEMENTNOTENABLED = static_cast<HRESULT>(0x80040200L);
inline constexpr HRESULT UIA_E_ELEMENTNOTAVAILABLE = static_cast<HRESULT>(0x80040201L);
inline constexpr HRESULT UIA_E_INVALIDOPERATION = static_cast<HRESULT>(0x80131509L);

// Flags to be combined: server side with COM threading is 2 | 32 = 34. The OR of two plain enum
// values is an int, so it must be cast back to ProviderOptions.
enum ProviderOptions : int {
  ProviderOptions_ClientSideProvider = 1 << 0,
  ProviderOptions_ServerSideProvider = 1 << 1,
  ProviderOptions_UseComThreading = 1 << 5
};
enum SupportedTextSelection : int { SupportedTextSelection_None = 0, SupportedTextSelection_Single = 1 };
enum TextPatternRangeEndpoint : int { TextPatternRangeEndpoint_Start = 0, TextPatternRangeEndpoint_End = 1 };
// The values equal those of TTextUnit in text_units.h, so a unit converts by a cast (3 is Line in
// both); renumbering either one would break that.
enum TextUnit : int {
  TextUnit_Character = 0,
  TextUnit_Format = 1,
  TextUnit_Word = 2,
  TextUnit_Line = 3,
  TextUnit_Paragraph = 4,
  TextUnit_Page = 5,
  TextUnit_Document = 6
};

// Passed by value to RangeFromPoint, so its layout of two doubles is part of the binary interface.
// The coordinates are those of the screen.
struct UiaPoint {
  double x;
  double y;
};

// ---- interfaces and their identifiers
inline constexpr IID IidRawElementProviderSimple = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
inline constexpr IID IidTextProvider = {
    0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
inline constexpr IID IidTextRangeProvider = {
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
// An object offering ITextProvider2 has to answer QueryInterface for this identifier and for
// IidTextProvider, since callers may ask for either.
inline constexpr IID IidTextProvider2 = {
    0x0dc5e6ed, 0x3e16, 0x4bf1, {0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95}};
inline constexpr IID IidValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

struct IRawElementProviderSimple : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* pRetVal) = 0;
  // Success with a null pointer means that the pattern is not supported.
  virtual HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID patternId, IUnknown** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID propertyId, VARIANT* pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** pRetVal) = 0;
};

// ITextProvider names this type in its signatures before the full definition below.
struct ITextRangeProvider;

struct ITextProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* childElement,
                                                   ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* pRetVal) = 0;
};

// The two new methods follow the three of IUnknown and the six of ITextProvider, so they take
// vtable slots 9 and 10, counted from 0.
struct ITextProvider2 : ITextProvider {
  virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotationElement,
                                                        ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* isActive, ITextRangeProvider** pRetVal) = 0;
};

struct IValueProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* pRetVal) = 0;
};

struct ITextRangeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* pRetVal) = 0;
  // Only the sign matters: an endpoint at 5 compared with a target at 8 gives a negative result,
  // equal positions give 0.
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                     ITextRangeProvider* targetRange,
                                                     TextPatternRangeEndpoint targetEndpoint,
                                                     int* pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attributeId, VARIANT val, BOOL backward,
                                                  ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                             ITextRangeProvider** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attributeId, VARIANT* pRetVal) = 0;
  // A flat array of doubles, four per rectangle (left, top, width, height): text on two visible
  // lines gives 8 values.
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** pRetVal) = 0;
  // A maxLength of -1 asks for the whole text.
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* pRetVal) = 0;
  // The result is the signed number of units really moved: a count of -3 with two units before the
  // range gives -2.
  virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* pRetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                                       int count, int* pRetVal) = 0;
  // If the moved endpoint would pass the other one, both end at the same place, so start never
  // follows end.
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                        ITextRangeProvider* targetRange,
                                                        TextPatternRangeEndpoint targetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** pRetVal) = 0;
};

// ---- the flat functions of uiautomationcore.dll
extern "C" {
// Provider side.
LRESULT WINAPI UiaReturnRawElementProvider(HWND hwnd, WPARAM wParam, LPARAM lParam,
                                           IRawElementProviderSimple* el);
HRESULT WINAPI UiaHostProviderFromHwnd(HWND hwnd, IRawElementProviderSimple** ppProvider);
HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple* pProvider, EVENTID id);
HRESULT WINAPI UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple* pProvider, PROPERTYID id,
                                                      VARIANT oldValue, VARIANT newValue);
// Asking this first spares the cost of preparing events that nobody receives.
BOOL WINAPI UiaClientsAreListening();
HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple* pProvider);
// The object stands for "attribute not supported" and is recognised by its identity, so
// GetAttributeValue has to return this very pointer, as VT_UNKNOWN.
HRESULT WINAPI UiaGetReservedNotSupportedValue(IUnknown** punkNotSupportedValue);
// Client side (the tests read the editor as a reader would).
HRESULT WINAPI UiaNodeFromHandle(HWND hwnd, HUIANODE* phnode);
// The caller clears the VARIANT it receives, and gives the node from UiaNodeFromHandle back with
// UiaNodeRelease.
HRESULT WINAPI UiaGetPropertyValue(HUIANODE hnode, PROPERTYID propertyId, VARIANT* pValue);
BOOL WINAPI UiaNodeRelease(HUIANODE hnode);
}
