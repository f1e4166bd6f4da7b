#pragma once
// The document layer: the editor's text-only rules over the line store, free of any
// window, so that they build and are tested natively like the store. TCustomMemoEx keeps
// members of the same names that forward here. Offsets count every paragraph followed by
// CR LF; positions (X, Y) are caret positions: a column of visual line Y. The word rules
// (text/words.h), the tab text functions (text/tabs.h) and the completion text rules
// (text/completion_rules.h) belong to the layer too.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/text/editor_strings.h"
#include "editor/text/intake.h"

// ---- offsets and positions (text/document.cpp)
// Every offset and position here counts from 0. The 1-based ones are those of the few
// members whose contract is 1-based (the editor's selection start, the word positions of
// text/words.h, the text functions of text/tabs.h, a replace record's range), which
// convert where they are called. All of them build on the store's paragraph positions
// (CaretToParagraphPos, ParagraphPosToCaret, ParagraphStartOffset, ParagraphAtOffset).

// As the editor's members of the same names: the position of Offset: an offset at the end
// of a visual line is that line's end; one between a CR and its LF is X = -1 on the next
// visual line; one beyond the text is the end of the last line; (-1, -1) with no visual
// lines at all.
TCaretPos OffsetToCaret(const TEditorStrings& Lines, int Offset);
// The offset of (X, Y), X taken as it is; the text length below the last line, -1 above.
int CaretToOffset(const TEditorStrings& Lines, int X, int Y);

// The same kept inside the text, as a reader of the text takes them: a caret beyond its
// line's end or past the last line is taken at the end of that line / of the last line's
// text (0 for an empty store); an offset (clamped to the text) inside a CR LF is the end of
// its paragraph's last line, an offset at a cut of a wrapped paragraph the start of the
// lower line.
int CaretToTextOffset(const TEditorStrings& Lines, int X, int Y);
TCaretPos TextOffsetToCaret(const TEditorStrings& Lines, int Offset);

// The paragraph whose text or CR LF holds Offset (0 <= Offset < GetTextLength()), with the
// offset of its start and its length.
struct TParagraphSpan {
  int Paragraph = -1;
  int Start = 0;
  int Length = 0;
};
TParagraphSpan ParagraphHolding(const TEditorStrings& Lines, int Offset);

// Where an undo record's edit stands in the text as it is now: its text offset and its
// column in the paragraph. A line below the end while some paragraph is wrapped stands
// for the end of the text; an empty store gives (0, 0).
struct TTextPosition {
  int TextOffset = 0;
  int ParagraphColumn = 0;
};
TTextPosition TextPositionOf(const TEditorStrings& Lines, int X, int Y);

// ---- range text (text/document.cpp)

// The characters of the whole text from offset From up to To, both clamped to the text.
std::string TextRange(const TEditorStrings& Lines, int From, int To);

// ---- replace and its line-break cutting (text/document.cpp)

// Text cut into paragraphs at its CR LF pairs, added to Paragraphs; what follows the last
// pair is one more paragraph unless it is empty. A lone CR or LF and NUL bytes stay inside
// their paragraph, so the paragraphs, each followed by CR LF, give the text back exactly.
void CutAtLineBreaks(std::string_view Text, std::vector<std::string_view>& Paragraphs);
// The end of Text's first CR LF pair and the end of its last one (both npos with none).
std::pair<size_t, size_t> OuterLineBreaks(std::string_view Text);
// The whole text with Count characters at Offset (both clamped) replaced by Text, made on
// the touched paragraphs only: the store then holds exactly the edited text, cut as
// CutAtLineBreaks cuts. A paragraph whose text stays is not written. All or nothing: when
// memory runs out inside, the store is left as it was. The store's own change calls notify
// as they do: the editor holds its updates around this.
void ReplaceText(TEditorStrings& Lines, int Offset, int Count, std::string_view Text);
// ReplaceText(Lines, Offset, 0, the text Incoming puts right), made from Incoming's parts as
// it gives them: a paste of megabytes goes into the store's blocks with no copy of the
// whole text put right first. The same paragraphs, writes and notifications; all or nothing.
void InsertIncomingText(TEditorStrings& Lines, int Offset, TIncomingText& Incoming);
// Line breaks made CR LF: a CR LF stays, every other CR and every LF becomes CR LF; the
// trail byte of a double-byte character (LeadBytes: null for a single-byte code page) is
// never taken for a break. A text that needs no change is given back as it is.
std::string NormalizeLineBreaks(std::string Text, const TLeadBytes* LeadBytes);

// ---- tabs and indentation columns (text/tab_columns.cpp)

// The tab width of a TabStops text: its first field, up to the first blank, as an integer;
// 8 when that is no number or negative. Further stops are ignored.
int ParseTabWidth(const std::string& TabStops);
// The smallest multiple of Width greater than Col (Col itself for width 0).
int NextTabStop(int Col, int Width);

// What the column scans read besides the text. Marks is their scratch, one flag per
// column: its size is the editor's column capacity, which bounds the columns found.
struct TIndentRules {
  int TabWidth = 8;
  bool SmartTab = true;
  bool AutoIndent = true;
  int LinesToScan = 0;  // how many lines above the scans look at, at most
};
// The column a tab (Mode 0) or an auto-indent (Mode 1) from (X, Y) goes to. Forward:
// Mode 0 with SmartTab, the next column where a word of the lines above starts after
// blanks or just after such a line's end; Mode 1 with AutoIndent, the first column at or
// after X that the paragraph before line Y's has no blank in; else the next tab stop.
// Backward (back tab): the nearest such smart-tab column left of X, else the tab stop
// before X.
int SmartTabColumn(const TEditorStrings& Lines, const TIndentRules& Rules, std::vector<bool>& Marks, int X,
                   int Y, bool Forward, int Mode);
// Where a backspace at (X > 0, Y) deletes back to: X - 1, or, inside leading blanks with
// no blank under the caret, the indentation of the nearest line above indented less.
int UnindentColumn(const TEditorStrings& Lines, const TIndentRules& Rules, std::vector<bool>& Marks, int X,
                   int Y);
