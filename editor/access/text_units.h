#pragma once
// The text units assistive technology reads by (character, word, visual line, paragraph,
// document) over the line store, in text offsets: every paragraph is followed by CR LF,
// the last one included, so the document is 0 .. GetTextLength(). Portable: no windows.h.
//
// A unit's boundaries are offsets; the end of the text is a boundary of every unit, and
// every unit's text runs from one of its boundaries to the next one.
//   Character  every offset but the one between a paragraph's CR and LF (CR LF is one) and,
//              for a double-byte code page, the one after a lead byte that has its trail
//              byte in the same paragraph (such a pair is one character).
//   Word       a paragraph's start, the start of each of its words (a character that is no
//              word delimiter after one that is), its end (the CR LF is a unit of its own).
//   Line       the start of each visual line (a paragraph's last line holds its CR LF).
//   Paragraph  the start of each paragraph (its CR LF belongs to it).
//   Document   0.
#include <array>
#include <string>

#include "editor/text/document.h"
#include "editor/text/editor_strings.h"

// The lead bytes of the document's double-byte code page; a single-byte page has none and
// passes no table (null) to the functions below.
using TLeadBytes = std::array<bool, 256>;

// The units as assistive technology numbers them; Format and Page read as Document (the
// text has one format for the attributes told, and no pages).
enum class TTextUnit : int {
  Character = 0,
  Format = 1,
  Word = 2,
  Line = 3,
  Paragraph = 4,
  Page = 5,
  Document = 6
};

// Every offset given is first clamped to 0 .. GetTextLength(); Lead is the code page's
// lead bytes (null: a single-byte code page).
// The greatest boundary of Unit at or before Offset.
int UnitFloor(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead = nullptr);
// The least boundary of Unit after Offset; the end of the text at the end.
int UnitNext(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead = nullptr);
// The greatest boundary of Unit before Offset; 0 at the start.
int UnitPrev(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead = nullptr);

struct TOffsetRange {
  int Start = 0;
  int End = 0;
  bool operator==(const TOffsetRange&) const = default;
};
// The unit holding the character at Offset; at the end of the text the last unit (empty
// for an empty text).
TOffsetRange UnitAt(const TEditorStrings& Lines, TTextUnit Unit, int Offset,
                    const TLeadBytes* Lead = nullptr);
// Offset moved by Count units (forward when positive), stopping at either end of the text;
// from inside a unit the first step reaches its boundary. Returns the units moved (signed).
// Characters of a single-byte page are counted, not walked: a move of any length costs a
// few paragraph look-ups; those of a double-byte page, and words, are counted over each
// paragraph's bytes, with one look-up per paragraph rather than per unit.
int MoveByUnits(const TEditorStrings& Lines, TTextUnit Unit, int& Offset, int Count,
                const TLeadBytes* Lead = nullptr);

// The UTF-16 units of the text from Start to End (clamped, in order): its bytes for a
// single-byte page; for a double-byte one a lead byte and its trail byte are one unit.
long long Utf16Length(const TEditorStrings& Lines, int Start, int End, const TLeadBytes* Lead = nullptr);

// The bytes of the text from Start to End (clamped, in order), at most MaxBytes of them;
// reads only the paragraphs the span touches.
std::string TextBetween(const TEditorStrings& Lines, int Start, int End, size_t MaxBytes = std::string::npos);
