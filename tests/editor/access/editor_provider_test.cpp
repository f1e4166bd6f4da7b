// The editor's UI Automation provider in the editor's own process: obtained as a client
// obtains it (WM_GETOBJECT), its element, Text pattern and ranges called through their COM
// interfaces, with real key input, scrolling and typing. Wine's client side does not reach
// the patterns, so this is where they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/access/editor_provider.h"
#include "editor/access/legacy_object.h"
#include "editor/completion/completion.h"
#include "editor/view/editor_client.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/key_input.h"
#include "tests/support/selection.h"

namespace {

// An owning COM pointer for the tests.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already owns and adds none of its own. It suits a pointer
  // fresh from a factory; a borrowed pointer would need AddRef first, as Connect does for the
  // provider.
  explicit Ref(T* p) : p_(p) {}
  Ref(const Ref&) = delete;
  // Empties the source, so that one destructor releases the pointer, not two. Document, AtStart
  // and FirstOf rely on this when they return a Ref by value, and the deleted copy constructor
  // keeps a second owner from appearing unnoticed.
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~Ref() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  // Gives the address for an output parameter. The pointer held before is released first, so one
  // Ref can be passed to several calls in a row without leaking. This happens before the call is
  // made, so a call that fails without writing its output leaves the Ref empty.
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

// Reads a range's text as a client does, with -1 asking for the whole text and a smaller limit
// counting UTF-16 units. The length comes from the BSTR itself, so it does not depend on a
// terminating null.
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
  // The upper bound starts below the lower one, so if the bounds cannot be read the loop does not
  // run and the result is an empty list.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(array, 1, &lo);
  SafeArrayGetUBound(array, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    IUnknown* item = nullptr;
    // SafeArrayGetElement adds a reference to the interface it copies out, and QueryInterface adds
    // another. The first is released by hand as soon as the second is held by the Ref.
    SafeArrayGetElement(array, &i, &item);
    Ref<ITextRangeProvider> range;
    item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(range.put()));
    item->Release();
    texts.push_back(TextOf(range.get()));
  }
  // Destroying the array releases the references it holds itself. The function consumes its
  // argument, so a test that wants the ranges again has to ask the provider for a new array.
  SafeArrayDestroy(array);
  return texts;
}

// The first range of a SAFEARRAY of range providers (the array destroyed).
Ref<ITextRangeProvider> FirstOf(SAFEARRAY* array) {
  LONG index = 0;
  IUnknown* item = nullptr;
  SafeArrayGetElement(array, &index, &item);
  // The returned Ref has its own reference from QueryInterface, so the range stays alive after the
  // array is destroyed. The array must have an element at index 0.
  Ref<ITextRangeProvider> range;
  item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(range.put()));
  item->Release();
  SafeArrayDestroy(array);
  return range;
}

// The boxes of GetBoundingRectangles, each left, top, width, height.
std::vector<std::vector<double>> BoxesOf(ITextRangeProvider* range) {
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(range->GetBoundingRectangles(&array), S_OK);
  std::vector<std::vector<double>> boxes;
  // A null array is taken as no boxes, so a test that expects one sees a wrong size instead of a
  // crash.
  if (array == nullptr) return boxes;
  LONG hi = -1;
  SafeArrayGetUBound(array, 1, &hi);
  double* v = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&v));
  // The array is flat, four doubles to a box. The test on i + 3 admits complete groups: an upper
  // bound of 3 gives one box, and an upper bound of 43 gives eleven.
  for (LONG i = 0; i + 3 <= hi; i += 4) boxes.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
  return boxes;
}

// Shared ground of the provider tests. A test fills the editor, calls Connect, and then works
// through element and text, which are null until then. The helpers build ranges with the same COM
// calls a client would use, so a wrong endpoint operation shows up in many tests at once.
class ProviderTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // The focus is needed for more than the focus property: the key input of the tests has to
    // reach the editor, and the caret range counts as active while the editor has the focus. Pump
    // lets the resulting messages run before the test starts.
    memo->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The references are dropped before the base class tears its part down. Left to the member
    // destructors, they would be released after TearDown had finished.
    text.reset();
    element.reset();
    EditorFixture::TearDown();
  }
  // The provider as a client gets it: the window's answer to WM_GETOBJECT, then its Text
  // pattern through GetPatternProvider.
  void Connect() {
    // The answer is checked for being non-zero and not used further. The provider is then taken
    // straight from the editor, which lets tests compare the pointer handed to an event hook with
    // element.
    ASSERT_NE(SendMessageA(memo->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId)), 0);
    IRawElementProviderSimple* provider = &memo->AccessProvider();
    // Ref releases what it holds, so the borrowed provider needs a reference of its own before it
    // is stored.
    provider->AddRef();
    *element.put() = provider;
    Ref<IUnknown> pattern;
    ASSERT_EQ(element->GetPatternProvider(UIA_TextPatternId, pattern.put()), S_OK);
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->QueryInterface(IidTextProvider, reinterpret_cast<void**>(text.put())), S_OK);
  }
  // Sends the collected keys and then runs the message queue, so that the editor has handled them
  // before the next line of the test looks at it.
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
    // Two separate document ranges are used: the end of the first is pulled back to the start of
    // the second. That leaves an empty range at offset 0, from which Move and MoveEndpointByUnit
    // can count.
    range->MoveEndpointByRange(TextPatternRangeEndpoint_End, doc.get(), TextPatternRangeEndpoint_Start);
    return range;
  }
  // The caret range as GetSelection gives it without a selection.
  Ref<ITextRangeProvider> Selection() {
    SAFEARRAY* selection = nullptr;
    EXPECT_EQ(text->GetSelection(&selection), S_OK);
    return FirstOf(selection);
  }
  // Where a range starts, in UTF-16 units from the start of the document.
  int OffsetOf(ITextRangeProvider* range, TextPatternRangeEndpoint which = TextPatternRangeEndpoint_Start) {
    // Relies on this provider's CompareEndpoints answering the distance itself and not just its
    // sign. Measured against an empty range at the start, the distance is the offset. The initial
    // -1 is no valid offset, so a failed call does not look like position 0.
    Ref<ITextRangeProvider> start = AtStart();
    int distance = -1;
    EXPECT_EQ(range->CompareEndpoints(which, start.get(), TextPatternRangeEndpoint_Start, &distance), S_OK);
    return distance;
  }
  // The visual lines the window shows, a partly shown one included.
  int ShownLines() { return (memo->Client->TextHeight() + memo->CellHeight - 1) / memo->CellHeight; }
  // The caller owns the answer: strings and arrays have to be given back with VariantClear, while
  // numbers and booleans hold nothing to free.
  VARIANT Property(PROPERTYID id) {
    VARIANT value;
    EXPECT_EQ(element->GetPropertyValue(id, &value), S_OK);
    return value;
  }

  Ref<IRawElementProviderSimple> element;
  Ref<ITextProvider> text;
};

TEST_F(ProviderTest, ElementIsAFocusedDocumentNamedAfterTheEditor) {
  // The code page is set first because the accessible name assigned further down is converted to
  // UTF-16 through it.
  memo->SetCodePage(1251);  // the host's strings are in the document's code page
  memo->SetName("Notes");
  Connect();
  EXPECT_EQ(Property(UIA_ControlTypePropertyId).lVal, UIA_DocumentControlTypeId);
  VARIANT name = Property(UIA_NamePropertyId);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(name.bstrVal), L"Notes");
  VariantClear(&name);
  // A non-empty AccessibleName takes precedence over the component's Name: the same property that
  // answered "Notes" now answers the new string, without connecting again.
  memo->AccessibleName = "\xCF\xE8\xF1\xFC\xEC\xEE";  // cp1251
  name = Property(UIA_NamePropertyId);
  EXPECT_EQ(std::wstring(name.bstrVal), L"\u041f\u0438\u0441\u044c\u043c\u043e");
  VariantClear(&name);
  EXPECT_EQ(Property(UIA_HasKeyboardFocusPropertyId).boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(UIA_IsKeyboardFocusablePropertyId).boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(UIA_ValueIsReadOnlyPropertyId).boolVal, VARIANT_FALSE);
  // The property is read from the editor at the time of the call, so the element obtained earlier
  // shows the change at once.
  memo->SetReadOnly(true);
  EXPECT_EQ(Property(UIA_ValueIsReadOnlyPropertyId).boolVal, VARIANT_TRUE);
  VARIANT bounds = Property(UIA_BoundingRectanglePropertyId);
  // The rectangle comes as an array of doubles in the order left, top, width, height. Index 2 is
  // therefore compared with the window's width, not with its right edge.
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

// Converted through the document's code page, whatever the system's (the tests also run
// under 1252).
TEST_F(ProviderTest, DocumentTextIsTheEditorTextInUtf16) {
  // Set before the text, so that the bytes below are taken as 1251 letters.
  memo->SetCodePage(1251);
  memo->SetText("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\r\nlast");  // cp1251
  Connect();
  const std::string ansi = memo->Text();
  // One byte gives at most one UTF-16 unit here, so a buffer as long as the byte string is large
  // enough. It is then cut to the number of units the conversion reports.
  std::wstring expected(ansi.size(), L'\0');
  expected.resize(
      static_cast<size_t>(MultiByteToWideChar(1251, 0, ansi.data(), static_cast<int>(ansi.size()),
                                              expected.data(), static_cast<int>(expected.size()))));
  Ref<ITextRangeProvider> doc = Document();
  EXPECT_EQ(TextOf(doc.get()), expected);
  // The text given ends in "last" without a line break, yet the range reads one after it: the
  // editor closes the last paragraph with CR LF as well. Other expectations in these tests count
  // those two units too.
  EXPECT_EQ(TextOf(doc.get()), L"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440\r\n\r\nlast\r\n");
  EXPECT_EQ(TextOf(doc.get(), 3), L"\u041f\u0440\u0438");
  // A limit of 0 gives an empty string, unlike -1, which sets no limit.
  EXPECT_EQ(TextOf(doc.get(), 0), L"");
  // Found in either case, and nothing where it is not.
  Ref<ITextRangeProvider> found;
  // The needle is the upper-case form of a lower-case word in the text, so the first search has to
  // fold case and the second has to miss.
  BSTR needle = SysAllocString(L"\u041c\u0418\u0420");
  EXPECT_EQ(doc->FindText(needle, FALSE, TRUE, found.put()), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(TextOf(found.get()), L"\u043c\u0438\u0440");
  // Not finding anything is a success with a null range, not an error. put has already dropped the
  // range found before, so the check below cannot pass or fail on the old one.
  EXPECT_EQ(doc->FindText(needle, FALSE, FALSE, found.put()), S_OK);
  EXPECT_FALSE(found);
  SysFreeString(needle);
}

TEST_F(ProviderTest, SelectionFollowsRealKeysAndTheSystemCaretFollowsTheCaret) {
  memo->SetText("alpha beta\r\ngamma");
  Connect();
  KeyInput keys;
  // The first step selects "alpha " and the second goes on to the end of the line, which gives
  // "alpha beta" without the line break.
  Keys(keys.Press(VK_RIGHT, true, false, true).Press(VK_RIGHT, true, false, true));  // Ctrl+Shift+Right twice
  SAFEARRAY* selection = nullptr;
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  EXPECT_EQ(TextsOf(selection), std::vector<std::wstring>{L"alpha beta"});
  // Without a selection the caret is an empty range where it stands.
  Keys(keys.Press(VK_DOWN));
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  // The array still has one element, an empty range; it is not an empty array.
  EXPECT_EQ(TextsOf(selection), std::vector<std::wstring>{L""});
  // Asked for again because TextsOf destroyed the previous array together with its references.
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
  // "alpha beta" with its CR LF takes 10 + 2 = 12 units, and "gamma" adds 5, so the caret stands
  // at offset 17.
  EXPECT_EQ(distance, 12 + 5);  // the end of "gamma"
  POINT systemCaret{};
  GetCaretPos(&systemCaret);
  // CellRect counts from the top left cell shown, so the scroll position is subtracted from the
  // caret's document position. The system caret is drawn one pixel left of that cell and one pixel
  // below its top.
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
  // A word unit takes its trailing space with it: after the move to offset 6 the range reads "beta
  // " and covers 6 to 11. Pulling the end back by one character leaves 6 to 10, and 10 is also
  // where the caret lands after Select.
  range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -1, &moved);
  ASSERT_EQ(TextOf(range.get()), L"beta");
  EXPECT_EQ(range->Select(), S_OK);
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelectedText(), "beta");
  EXPECT_EQ(memo->CaretX, 10);
}

TEST_F(ProviderTest, RangesExpandAndMoveByWordAndVisualLine) {
  // With a margin of 12, "gamma" would run to column 16 of the first line, so the paragraph breaks
  // after "alpha beta ". That break is a visual one, and no characters are stored for it.
  memo->SetRightMargin(12);
  memo->SetText("alpha beta gamma delta\r\nend");  // lines "alpha beta ", "gamma delta", "end"
  Connect();
  Ref<ITextRangeProvider> range = AtStart();
  ASSERT_EQ(range->ExpandToEnclosingUnit(TextUnit_Word), S_OK);
  EXPECT_EQ(TextOf(range.get()), L"alpha ");
  int moved = 0;
  // Moving a range that is not empty keeps it one unit long, so after two words it reads the third
  // word without being expanded again.
  ASSERT_EQ(range->Move(TextUnit_Word, 2, &moved), S_OK);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(range.get()), L"gamma ");
  ASSERT_EQ(range->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
  // The line break belongs to the last visual line of its paragraph. The line before it, "alpha
  // beta ", ends without one because it was merely wrapped.
  EXPECT_EQ(TextOf(range.get()), L"gamma delta\r\n");
  range->Move(TextUnit_Line, -1, &moved);
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(TextOf(range.get()), L"alpha beta ");
  // Five lines are asked for, but two lie below. The range stops on the last line, and the count
  // reports the steps really taken.
  range->Move(TextUnit_Line, 5, &moved);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(range.get()), L"end\r\n");
  range->ExpandToEnclosingUnit(TextUnit_Paragraph);
  EXPECT_EQ(TextOf(range.get()), L"end\r\n");
  range->Move(TextUnit_Paragraph, -1, &moved);
  // A paragraph joins its visual lines again, so the wrapped first one is read whole with a single
  // CR LF.
  EXPECT_EQ(TextOf(range.get()), L"alpha beta gamma delta\r\n");
  // The value lies outside the TextUnit enumeration, and such a unit is refused instead of being
  // rounded to the nearest known one.
  EXPECT_EQ(range->ExpandToEnclosingUnit(static_cast<TextUnit>(9)), E_INVALIDARG);
  // The line's box on screen: the second visual line, its 11 characters wide.
  range->Move(TextUnit_Line, 1, &moved);
  // CR LF counts as one character, so a single step back removes both units and leaves the 11
  // characters whose width is checked below.
  range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -1, &moved);
  ASSERT_EQ(TextOf(range.get()), L"gamma delta");
  SAFEARRAY* boxes = nullptr;
  ASSERT_EQ(range->GetBoundingRectangles(&boxes), S_OK);
  LONG hi = -1;
  SafeArrayGetUBound(boxes, 1, &hi);
  // An upper bound of 3 means four doubles, that is one box for one line.
  ASSERT_EQ(hi, 3);
  double* v = nullptr;
  SafeArrayAccessData(boxes, reinterpret_cast<void**>(&v));
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  // Column 0 of row 1, the second visual line. The cell is in client coordinates and the box in
  // screen coordinates, which is why the client origin is added.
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
  // Far more lines than the window shows, so the visible range has to differ from the document
  // range.
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
  memo->SetText(lines);
  Connect();
  Repaint();
  SAFEARRAY* visible = nullptr;
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  std::vector<std::wstring> texts = TextsOf(visible);
  ASSERT_EQ(texts.size(), 1u);
  // rfind with a start position of 0 can match only at the very beginning, so this is a test for a
  // prefix.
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
  // ShownLines rounds up, so a line cut off at the bottom is expected in the visible range too.
  for (int i = 120; i < 120 + ShownLines(); ++i) expected += L"line " + std::to_wstring(i) + L"\r\n";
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
  // The hook receives the events instead of a client. It also checks that they are raised for the
  // same provider object the client got through Connect.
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
  // Each typed character gives a selection change followed by a text change, so two characters
  // give four events in this order.
  const std::vector<EVENTID> expected{UIA_Text_TextSelectionChangedEventId, UIA_Text_TextChangedEventId,
                                      UIA_Text_TextSelectionChangedEventId, UIA_Text_TextChangedEventId};
  EXPECT_EQ(events, expected);
  // The range was held on 4 to 7 before the typing. Two characters inserted at 0 shift it to 6 to
  // 9, and it still reads the same word.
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
  // "xyone " is left in front, six units. The range has shrunk to an empty one at that offset and
  // has not jumped elsewhere.
  EXPECT_EQ(distance, 6);
}

// What the editor tells its readers of one operation: the events raised and the spans
// handed to the ranges (passed on to the provider's own ranges as well).
class EditEventsTest : public ProviderTest {
 protected:
  // One replacement in the document: at offset, so many units were taken out and so many put in.
  // The default comparison lets a whole list of spans be compared in one expectation.
  struct Span {
    int offset, removed, inserted;
    bool operator==(const Span&) const = default;
  };
  // Stands between the editor and the provider's tracker: it notes each span and hands it on
  // unchanged. next has to be set before the first edit, which Listen does.
  struct Recorder final : TTextWatcher {
    TTextWatcher* next = nullptr;
    std::vector<Span> spans;
    void TextReplaced(int Offset, int Removed, int Inserted) override {
      spans.push_back({Offset, Removed, Inserted});
      // Without this call the provider's ranges would no longer hear of edits and would keep their
      // old offsets while the text moved under them.
      next->TextReplaced(Offset, Removed, Inserted);
    }
  };
  // Connects, then puts the recorder in the tracker's place and turns events into letters. It may
  // be called again for each case: Connect replaces the references held, and the two hooks are
  // simply set anew.
  void Listen() {
    Connect();
    recorder.next = &memo->AccessProvider().Tracker();
    memo->SetSpanWatcher(&recorder);
    memo->AccessProvider().RaiseEvent = [this](IRawElementProviderSimple*, EVENTID id) {
      events.push_back(id == UIA_Text_TextChangedEventId            ? 'T'
                       : id == UIA_Text_TextSelectionChangedEventId ? 'S'
                                                                    : '?');
    };
  }
  void TearDown() override {
    // The editor gets its own tracker back before anything is torn down, so a text change during
    // teardown goes to the tracker and not to the recorder, which belongs to this test object.
    memo->SetSpanWatcher(&memo->AccessProvider().Tracker());
    ProviderTest::TearDown();
  }
  void Press(WORD key, bool ctrl = false) {
    KeyInput k;
    Keys(k.Press(key, ctrl));
  }
  void Type(WORD key) {
    KeyInput k;
    Keys(k.Tap(key));
  }
  // A range on Length characters from Offset.
  Ref<ITextRangeProvider> RangeAt(int offset, int length) {
    // Offset and length count characters, with CR LF as one. In "ab\r\ncd ef" the character offset
    // 6 is the "e", although it is the eighth unit, at offset 7 in UTF-16 units.
    Ref<ITextRangeProvider> range = AtStart();
    int moved = 0;
    range->Move(TextUnit_Character, offset, &moved);
    range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, length, &moved);
    return range;
  }
  // Shared by the cases of one test, as is the string of event letters below. Both have to be
  // cleared after a case's setup, or the setup's own edits would be counted.
  Recorder recorder;
  std::string events;
};

TEST_F(EditEventsTest, EachOperationRaisesItsEventsOnceWithTheSpansItMade) {
  struct Case {
    const char* name;
    std::function<void()> setUp;  // before the operation, on "hello world" with the caret at 0, 0
    std::function<void()> run;
    std::string events;  // S: text selection changed, T: text changed
    std::vector<Span> spans;
    std::string text;
  };
  const auto none = [] {};
  // Spans are listed in the order they were made, each with offsets valid at that moment. "hello
  // world" with its CR LF is 13 units, so setting the text "new" is 13 units removed at 0, then 5
  // inserted. An "S" appears where the caret or selection changed: Delete leaves the caret in
  // place and gives "T" alone.
  const std::vector<Case> cases = {
      {"a typed character", none, [this] { Type('W'); }, "ST", {{0, 0, 1}}, "whello world\r\n"},
      {"Delete", none, [this] { Press(VK_DELETE); }, "T", {{0, 1, 0}}, "ello world\r\n"},
      {"Backspace",
       [this] { memo->PlaceCaret(5, 0); },
       [this] { Press(VK_BACK); },
       "ST",
       {{4, 1, 0}},
       "hell world\r\n"},
      {"InsertTextAtCaret",
       none,
       [this] { memo->InsertTextAtCaret("xy"); },
       "ST",
       {{0, 0, 2}},
       "xyhello world\r\n"},
      {"ReplaceSelection",
       [this] { SetSelection(*memo, 0, 0, 5, 0); },
       [this] { memo->ReplaceSelection("bye"); },
       "ST",
       {{0, 5, 0}, {0, 0, 3}},
       "bye world\r\n"},
      {"a typed character undone",
       [this] { Type('W'); },
       [this] { Press('Z', true); },
       "ST",
       {{0, 1, 0}},
       "hello world\r\n"},
      {"a caret move undone",
       [this] { Press(VK_RIGHT); },
       [this] { Press('Z', true); },
       "S",
       {},
       "hello world\r\n"},
      {"a caret move", none, [this] { Press(VK_RIGHT); }, "S", {}, "hello world\r\n"},
      {"the host's Text", none, [this] { memo->SetText("new"); }, "T", {{0, 13, 0}, {0, 0, 5}}, "new\r\n"},
      {"the host's Lines.Add",
       none,
       [this] { memo->Lines().Add("more"); },
       "T",
       {{13, 0, 6}},
       "hello world\r\nmore\r\n"},
      {"the host's Lines.Insert",
       none,
       [this] { memo->Lines().Insert(0, "top"); },
       "T",
       {{0, 0, 5}},
       "top\r\nhello world\r\n"},
      {"the host's Lines.Delete", none, [this] { memo->Lines().Delete(0); }, "T", {{0, 13, 0}}, ""},
      {"the host's Lines.Clear", none, [this] { memo->Lines().Clear(); }, "T", {{0, 13, 0}}, ""},
      {"a line the host assigns",
       none,
       [this] { memo->Lines().Put(0, "hello there"); },
       "T",
       {{6, 5, 5}},
       "hello there\r\n"},
      {"the host's SetLines",
       none,
       [this] {
         // Assigning a list replaces the document in one span, 13 units by the 6 of "a\r\nb\r\n",
         // whereas the Text case above reports a removal and an insertion separately.
         TStringList list;
         list.Add("a");
         list.Add("b");
         memo->SetLines(list);
       },
       "T",
       {{0, 13, 6}},
       "a\r\nb\r\n"},
      {"an auto-change",
       [this] {
         // The space typed after "world" sets off the replacement. The five letters at 6 are
         // removed first, then "earth" and the space go in together, which makes the second span 6
         // long.
         memo->Completion().AutoChange().Add("world=earth");
         memo->PlaceCaret(11, 0);
       },
       [this] { Type(VK_SPACE); },
       "ST",
       {{6, 5, 0}, {6, 0, 6}},
       "hello earth \r\n"},
      {"Backspace at the start of a continuation line",
       [this] {
         // The caret stands at offset 6, the start of the second visual line. No line break is
         // stored between the two pieces, so Backspace removes the space at offset 5 and joins the
         // words.
         memo->SetRightMargin(5);  // "hello " and "world"
         memo->PlaceCaret(0, 1);
       },
       [this] { Press(VK_BACK); },
       "ST",
       {{5, 1, 0}},
       "helloworld\r\n"},
      {"Delete at the end of a wrapped piece",
       [this] {
         // Column 6 is the end of the first piece, and the next stored character is the "w" on the
         // line below. Delete removes that letter, not a break.
         memo->SetRightMargin(5);
         memo->PlaceCaret(6, 0);
       },
       [this] { Press(VK_DELETE); },
       "T",
       {{6, 1, 0}},
       "hello orld\r\n"},
      {"a selection over two lines deleted",
       [this] {
         // The selection runs from offset 1 to offset 5: "b", CR, LF and "c". These four units go
         // in a single span and leave "ad".
         memo->SetText("ab\r\ncd");
         SetSelection(*memo, 1, 0, 1, 1);
       },
       [this] { Press(VK_DELETE); },
       "ST",
       {{1, 4, 0}},
       "ad\r\n"},
      {"two paragraphs joined",
       [this] {
         // The caret is at the end of a real paragraph here, unlike in the wrapped case above, so
         // Delete takes out the stored CR LF, two units.
         memo->SetText("ab\r\ncd");
         memo->PlaceCaret(2, 0);
       },
       [this] { Press(VK_DELETE); },
       "T",
       {{2, 2, 0}},
       "abcd\r\n"},
      {"a line break undone",
       [this] {
         // The break typed here adds CR LF at offset 5; undoing it is reported as those two units
         // removed.
         memo->PlaceCaret(5, 0);
         Press(VK_RETURN);
       },
       [this] { Press('Z', true); },
       "ST",
       {{5, 2, 0}},
       "hello world\r\n"},
      {"an overwrite undone",
       [this] {
         // Insert switches overwriting on, and the second press switches it off again, so that the
         // cases after this one still insert. The "h" was replaced by "j", and the undo puts it
         // back as one span with one unit out and one in.
         Press(VK_INSERT);
         Type('J');
         Press(VK_INSERT);
       },
       [this] { Press('Z', true); },
       "ST",
       {{0, 1, 1}},
       "hello world\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one editor, and some change its margin or its auto-change list. Both are put
    // back before the text is set, since a leftover margin of 5 would wrap the next case's text.
    memo->SetRightMargin(80);
    memo->Completion().AutoChange().Clear();
    memo->SetText("hello world");
    memo->PlaceCaret(0, 0);
    Pump();
    Listen();
    // The setup runs with the recorder already in place. What it causes is let through by Pump and
    // then thrown away by the two clears, so that the expectations see the operation alone.
    c.setUp();
    Pump();
    recorder.spans.clear();
    events.clear();
    c.run();
    Pump();
    EXPECT_EQ(memo->Text(), c.text);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(recorder.spans, c.spans);
    // Taken off at the end of each round, so that resetting the editor for the next case is not
    // sent through the recorder.
    memo->SetSpanWatcher(&memo->AccessProvider().Tracker());
  }
}

TEST_F(EditEventsTest, HeldRangesReadTheSameTextAfterEachKindOfEdit) {
  struct Case {
    const char* name;
    const char* text;
    int start, length;  // the range held
    std::function<void()> edit;
    const wchar_t* reads;
  };
  // Several texts repeat a letter on purpose. When "aab" becomes "ab", comparing the two texts
  // cannot tell which "a" went; taking it to be the second would cut the range on 1 to 3 down to
  // "b". The expected text is reached when the ranges follow the spans actually reported.
  const std::vector<Case> cases = {
      {"a selection deleted before the range", "one two three", 8, 5,
       [this] {
         // "two " at 4 to 8 is removed, so the range moves from 8 to 4 and keeps its length.
         SetSelection(*memo, 4, 0, 8, 0);
         Press(VK_DELETE);
       },
       L"three"},
      {"a character typed before the range", "hello world", 6, 5,
       [this] {
         // The letter goes in exactly where the range starts. It has to count as standing before
         // the range, which moves to 7; otherwise the range would read "wworld".
         memo->PlaceCaret(6, 0);
         Type('W');
       },
       L"world"},
      {"Delete before the range", "aab", 1, 2,
       [this] {
         memo->PlaceCaret(0, 0);
         Press(VK_DELETE);
       },
       L"ab"},
      {"Backspace before the range", "aab", 1, 2,
       [this] {
         memo->PlaceCaret(1, 0);
         Press(VK_BACK);
       },
       L"ab"},
      {"overwriting before the range", "xaab", 2, 2,
       [this] {
         // The second letter is overwritten with the same letter, so the text is unchanged while a
         // span of one unit out and one in is still reported. The range starts right behind it, at
         // 2, and must not move.
         memo->PlaceCaret(1, 0);
         Press(VK_INSERT);
         Type('A');
         Press(VK_INSERT);
       },
       L"ab"},
      {"text inserted before the range", "aab", 1, 2, [this] { memo->InsertTextAtCaret("a"); }, L"ab"},
      {"a line break typed before the range", "one two", 4, 3,
       [this] {
         // The break adds two units at 3, so the range goes from 4 to 6.
         memo->PlaceCaret(3, 0);
         Press(VK_RETURN);
       },
       L"two"},
      {"a Tab before the range", " ab", 1, 2,
       [this] {
         memo->PlaceCaret(0, 0);
         Press(VK_TAB);
       },
       L"ab"},
      {"a word deleted before the range", "aa aab", 3, 3,
       [this] {
         // Ctrl+T removes the word at the caret with its space, three units, and the range slides
         // from 3 to 0.
         memo->PlaceCaret(0, 0);
         Press('T', true);
       },
       L"aab"},
      {"the range's own text deleted", "one two three", 4, 3,
       [this] {
         // The deletion from 4 to 8 covers the range from 4 to 7 completely. The range becomes
         // empty and does not take in any of the text that closes up around it.
         SetSelection(*memo, 4, 0, 8, 0);
         Press(VK_DELETE);
       },
       L""},
      {"an edit undone", "aab", 1, 2,
       [this] {
         memo->PlaceCaret(0, 0);
         Type('A');
         Press('Z', true);
       },
       L"ab"},
      {"a selection over two lines deleted before the range", "ab\r\ncd ef", 6, 2,
       [this] {
         // Offsets 1 to 5 go, which joins the lines into "ad ef". The range's two letters move
         // from offset 7 to offset 3.
         SetSelection(*memo, 1, 0, 1, 1);
         Press(VK_DELETE);
       },
       L"ef"},
      {"a line break undone before the range", "one two", 4, 3,
       [this] {
         memo->PlaceCaret(3, 0);
         Press(VK_RETURN);
         Press('Z', true);
       },
       L"two"},
      {"an auto-change before the range", "teh x", 4, 1,
       [this] {
         // The word before the caret is exchanged and the space added, so the text grows by one
         // unit and the range moves from 4 to 5.
         memo->Completion().AutoChange().Add("teh=the");
         memo->PlaceCaret(3, 0);
         Type(VK_SPACE);
       },
       L"x"},
      {"Backspace at a continuation line before the range", "hello world", 6, 5,
       [this] {
         // The space at offset 5 is removed across a visual break, so the range moves from 6 to 5
         // although the word itself was on another line.
         memo->SetRightMargin(5);
         memo->PlaceCaret(0, 1);
         Press(VK_BACK);
       },
       L"world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetRightMargin(80);
    memo->Completion().AutoChange().Clear();
    memo->SetText(c.text);
    Pump();
    Listen();
    // Taken after Listen, because Connect inside it renews the text pattern, and before the edit,
    // so that the range has to live through it.
    Ref<ITextRangeProvider> range = RangeAt(c.start, c.length);
    c.edit();
    Pump();
    EXPECT_EQ(TextOf(range.get()), c.reads);
    memo->SetSpanWatcher(&memo->AccessProvider().Tracker());
  }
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
  // An attribute the provider does not tell still answers S_OK. What comes back is an object in
  // place of a value, which VariantClear releases.
  ASSERT_EQ(doc->GetAttributeValue(40001, &value), S_OK);  // a colour: not told
  EXPECT_EQ(value.vt, VT_UNKNOWN);
  VariantClear(&value);
}

TEST_F(ProviderTest, RangesOutliveTheirEditorWithoutReadingIt) {
  memo->SetText("abc");
  Connect();
  Ref<ITextRangeProvider> doc = Document();
  // Destroys the editor while a range, the element and the text pattern are still referenced, as a
  // slow client may do. The calls below have to notice this and answer that the element is gone,
  // without touching the editor.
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

// After End, and after Down or Up onto a shorter wrapped line, the caret stands at the end
// of a visual line whose end is also the next line's start (or in the blank space past it
// with CursorBeyondEOL): the caret range reads the caret's own line, and its box is where
// the system caret is drawn.
TEST_F(ProviderTest, CaretRangeAtAWrappedLinesEndIsOnTheCaretsLine) {
  memo->SetRightMargin(12);
  // Lines "alpha beta " | "gamma delta" | "one two " | "three four"
  memo->SetText("alpha beta gamma delta\r\none two three four");
  Connect();
  // Each case names the keys and the column and line where the caret must end. From column 11 of
  // "gamma delta", Down reaches "one two ", 8 long: the caret is drawn back to column 8, or stays
  // at 11 if it may stand beyond the line's end.
  struct Case {
    const char* name;
    bool beyondLineEnd;
    std::function<void(KeyInput&)> keys;
    int caretX, caretY;
  } const cases[] = {
      {"End", false, [](KeyInput& k) { k.Press(VK_END); }, 11, 0},
      {"Down beyond the line's end", true, [](KeyInput& k) { k.Press(VK_DOWN).Press(VK_END).Press(VK_DOWN); },
       11, 2},
      {"End of a paragraph's last line", true, [](KeyInput& k) { k.Press(VK_DOWN).Press(VK_END); }, 11, 1},
      {"Down from a longer line", false, [](KeyInput& k) { k.Press(VK_DOWN).Press(VK_END).Press(VK_DOWN); },
       8, 2},
      {"Up from a longer line", false,
       [](KeyInput& k) { k.Press(VK_DOWN).Press(VK_DOWN).Press(VK_DOWN).Press(VK_END).Press(VK_UP); }, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the keys are sent, since it decides whether the caret keeps its column on a
    // shorter line.
    memo->CursorBeyondEOL = c.beyondLineEnd;
    KeyInput home;
    Keys(home.Press(VK_HOME, true));
    KeyInput keys;
    c.keys(keys);
    Keys(keys);
    // Checked first: if the keys had led elsewhere, the expectations on the range would be about
    // another line.
    ASSERT_EQ(memo->CaretX, c.caretX);
    ASSERT_EQ(memo->CaretY, c.caretY);
    // The caret's visual line as a range reads it (a paragraph's last line with its CR LF).
    const TEditorStrings& lines = memo->Lines();
    // A visual line ends its paragraph when there is no line after it, or when the next one lies
    // in another paragraph. Only then does the range's text for the line include CR LF.
    const bool lastOfParagraph =
        memo->CaretY + 1 == lines.VisualLineCount() ||
        lines.LocateLine(memo->CaretY + 1).Paragraph != lines.LocateLine(memo->CaretY).Paragraph;
    const std::wstring line =
        TCodePage().ToWide(lines.GetLineText(memo->CaretY)) + (lastOfParagraph ? L"\r\n" : L"");
    Ref<ITextRangeProvider> caret = Selection();
    // The box: no width, one pixel right of the system caret (which is drawn one pixel
    // left of its cell), as tall as a line.
    POINT system{};
    // GetCaretPos answers in client coordinates, the range's boxes are in screen coordinates.
    GetCaretPos(&system);
    ClientToScreen(memo->Handle(), &system);
    const auto boxes = BoxesOf(caret.get());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0][0], system.x + 1);
    EXPECT_EQ(boxes[0][1], system.y - 1);
    EXPECT_EQ(boxes[0][2], 0);
    EXPECT_EQ(boxes[0][3], memo->CellHeight);
    // Read as a line: the caret's line; the next line is the one below it.
    Ref<ITextRangeProvider> next;
    // Cloned before the caret range is expanded, since expanding changes the range itself. The
    // clone also has to carry over which visual line the caret is on: at offset 11 alone, the
    // position could be read as the start of the line below, and the move would then end one line
    // too far.
    caret->Clone(next.put());
    ASSERT_EQ(caret->ExpandToEnclosingUnit(TextUnit_Line), S_OK);
    EXPECT_EQ(TextOf(caret.get()), line);
    int moved = 0;
    ASSERT_EQ(next->Move(TextUnit_Line, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    next->ExpandToEnclosingUnit(TextUnit_Line);
    // The first five characters are enough to tell the lines apart, and they leave out the line
    // break that the range reads at the end of a paragraph.
    EXPECT_EQ(TextOf(next.get()).substr(0, 5),
              TCodePage().ToWide(memo->Lines().GetLineText(memo->CaretY + 1)).substr(0, 5));
    // The caret range of the second text pattern says the same.
    Ref<ITextProvider2> text2;
    ASSERT_EQ(text->QueryInterface(IidTextProvider2, reinterpret_cast<void**>(text2.put())), S_OK);
    BOOL active = FALSE;
    Ref<ITextRangeProvider> caret2;
    ASSERT_EQ(text2->GetCaretRange(&active, caret2.put()), S_OK);
    EXPECT_TRUE(active);
    EXPECT_EQ(BoxesOf(caret2.get()), boxes);
    caret2->ExpandToEnclosingUnit(TextUnit_Line);
    EXPECT_EQ(TextOf(caret2.get()), line);
  }
}

TEST_F(ProviderTest, ExpandToEnclosingUnit) {
  memo->SetText("one two\r\nend");
  Connect();
  // 14 bytes, 12 characters (a CR LF is one)
  const int end = 12;
  struct Case {
    int characters;  // from the start
    TextUnit unit;
    HRESULT result;
    const wchar_t* text;
  } const cases[] = {
      {0, TextUnit_Word, S_OK, L"one "},
      {8, TextUnit_Line, S_OK, L"end\r\n"},
      {7, TextUnit_Character, S_OK, L"\r\n"},
      {4, TextUnit_Format, S_OK, L"one two\r\nend\r\n"},
      // An empty range at the end stays empty: no unit starts there.
      {end, TextUnit_Character, S_OK, L""},
      {end, TextUnit_Word, S_OK, L""},
      {end, TextUnit_Line, S_OK, L""},
      {end, TextUnit_Paragraph, S_OK, L""},
      {end, TextUnit_Document, S_OK, L"one two\r\nend\r\n"},
      {0, static_cast<TextUnit>(7), E_INVALIDARG, L""},
      {0, static_cast<TextUnit>(-1), E_INVALIDARG, L""},
  };
  for (const Case& c : cases) {
    Ref<ITextRangeProvider> range = AtStart();
    int moved = 0;
    range->Move(TextUnit_Character, c.characters, &moved);
    // A unit outside the enumeration is refused and leaves the range empty as it was. Seven
    // characters in is the position of the break, so expanding by character there takes in both CR
    // and LF. The format unit reads the whole document.
    EXPECT_EQ(range->ExpandToEnclosingUnit(c.unit), c.result) << c.characters << " " << c.unit;
    EXPECT_EQ(TextOf(range.get()), c.text) << c.characters << " " << c.unit;
  }
  // The last line moved on by a line reads nothing, not the last line again.
  Ref<ITextRangeProvider> last = AtStart();
  int moved = 0;
  last->Move(TextUnit_Line, 1, &moved);
  last->ExpandToEnclosingUnit(TextUnit_Line);
  ASSERT_EQ(TextOf(last.get()), L"end\r\n");
  // The four characters of the last line are its three letters and the break, so the end comes
  // back to the line's start and the range is empty there.
  last->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, -4,
                           &moved);  // empty, at the last line's start
  ASSERT_EQ(last->Move(TextUnit_Line, 1, &moved), S_OK);
  // There is no further line, yet the move counts as one step: it goes to the end of the document,
  // and expanding there gives nothing.
  EXPECT_EQ(moved, 1);
  last->ExpandToEnclosingUnit(TextUnit_Line);
  EXPECT_EQ(TextOf(last.get()), L"");
}

TEST_F(ProviderTest, FindText) {
  // The 1251 text contains what a lossy conversion of the needle could turn it into: "5?x" for a
  // needle with a Chinese character, "cafe" for one with an accent. Such needles must find
  // nothing, while the plain "5?x" and "cafe" are found. The case with backward set expects the
  // later of two words that differ in case alone.
  struct Case {
    UINT codePage;
    const char* text;
    const wchar_t* needle;
    BOOL backward, ignoreCase;
    const wchar_t* found;  // null: nothing
  } const cases[] = {
      // Characters the document's code page lacks are found nowhere (not as "?").
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"\u4e2d", FALSE, FALSE, nullptr},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"5\u4e2dx", FALSE, FALSE, nullptr},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"\u039c", FALSE, TRUE, nullptr},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"caf\u00e9", FALSE, FALSE, nullptr},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"cafe", FALSE, FALSE, L"cafe"},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"5?x", FALSE, FALSE, L"5?x"},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"\u041c\u0418\u0420", FALSE, TRUE, L"\u043c\u0438\u0440"},
      {1251, "5?x cafe \xEC\xE8\xF0 ?", L"\u041c\u0418\u0420", FALSE, FALSE, nullptr},
      // The letters and case of the document's code page, whatever the system's.
      {1252, "caf\xE9 CAF\xC9", L"CAF\u00c9", FALSE, TRUE, L"caf\u00e9"},
      {1252, "caf\xE9 CAF\xC9", L"caf\u00e9", TRUE, TRUE, L"CAF\u00c9"},
      {1251, "\xFF", L"\u042f", FALSE, TRUE, L"\u044f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    memo->SetCodePage(c.codePage);
    memo->SetText(c.text);
    // Connected once. The pattern stays usable when the code page and the text are changed for the
    // next case.
    if (!element) Connect();
    Ref<ITextRangeProvider> doc = Document();
    Ref<ITextRangeProvider> found;
    BSTR needle = SysAllocString(c.needle);
    EXPECT_EQ(doc->FindText(needle, c.backward, c.ignoreCase, found.put()), S_OK);
    SysFreeString(needle);
    if (c.found == nullptr) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(TextOf(found.get()), c.found);
    }
  }
  Ref<ITextRangeProvider> doc = Document();
  Ref<ITextRangeProvider> found;
  BSTR empty = SysAllocString(L"");
  // An empty needle is an error in the arguments, unlike a needle that is not found, which answers
  // S_OK with no range.
  EXPECT_EQ(doc->FindText(empty, FALSE, FALSE, found.put()), E_INVALIDARG);
  SysFreeString(empty);
}

TEST_F(ProviderTest, RangeFromPoint) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
  memo->SetText(lines);
  Connect();
  Repaint();
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  const RECT cell = memo->CellRect(2, 1);
  const double x = origin.x + cell.left + 1, y = origin.y + cell.top + 1;
  const int bottomLine = ShownLines() - 1;  // the partly shown line is the last one shown
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Points far outside the window, some beyond what an integer coordinate can hold, and one that
  // is no number. They have to be brought to the nearest text before any conversion to whole
  // pixels: far to the right of the second line gives its end, 8 + 6 = 14, and not-a-number gives
  // the start.
  struct Case {
    double x, y;
    int offset;
  } const cases[] = {
      {x, y, 8 + 2},
      {x, origin.y + 5000.0, CaretToTextOffset(memo->Lines(), 2, bottomLine)},  // below: the bottom line
      {x, -3e9, 2},                                                             // far above: the top line
      {1e300, y, 8 + 6},                                                        // far right: the line's end
      {-1e300, -1e300, 0},
      {nan, nan, 0},
  };
  for (const Case& c : cases) {
    Ref<ITextRangeProvider> range;
    ASSERT_EQ(text->RangeFromPoint(UiaPoint{c.x, c.y}, range.put()), S_OK) << c.x << "," << c.y;
    EXPECT_EQ(OffsetOf(range.get()), c.offset) << c.x << "," << c.y;
    EXPECT_EQ(TextOf(range.get()), L"");
  }
}

TEST_F(ProviderTest, PartlyShownBottomLineIsVisibleWithItsClippedBox) {
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "line " + std::to_string(i) + "\r\n";
  memo->SetText(lines);
  // Room for ten whole lines and nine pixels of an eleventh.
  SetClientSize(400, 10 * memo->CellHeight + 9);
  Connect();
  Repaint();
  // This count covers whole lines alone. The visible range goes further and includes the eleventh
  // line, whose box is as high as the nine pixels that show.
  ASSERT_EQ(memo->VisibleLineCount, 10);
  SAFEARRAY* visible = nullptr;
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  Ref<ITextRangeProvider> range = FirstOf(visible);
  std::wstring expected;
  for (int i = 0; i <= 10; ++i) expected += L"line " + std::to_wstring(i) + L"\r\n";
  EXPECT_EQ(TextOf(range.get()), expected);
  const auto boxes = BoxesOf(range.get());
  ASSERT_EQ(boxes.size(), 11u);
  EXPECT_EQ(boxes[9][3], memo->CellHeight);
  EXPECT_EQ(boxes[10][3], 9);
}

TEST_F(ProviderTest, ScrollIntoViewScrollsSideways) {
  memo->SetRightMargin(80);
  memo->SetText(std::string(80, 'x') + "\r\nshort");  // wraps at the margin: one line of 80
  Connect();
  Repaint();
  const int shown = memo->VisibleColCount;
  // The first case starts at column 62, so with fewer columns shown it cannot be satisfied without
  // scrolling.
  ASSERT_LT(shown, 62);
  struct Case {
    int from, to;
  } const cases[] = {{62, 65}, {70, 80}, {0, 3}, {20, 20}};
  for (const Case& c : cases) {
    Ref<ITextRangeProvider> range = AtStart();
    int moved = 0;
    // The end is set before the start. In the other order the start would overtake the end and
    // drag it along: for 62 to 65 both would be at 62, and the end would then move 65 further.
    range->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, c.to, &moved);
    range->MoveEndpointByUnit(TextPatternRangeEndpoint_Start, TextUnit_Character, c.from, &moved);
    ASSERT_EQ(range->ScrollIntoView(TRUE), S_OK);
    Repaint();
    // Together with the next check this means that the whole stretch is in view. The third case
    // needs scrolling back to the left, and the last is an empty range, which still has one box.
    EXPECT_LE(memo->LeftCol, c.from) << c.from;
    EXPECT_GE(memo->LeftCol + shown, c.to) << c.from;
    EXPECT_EQ(BoxesOf(range.get()).size(), 1u) << c.from;
  }
}

TEST_F(ProviderTest, ArgumentsOutsideTheirEnumsAndAnotherEditorsRangesAreRefused) {
  memo->SetText("abc");
  Connect();
  // A second editor on the same form with the same text. Its ranges look alike in offsets and
  // content, so refusing them has to depend on which editor they belong to.
  auto other = std::make_unique<TMemoEx>(form.get());
  other->SetParent(form.get());
  other->HandleNeeded();
  other->SetText("abc");
  Ref<ITextProvider> otherText;
  {
    Ref<IUnknown> pattern;
    other->AccessProvider().GetPatternProvider(UIA_TextPatternId, pattern.put());
    pattern->QueryInterface(IidTextProvider, reinterpret_cast<void**>(otherText.put()));
  }
  Ref<ITextRangeProvider> theirs;
  ASSERT_EQ(otherText->get_DocumentRange(theirs.put()), S_OK);
  Ref<ITextRangeProvider> doc = Document();
  const auto start = TextPatternRangeEndpoint_Start;
  // The enumeration knows the values 0 and 1, so both of these lie outside it.
  const auto two = static_cast<TextPatternRangeEndpoint>(2), five = static_cast<TextPatternRangeEndpoint>(5);
  int n = 0;
  BOOL same = TRUE;
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls{
      {"CompareEndpoints(2)", [&] { return doc->CompareEndpoints(two, doc.get(), start, &n); }},
      {"CompareEndpoints(.., 5)", [&] { return doc->CompareEndpoints(start, doc.get(), five, &n); }},
      {"MoveEndpointByUnit(2)", [&] { return doc->MoveEndpointByUnit(two, TextUnit_Character, 1, &n); }},
      {"MoveEndpointByRange(5)", [&] { return doc->MoveEndpointByRange(five, doc.get(), start); }},
      {"MoveEndpointByRange(.., 2)", [&] { return doc->MoveEndpointByRange(start, doc.get(), two); }},
      {"Move(unit -1)", [&] { return doc->Move(static_cast<TextUnit>(-1), 1, &n); }},
      {"Compare(theirs)", [&] { return doc->Compare(theirs.get(), &same); }},
      {"CompareEndpoints(theirs)", [&] { return doc->CompareEndpoints(start, theirs.get(), start, &n); }},
      {"MoveEndpointByRange(theirs)", [&] { return doc->MoveEndpointByRange(start, theirs.get(), start); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), E_INVALIDARG) << name;
  // The refused calls must have left the range alone, including those that would have moved an
  // endpoint.
  EXPECT_EQ(TextOf(doc.get()), L"abc\r\n");
  // Given back while the second editor still exists; it is destroyed when the test ends.
  theirs.reset();
  otherText.reset();
}

TEST_F(ProviderTest, ValuePatternPropertyEventsAndTheCaretRange) {
  memo->SetCodePage(1251);
  memo->SetText("\xEC\xE8\xF0 one");
  Connect();
  Ref<IUnknown> pattern;
  ASSERT_EQ(element->GetPatternProvider(UIA_ValuePatternId, pattern.put()), S_OK);
  Ref<IValueProvider> value;
  ASSERT_EQ(pattern->QueryInterface(IidValueProvider, reinterpret_cast<void**>(value.put())), S_OK);
  BSTR read = nullptr;
  ASSERT_EQ(value->get_Value(&read), S_OK);
  EXPECT_EQ(std::wstring(read, SysStringLen(read)), L"\u043c\u0438\u0440 one\r\n");
  SysFreeString(read);
  EXPECT_EQ(Property(UIA_IsValuePatternAvailablePropertyId).boolVal, VARIANT_TRUE);
  // Property changes as they happen: read-only, then the bounds after a resize.
  struct Change {
    PROPERTYID id;
    VARIANT old, now;
  };
  std::vector<Change> changes;
  memo->AccessProvider().RaisePropertyChange = [&](IRawElementProviderSimple* provider, PROPERTYID id,
                                                   const VARIANT& old, const VARIANT& now) {
    EXPECT_EQ(provider, element.get());
    Change change{id, {}, {}};
    // VariantCopy clears its destination before it writes, so the two variants need a valid empty
    // state first.
    VariantInit(&change.old);
    VariantInit(&change.now);
    // Copied with their strings and arrays, because the arguments belong to the caller and are
    // looked at here long after the call has returned. The copies are freed at the end of the
    // checks.
    VariantCopy(&change.old, const_cast<VARIANT*>(&old));
    VariantCopy(&change.now, const_cast<VARIANT*>(&now));
    changes.push_back(change);
  };
  BOOL readOnly = TRUE;
  ASSERT_EQ(value->get_IsReadOnly(&readOnly), S_OK);
  EXPECT_FALSE(readOnly);
  memo->SetReadOnly(true);
  ASSERT_EQ(value->get_IsReadOnly(&readOnly), S_OK);
  EXPECT_TRUE(readOnly);
  // One switch of read-only gives two changes: the Value pattern's flag and then the item status,
  // which puts the same fact into words for a reader that does not look at the flag.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].id, UIA_ValueIsReadOnlyPropertyId);
  EXPECT_EQ(changes[0].old.boolVal, VARIANT_FALSE);
  EXPECT_EQ(changes[0].now.boolVal, VARIANT_TRUE);
  EXPECT_EQ(changes[1].id, UIA_ItemStatusPropertyId);
  EXPECT_EQ(std::wstring(changes[1].now.bstrVal), L"read-only");
  // While the editor is read-only the client cannot set the value either; the refusal is an error
  // code and not a silent success.
  EXPECT_EQ(value->SetValue(L"new"), UIA_E_INVALIDOPERATION);
  memo->SetReadOnly(false);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(std::wstring(changes[3].now.bstrVal), L"");
  EXPECT_EQ(value->SetValue(L"\u4e2d"), E_INVALIDARG);  // not a character of 1251
  EXPECT_EQ(value->SetValue(L"\u0434\u0430"), S_OK);
  EXPECT_EQ(memo->Text(), "\xE4\xE0\r\n");
  memo->SetBounds(memo->Left(), memo->Top(), memo->Width() + 40, memo->Height());
  Pump();
  // One more than before: neither the refused nor the accepted SetValue is among the changes, just
  // the new bounds.
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[4].id, UIA_BoundingRectanglePropertyId);
  RECT window;
  GetWindowRect(memo->Handle(), &window);
  double* now = nullptr;
  SafeArrayAccessData(changes[4].now.parray, reinterpret_cast<void**>(&now));
  EXPECT_EQ(now[2], window.right - window.left);
  SafeArrayUnaccessData(changes[4].now.parray);
  double* old = nullptr;
  SafeArrayAccessData(changes[4].old.parray, reinterpret_cast<void**>(&old));
  // The old bounds are the ones before the resize, so the two widths differ by the 40 pixels
  // added.
  EXPECT_EQ(old[2], window.right - window.left - 40);
  SafeArrayUnaccessData(changes[4].old.parray);
  for (Change& change : changes) VariantClear(&change.old), VariantClear(&change.now);
  // The caret range is inactive without the focus.
  Ref<ITextProvider2> text2;
  ASSERT_EQ(text->QueryInterface(IidTextProvider2, reinterpret_cast<void**>(text2.put())), S_OK);
  SetFocus(nullptr);
  Pump();
  BOOL active = TRUE;
  Ref<ITextRangeProvider> caret;
  // A range is still returned without the focus; the flag alone says that the caret is not active.
  ASSERT_EQ(text2->GetCaretRange(&active, caret.put()), S_OK);
  EXPECT_FALSE(active);
}

// The Active Accessibility objects in the editor's own process, as the window answers
// for them: they follow the editor's state, and answer "failed" once it is gone.
TEST_F(ProviderTest, OlderReadersObjectsFollowTheEditor) {
  memo->SetCodePage(1251);
  memo->SetRightMargin(12);
  memo->SetText("alpha beta \xEC\xE8\xF0 delta");  // lines "alpha beta ", "мир delta"
  memo->AccessibleName = "\xCF\xE8\xF1\xFC\xEC\xEE";
  // Asks the window as an older client does and turns the numeric answer into an interface. An
  // answer of zero or below carries no object and gives an empty Ref, which the assertions after
  // the calls catch.
  auto object = [&](LONG id) {
    const LRESULT answer = SendMessageA(memo->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(id));
    Ref<IAccessible> accessible;
    if (answer > 0) {
      EXPECT_EQ(ObjectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(accessible.put())),
                S_OK);
    }
    return accessible;
  };
  Ref<IAccessible> client = object(OBJID_CLIENT);
  Ref<IAccessible> caret = object(OBJID_CARET);
  ASSERT_TRUE(client);
  ASSERT_TRUE(caret);
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  // Takes the getter as a member pointer, so that name and value are read and freed by the same
  // code.
  auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR value = nullptr;
    EXPECT_EQ((client.get()->*get)(self, &value), S_OK);
    std::wstring result(value, SysStringLen(value));
    SysFreeString(value);
    return result;
  };
  auto state = [&] {
    VARIANT value;
    EXPECT_EQ(client->get_accState(self, &value), S_OK);
    return value.lVal;
  };
  EXPECT_EQ(text(&IAccessible::get_accName), L"\u041f\u0438\u0441\u044c\u043c\u043e");
  // The value is the caret's visual line: at a wrapped line's end, the upper one.
  KeyInput keys;
  // End puts the caret at offset 11, where the upper line ends and the lower one begins. The value
  // has to be the line on which the caret is drawn.
  Keys(keys.Press(VK_END));
  EXPECT_EQ(text(&IAccessible::get_accValue), L"alpha beta ");
  Keys(keys.Press(VK_DOWN));
  EXPECT_EQ(text(&IAccessible::get_accValue), L"\u043c\u0438\u0440 delta");
  // Compared as a whole and not through a mask, so an additional state bit would fail the test as
  // well.
  EXPECT_EQ(state(), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
  memo->SetReadOnly(true);
  EXPECT_EQ(state(), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_READONLY);
  // The caret's box is the system caret's.
  POINT system{};
  GetCaretPos(&system);
  ClientToScreen(memo->Handle(), &system);
  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(caret->accLocation(&x, &y, &w, &h, self), S_OK);
  // This object gives the system caret's own position, without the one-pixel shift that the caret
  // range's box has.
  EXPECT_EQ(x, system.x);
  EXPECT_EQ(y, system.y);
  EXPECT_GT(h, 0);
  VARIANT other;
  other.vt = VT_I4;
  other.lVal = 1;
  BSTR none = nullptr;
  EXPECT_EQ(client->get_accName(other, &none), E_INVALIDARG);  // no children
  memo.reset();
  // Here the editor's end is told with the general failure code, where the UI Automation
  // interfaces have a code of their own for it.
  EXPECT_EQ(client->get_accName(self, &none), E_FAIL);
  EXPECT_EQ(caret->accLocation(&x, &y, &w, &h, self), E_FAIL);
}

// A double-byte document (932): the text converted from it, and every count a client sees
// in UTF-16 units.
TEST_F(ProviderTest, DoubleByteDocumentCountsUtf16Units) {
  memo->SetCodePage(932);
  // The literal is cut before the "b" because a hexadecimal escape takes in every hex digit that
  // follows, and b is one. In the document the text takes 6 bytes and CR LF; in UTF-16 it is 4
  // units and CR LF.
  memo->SetText(
      "a\x93\xFA\x96\x7B"
      "b");  // a, two double-byte characters, b
  Connect();
  Ref<ITextRangeProvider> doc = Document();
  EXPECT_EQ(TextOf(doc.get()), L"a\u65e5\u672cb\r\n");
  // The limit counts UTF-16 units, so 2 gives the "a" and one whole character. Counted in bytes it
  // would have cut that character in half.
  EXPECT_EQ(TextOf(doc.get(), 2), L"a\u65e5");
  EXPECT_EQ(OffsetOf(doc.get(), TextPatternRangeEndpoint_End), 6);
  Ref<ITextRangeProvider> range = AtStart();
  int moved = 0;
  ASSERT_EQ(range->Move(TextUnit_Character, 2, &moved), S_OK);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(OffsetOf(range.get()), 2);
  range->ExpandToEnclosingUnit(TextUnit_Character);
  EXPECT_EQ(TextOf(range.get()), L"\u672c");
  Ref<ITextRangeProvider> found;
  // The needle's last letter is upper-case and the document's is not, so the match folds case
  // right after a double-byte character. It covers units 2 to 4.
  BSTR needle = SysAllocString(L"\u672cB");
  ASSERT_EQ(doc->FindText(needle, FALSE, TRUE, found.put()), S_OK);
  SysFreeString(needle);
  ASSERT_TRUE(found);
  EXPECT_EQ(OffsetOf(found.get()), 2);
  EXPECT_EQ(OffsetOf(found.get(), TextPatternRangeEndpoint_End), 4);
  Ref<ITextRangeProvider> walk = AtStart();
  // The largest possible count has to stop at the end of the text without overflowing on the way.
  ASSERT_EQ(walk->Move(TextUnit_Character, INT_MAX, &moved), S_OK);
  EXPECT_EQ(moved, 5);  // a, two characters, b, CR LF
  EXPECT_EQ(found->Select(), S_OK);
  EXPECT_EQ(memo->SelectedText(),
            "\x96\x7B"
            "b");
}

// Every method with each of its allocations failing in turn: it answers E_OUTOFMEMORY
// (or does without), never throws, and leaves the text and the live ranges as they were.
TEST_F(ProviderTest, NoMethodLetsAFailedAllocationOut) {
  memo->SetCodePage(1251);
  memo->SetText("alpha beta\r\n\xEC\xE8\xF0 gamma");
  Connect();
  Repaint();
  Ref<ITextRangeProvider> doc = Document();
  Ref<ITextRangeProvider> word = AtStart();
  int n = 0;
  word->Move(TextUnit_Word, 1, &n);
  word->ExpandToEnclosingUnit(TextUnit_Word);
  Ref<ITextProvider2> text2;
  text->QueryInterface(IidTextProvider2, reinterpret_cast<void**>(text2.put()));
  Ref<IValueProvider> value;
  element->QueryInterface(IidValueProvider, reinterpret_cast<void**>(value.put()));
  Ref<IAccessible> client(MakeLegacyObject(memo->AccessProvider(), OBJID_CLIENT));
  Ref<IAccessible> caretObject(MakeLegacyObject(memo->AccessProvider(), OBJID_CARET));
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  auto releaseArray = [](SAFEARRAY* a) {
    if (a != nullptr) SafeArrayDestroy(a);
  };
  // (The outputs are taken by reference: they are read after the call has set them.)
  auto withRange = [](HRESULT r, ITextRangeProvider*& out) {
    if (out != nullptr) out->Release();
    return r;
  };
  auto withBstr = [](HRESULT r, BSTR& out) {
    SysFreeString(out);
    return r;
  };
  // The variants passed in are not initialised by the lambdas, so this relies on the methods
  // setting their output on failure too.
  auto withVariant = [](HRESULT r, VARIANT& out) {
    VariantClear(&out);
    return r;
  };
  // Some of these calls move or expand the range they are made on. That does not disturb the
  // check, which compares the editor's text and the number of live ranges, not where the ranges
  // stand.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls{
      {"GetPropertyValue(Name)",
       [&] {
         VARIANT v;
         return withVariant(element->GetPropertyValue(UIA_NamePropertyId, &v), v);
       }},
      {"GetPropertyValue(Value)",
       [&] {
         VARIANT v;
         return withVariant(element->GetPropertyValue(UIA_ValueValuePropertyId, &v), v);
       }},
      {"GetPropertyValue(Bounds)",
       [&] {
         VARIANT v;
         return withVariant(element->GetPropertyValue(UIA_BoundingRectanglePropertyId, &v), v);
       }},
      {"GetPatternProvider",
       [&] {
         IUnknown* p = nullptr;
         HRESULT r = element->GetPatternProvider(UIA_TextPatternId, &p);
         if (p) p->Release();
         return r;
       }},
      {"GetSelection",
       [&] {
         SAFEARRAY* a = nullptr;
         HRESULT r = text->GetSelection(&a);
         releaseArray(a);
         return r;
       }},
      {"GetVisibleRanges",
       [&] {
         SAFEARRAY* a = nullptr;
         HRESULT r = text->GetVisibleRanges(&a);
         releaseArray(a);
         return r;
       }},
      {"RangeFromPoint",
       [&] {
         ITextRangeProvider* p = nullptr;
         return withRange(text->RangeFromPoint(UiaPoint{origin.x + 30.0, origin.y + 5.0}, &p), p);
       }},
      {"get_DocumentRange",
       [&] {
         ITextRangeProvider* p = nullptr;
         return withRange(text->get_DocumentRange(&p), p);
       }},
      {"GetCaretRange",
       [&] {
         BOOL a;
         ITextRangeProvider* p = nullptr;
         return withRange(text2->GetCaretRange(&a, &p), p);
       }},
      {"get_Value",
       [&] {
         BSTR b = nullptr;
         return withBstr(value->get_Value(&b), b);
       }},
      {"Clone",
       [&] {
         ITextRangeProvider* p = nullptr;
         return withRange(word->Clone(&p), p);
       }},
      {"Compare",
       [&] {
         BOOL b;
         return word->Compare(doc.get(), &b);
       }},
      {"CompareEndpoints",
       [&] {
         int d;
         return word->CompareEndpoints(TextPatternRangeEndpoint_End, doc.get(),
                                       TextPatternRangeEndpoint_Start, &d);
       }},
      {"ExpandToEnclosingUnit", [&] { return word->ExpandToEnclosingUnit(TextUnit_Word); }},
      {"FindAttribute",
       [&] {
         VARIANT v;
         v.vt = VT_BOOL;
         v.boolVal = VARIANT_FALSE;
         ITextRangeProvider* p = nullptr;
         return withRange(doc->FindAttribute(UIA_IsReadOnlyAttributeId, v, FALSE, &p), p);
       }},
      {"FindText",
       [&] {
         BSTR s = SysAllocString(L"\u041c\u0418\u0420");
         ITextRangeProvider* p = nullptr;
         HRESULT r = doc->FindText(s, FALSE, TRUE, &p);
         SysFreeString(s);
         return withRange(r, p);
       }},
      {"GetAttributeValue",
       [&] {
         VARIANT v;
         return withVariant(doc->GetAttributeValue(UIA_FontNameAttributeId, &v), v);
       }},
      {"GetBoundingRectangles",
       [&] {
         SAFEARRAY* a = nullptr;
         HRESULT r = doc->GetBoundingRectangles(&a);
         releaseArray(a);
         return r;
       }},
      {"GetEnclosingElement",
       [&] {
         IRawElementProviderSimple* p = nullptr;
         HRESULT r = doc->GetEnclosingElement(&p);
         if (p) p->Release();
         return r;
       }},
      {"GetText",
       [&] {
         BSTR b = nullptr;
         return withBstr(doc->GetText(-1, &b), b);
       }},
      {"Move",
       [&] {
         int m;
         return word->Move(TextUnit_Line, 1, &m);
       }},
      {"MoveEndpointByUnit",
       [&] {
         int m;
         return word->MoveEndpointByUnit(TextPatternRangeEndpoint_End, TextUnit_Character, 2, &m);
       }},
      {"MoveEndpointByRange",
       [&] {
         return word->MoveEndpointByRange(TextPatternRangeEndpoint_End, doc.get(),
                                          TextPatternRangeEndpoint_End);
       }},
      {"Select", [&] { return word->Select(); }},
      {"ScrollIntoView", [&] { return word->ScrollIntoView(TRUE); }},
      {"GetChildren",
       [&] {
         SAFEARRAY* a = nullptr;
         HRESULT r = doc->GetChildren(&a);
         releaseArray(a);
         return r;
       }},
      {"get_accName",
       [&] {
         BSTR b = nullptr;
         return withBstr(client->get_accName(self, &b), b);
       }},
      {"get_accValue",
       [&] {
         BSTR b = nullptr;
         return withBstr(client->get_accValue(self, &b), b);
       }},
      {"get_accState",
       [&] {
         VARIANT v;
         return withVariant(client->get_accState(self, &v), v);
       }},
      {"get_accParent",
       [&] {
         IDispatch* p = nullptr;
         HRESULT r = caretObject->get_accParent(&p);
         if (p) p->Release();
         return r;
       }},
      {"accLocation",
       [&] {
         LONG x, y, w, h;
         return caretObject->accLocation(&x, &y, &w, &h, self);
       }},
  };
  const std::string before = memo->Text();
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Counted anew for each method, so that a difference is reported under the name of the method
    // that made it.
    const int ranges = memo->AccessProvider().Tracker().LiveRanges();
    HRESULT last = E_FAIL;
    const long ranThrough = failing_allocator::UntilItRunsThrough(
        [&] {
          try {
            last = call();
          } catch (...) {
            // Suspends the failures, so that the report itself can allocate. The result is then
            // set to a code other than E_OUTOFMEMORY, which ends the rounds for this method and
            // lets the check after them fail too.
            failing_allocator::TPause pause;
            ADD_FAILURE() << "an exception left the method";
            last = E_FAIL;
          }
          // An answer of E_OUTOFMEMORY is the failure this test looks for: try the next one.
          if (last == E_OUTOFMEMORY) throw std::bad_alloc();
        },
        [&](long n) {
          failing_allocator::TPause pause;
          // Looked at after a round with a failed allocation: a range that was created and then
          // lost on the error path shows as a higher count, a half-done edit as a changed text.
          const bool same = memo->Text() == before && memo->AccessProvider().Tracker().LiveRanges() == ranges;
          EXPECT_TRUE(same) << "allocation " << n;
          return same;
        });
    EXPECT_GT(ranThrough, 0);
    // The round in which no allocation fails has to succeed. Otherwise a method that fails for
    // some other reason would pass without its allocations having been tried.
    EXPECT_TRUE(SUCCEEDED(last)) << std::hex << last;
    EXPECT_EQ(memo->AccessProvider().Tracker().LiveRanges(), ranges);
  }
}

}  // namespace
