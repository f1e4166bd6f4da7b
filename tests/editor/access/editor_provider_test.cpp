// The editor's UI Automation provider in the editor's own process: obtained as a client
// obtains it (WM_GETOBJECT), its element, Text pattern and ranges called through their COM
// interfaces, with real key input, scrolling and typing. Wine's client side does not reach
// the patterns, so this is where they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/access/editor_provider.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_input.h"

namespace {

// An owning COM pointer for the tests.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  Ref(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~Ref() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T** put() {
    reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::wstring TextOf(ITextRangeProvider* range, int maxLength = -1) {
  BSTR text = nullptr;
  EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
  std::wstring result(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

// The ranges of a SAFEARRAY of range providers (each released with the array).
std::vector<std::wstring> TextsOf(SAFEARRAY* array) {
  std::vector<std::wstring> texts;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(array, 1, &lo);
  SafeArrayGetUBound(array, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    IUnknown* item = nullptr;
    SafeArrayGetElement(array, &i, &item);
    Ref<ITextRangeProvider> range;
    item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(range.put()));
    item->Release();
    texts.push_back(TextOf(range.get()));
  }
  SafeArrayDestroy(array);
  return texts;
}

class ProviderTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetFocus();
    Pump();
  }
  void TearDown() override {
    text.reset();
    element.reset();
    EditorFixture::TearDown();
  }
  // The provider as a client gets it: the window's answer to WM_GETOBJECT, then its Text
  // pattern through GetPatternProvider.
  void Connect() {
    ASSERT_NE(SendMessageA(memo->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId)), 0);
    IRawElementProviderSimple* provider = &memo->AccessProvider();
    provider->AddRef();
    *element.put() = provider;
    Ref<IUnknown> pattern;
    ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, pattern.put()), S_OK);
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->QueryInterface(IidTextProvider, reinterpret_cast<void**>(text.put())), S_OK);
  }
  void Keys(KeyInput& keys) {
    keys.Send();
    Pump();
  }
  Ref<ITextRangeProvider> Document() {
    Ref<ITextRangeProvider> range;
    EXPECT_EQ(text->get_DocumentRange(range.put()), S_OK);
    return range;
  }
  // A collapsed range at the start of the document.
  Ref<ITextRangeProvider> AtStart() {
    Ref<ITextRangeProvider> range = Document();
    Ref<ITextRangeProvider> doc = Document();
    range->MoveEndpointByRange(TextPatternRangeEndpoint_End, doc.get(), TextPatternRangeEndpoint_Start);
    return range;
  }
  VARIANT Property(PROPERTYID id) {
    VARIANT value;
    EXPECT_EQ(element->GetPropertyValue(id, &value), S_OK);
    return value;
  }

  Ref<IRawElementProviderSimple> element;
  Ref<ITextProvider> text;
};

TEST_F(ProviderTest, ElementIsAFocusedDocumentNamedAfterTheEditor) {
  memo->SetName("Notes");
  Connect();
  EXPECT_EQ(Property(UIA_ControlTypePropertyId).lVal, UIA_DocumentControlTypeId);
  VARIANT name = Property(UIA_NamePropertyId);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(name.bstrVal), L"Notes");
  VariantClear(&name);
  memo->AccessibleName = "\xCF\xE8\xF1\xFC\xEC\xEE";  // cp1251
  name = Property(UIA_NamePropertyId);
  EXPECT_EQ(std::wstring(name.bstrVal), L"\u041f\u0438\u0441\u044c\u043c\u043e");
  VariantClear(&name);
  EXPECT_EQ(Property(UIA_HasKeyboardFocusPropertyId).boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(UIA_IsKeyboardFocusablePropertyId).boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(UIA_ValueIsReadOnlyPropertyId).boolVal, VARIANT_FALSE);
  memo->SetReadOnly(true);
  EXPECT_EQ(Property(UIA_ValueIsReadOnlyPropertyId).boolVal, VARIANT_TRUE);
  VARIANT bounds = Property(UIA_BoundingRectanglePropertyId);
  ASSERT_EQ(bounds.vt, VT_R8 | VT_ARRAY);
  double* values = nullptr;
  SafeArrayAccessData(bounds.parray, reinterpret_cast<void**>(&values));
  RECT window;
  GetWindowRect(memo->Handle(), &window);
  EXPECT_EQ(values[0], window.left);
  EXPECT_EQ(values[2], window.right - window.left);
  SafeArrayUnaccessData(bounds.parray);
  VariantClear(&bounds);
  SupportedTextSelection selection{};
  EXPECT_EQ(text->get_SupportedTextSelection(&selection), S_OK);
  EXPECT_EQ(selection, SupportedTextSelection_Single);
}

TEST_F(ProviderTest, DocumentTextIsTheEditorTextInUtf16) {
  memo->SetText("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\r\nlast");  // cp1251
  Connect();
  const std::string ansi = memo->Text();
  std::wstring expected(ansi.size(), L'\0');
  expected.resize(
      static_cast<size_t>(MultiByteToWideChar(1251, 0, ansi.data(), static_cast<int>(ansi.size()),
                                              expected.data(), static_cast<int>(expected.size()))));
  Ref<ITextRangeProvider> doc = Document();
  EXPECT_EQ(TextOf(doc.get()), expected);
  EXPECT_EQ(TextOf(doc.get()), L"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440\r\n\r\nlast\r\n");
  EXPECT_EQ(TextOf(doc.get(), 3), L"\u041f\u0440\u0438");
  EXPECT_EQ(TextOf(doc.get(), 0), L"");
  // Found in either case, and nothing where it is not.
  Ref<ITextRangeProvider> found;
  BSTR needle = SysAllocString(L"\u041c\u0418\u0420");
  EXPECT_EQ(doc->FindText(needle, FALSE, TRUE, found.put()), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(TextOf(found.get()), L"\u043c\u0438\u0440");
  EXPECT_EQ(doc->FindText(needle, FALSE, FALSE, found.put()), S_OK);
  EXPECT_FALSE(found);
  SysFreeString(needle);
}

TEST_F(ProviderTest, SelectionFollowsRealKeysAndTheSystemCaretFollowsTheCaret) {
  memo->SetText("alpha beta\r\ngamma");
  Connect();
  KeyInput keys;
  Keys(keys.Press(VK_RIGHT, true, false, true).Press(VK_RIGHT, true, false, true));  // Ctrl+Shift+Right twice
  SAFEARRAY* selection = nullptr;
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  EXPECT_EQ(TextsOf(selection), std::vector<std::wstring>{L"alpha beta"});
  // Without a selection the caret is an empty range where it stands.
  Keys(keys.Press(VK_DOWN));
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  EXPECT_EQ(TextsOf(selection), std::vector<std::wstring>{L""});
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  LONG index = 0;
  IUnknown* item = nullptr;
  SafeArrayGetElement(selection, &index, &item);
  Ref<ITextRangeProvider> caret;
  item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(caret.put()));
  item->Release();
  SafeArrayDestroy(selection);
  Ref<ITextRangeProvider> start = AtStart();
  int distance = 0;
  EXPECT_EQ(caret->CompareEndpoints(TextPatternRangeEndpoint_Start, start.get(),
                                    TextPatternRangeEndpoint_Start, &distance),
            S_OK);
  EXPECT_EQ(distance, 12 + 5);  // the end of "gamma"
  POINT systemCaret{};
  GetCaretPos(&systemCaret);
  const RECT cell = memo->CellRect(memo->CaretX - memo->LeftCol, memo->CaretY - memo->TopLine);
  EXPECT_EQ(systemCaret.x, cell.left - 1);
  EXPECT_EQ(systemCaret.y, cell.top + 1);
}

TEST_F(ProviderTest, SelectingARangeSelectsItsTextInTheEditor) {
  memo->SetText("alpha beta gamma");
  Connect();
  Ref<ITextRangeProvider> range = AtStart();
  int moved = 0;
  range->Move(TextUnit_Word, 1, &moved);
  range->ExpandToEnclosingUnit(TextUnit_Word);
  range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -1, &moved);
  ASSERT_EQ(TextOf(range.get()), L"beta");
  EXPECT_EQ(range->Select(), S_OK);
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelectedText(), "beta");
  EXPECT_EQ(memo->CaretX, 10);
}

TEST_F(ProviderTest, RangesExpandAndMoveByWordAndVisualLine) {
  memo->SetRightMargin(12);
  memo->SetText("alpha beta gamma delta\r\nend");  // lines "alpha beta ", "gamma delta", "end"
  Connect();
  Ref<ITextRangeProvider> range = AtStart();
  ASSERT_EQ(range->ExpandToEnclosingUnit(TextUnit_Word), S_OK);
  EXPECT_EQ(TextOf(range.get()), L"alpha ");
  int moved = 0;
  ASSERT_EQ(range->Move(TextUnit_Word, 2, &moved), S_OK);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(range.get()), L"gamma ");
  ASSERT_EQ(range->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
  EXPECT_EQ(TextOf(range.get()), L"gamma delta\r\n");
  range->Move(TextUnit_Line, -1, &moved);
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(TextOf(range.get()), L"alpha beta ");
  range->Move(TextUnit_Line, 5, &moved);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(range.get()), L"end\r\n");
  range->ExpandToEnclosingUnit(TextUnit_Paragraph);
  EXPECT_EQ(TextOf(range.get()), L"end\r\n");
  range->Move(TextUnit_Paragraph, -1, &moved);
  EXPECT_EQ(TextOf(range.get()), L"alpha beta gamma delta\r\n");
  EXPECT_EQ(range->ExpandToEnclosingUnit(static_cast<TextUnit>(9)), E_INVALIDARG);
  // The line's box on screen: the second visual line, its 11 characters wide.
  range->Move(TextUnit_Line, 1, &moved);
  range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -1, &moved);
  ASSERT_EQ(TextOf(range.get()), L"gamma delta");
  SAFEARRAY* boxes = nullptr;
  ASSERT_EQ(range->GetBoundingRectangles(&boxes), S_OK);
  LONG hi = -1;
  SafeArrayGetUBound(boxes, 1, &hi);
  ASSERT_EQ(hi, 3);
  double* v = nullptr;
  SafeArrayAccessData(boxes, reinterpret_cast<void**>(&v));
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  const RECT cell = memo->CellRect(0, 1);
  EXPECT_EQ(v[0], origin.x + cell.left);
  EXPECT_EQ(v[1], origin.y + cell.top);
  EXPECT_EQ(v[2], 11 * memo->CellWidth);
  EXPECT_EQ(v[3], memo->CellHeight);
  SafeArrayUnaccessData(boxes);
  SafeArrayDestroy(boxes);
}

TEST_F(ProviderTest, VisibleRangeFollowsScrolling) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
  memo->SetText(lines);
  Connect();
  Repaint();
  SAFEARRAY* visible = nullptr;
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  std::vector<std::wstring> texts = TextsOf(visible);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(L"line 0\r\nline 1\r\n", 0), 0u);
  // A range brought into view at the top: the visible lines start there.
  Ref<ITextRangeProvider> range = AtStart();
  int moved = 0;
  range->Move(TextUnit_Line, 120, &moved);
  range->ExpandToEnclosingUnit(TextUnit_Line);
  ASSERT_EQ(TextOf(range.get()), L"line 120\r\n");
  ASSERT_EQ(range->ScrollIntoView(TRUE), S_OK);
  Repaint();
  EXPECT_EQ(memo->TopLine, 120);
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  texts = TextsOf(visible);
  std::wstring expected;
  for (int i = 120; i < 120 + memo->VisibleLineCount; ++i)
    expected += L"line " + std::to_wstring(i) + L"\r\n";
  EXPECT_EQ(texts[0], expected);
  // And scrolling by the keys: Ctrl+Home goes back to the top.
  KeyInput keys;
  Keys(keys.Press(VK_HOME, true));
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  EXPECT_EQ(TextsOf(visible)[0].rfind(L"line 0\r\n", 0), 0u);
}

TEST_F(ProviderTest, TypingRaisesTextChangedAndRangesFollowTheEdit) {
  memo->SetText("one two");
  Connect();
  std::vector<EVENTID> events;
  memo->AccessProvider().RaiseEvent = [&](IRawElementProviderSimple* provider, EVENTID id) {
    EXPECT_EQ(provider, element.get());
    events.push_back(id);
  };
  Ref<ITextRangeProvider> two = AtStart();
  int moved = 0;
  two->Move(TextUnit_Word, 1, &moved);
  two->ExpandToEnclosingUnit(TextUnit_Word);
  ASSERT_EQ(TextOf(two.get()), L"two");
  KeyInput keys;
  Keys(keys.Tap('X').Tap('Y'));
  EXPECT_EQ(memo->Text(), "xyone two\r\n");
  const std::vector<EVENTID> expected{UIA_Text_TextSelectionChangedEventId, UIA_Text_TextChangedEventId,
                                      UIA_Text_TextSelectionChangedEventId, UIA_Text_TextChangedEventId};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(TextOf(two.get()), L"two");
  // The word's text deleted: its range is empty where the word stood.
  events.clear();
  Keys(keys.Press(VK_END).Press(VK_BACK).Press(VK_BACK).Press(VK_BACK));
  EXPECT_EQ(TextOf(two.get()), L"");
  EXPECT_NE(std::find(events.begin(), events.end(), UIA_Text_TextChangedEventId), events.end());
  Ref<ITextRangeProvider> start = AtStart();
  int distance = 0;
  two->CompareEndpoints(TextPatternRangeEndpoint_Start, start.get(), TextPatternRangeEndpoint_Start,
                        &distance);
  EXPECT_EQ(distance, 6);
}

TEST_F(ProviderTest, AttributesAreTheEditorFontAndReadOnly) {
  memo->SetText("abc");
  Connect();
  Ref<ITextRangeProvider> doc = Document();
  VARIANT value;
  ASSERT_EQ(doc->GetAttributeValue(UIA_FontNameAttributeId, &value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(value.bstrVal), TCodePage().ToWide(memo->Font().Name()));
  VariantClear(&value);
  ASSERT_EQ(doc->GetAttributeValue(UIA_FontSizeAttributeId, &value), S_OK);
  EXPECT_EQ(value.dblVal, memo->Font().Size());
  ASSERT_EQ(doc->GetAttributeValue(UIA_IsReadOnlyAttributeId, &value), S_OK);
  EXPECT_EQ(value.boolVal, VARIANT_FALSE);
  memo->SetReadOnly(true);
  ASSERT_EQ(doc->GetAttributeValue(UIA_IsReadOnlyAttributeId, &value), S_OK);
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  ASSERT_EQ(doc->GetAttributeValue(40001, &value), S_OK);  // a colour: not told
  EXPECT_EQ(value.vt, VT_UNKNOWN);
  VariantClear(&value);
}

TEST_F(ProviderTest, RangesOutliveTheirEditorWithoutReadingIt) {
  memo->SetText("abc");
  Connect();
  Ref<ITextRangeProvider> doc = Document();
  memo.reset();
  BSTR textOut = nullptr;
  EXPECT_EQ(doc->GetText(-1, &textOut), UIA_E_ELEMENTNOTAVAILABLE);
  int moved = 0;
  EXPECT_EQ(doc->Move(TextUnit_Word, 1, &moved), UIA_E_ELEMENTNOTAVAILABLE);
  EXPECT_EQ(doc->Select(), UIA_E_ELEMENTNOTAVAILABLE);
  VARIANT value;
  EXPECT_EQ(element->GetPropertyValue(UIA_NamePropertyId, &value), UIA_E_ELEMENTNOTAVAILABLE);
  Ref<ITextRangeProvider> range;
  EXPECT_EQ(text->get_DocumentRange(range.put()), UIA_E_ELEMENTNOTAVAILABLE);
}

}  // namespace
