// The text units over the line store: each unit's boundaries found from the paragraph or
// visual line that holds an offset, so that no step reads more than that paragraph.
#include "editor/access/text_units.h"

#include <algorithm>

#include "editor/text/words.h"

namespace {
// The paragraph holding a text offset (its CR LF included) and where it starts.
using TPlace = TParagraphSpan;

int Clamp(const TEditorStrings& Lines, int Offset) { return std::clamp(Offset, 0, Lines.GetTextLength()); }

// Offset within 0 .. GetTextLength() - 1 of a text that is not empty.
TPlace PlaceOf(const TEditorStrings& Lines, int Offset) { return ParagraphHolding(Lines, Offset); }

// The paragraph's text as the store holds it (valid until the store changes).
TParagraphText ParagraphView(const TEditorStrings& Lines, int Paragraph) {
  return Lines.GetParagraph(Paragraph).Pieces.Text();
}

bool IsWordStart(const TParagraphText& Text, size_t I) {
  return !IsWordDelimiter(static_cast<unsigned char>(Text[I])) &&
         IsWordDelimiter(static_cast<unsigned char>(Text[I - 1]));
}

int LineStartOffset(const TEditorStrings& Lines, int Line) { return CaretToTextOffset(Lines, 0, Line); }

TTextUnit Effective(TTextUnit Unit) {
  return Unit == TTextUnit::Format || Unit == TTextUnit::Page ? TTextUnit::Document : Unit;
}

bool IsLead(const TLeadBytes& Lead, char C) { return Lead[static_cast<unsigned char>(C)]; }

// Whether byte X of a paragraph's text (Length bytes) is the trail byte of a double-byte
// character: the bytes before it back to the first one that is no lead byte pair up from
// there, so X trails when an odd number of lead bytes stands right before it.
bool IsTrailAt(const TParagraphText& Text, int Length, int X, const TLeadBytes& Lead) {
  if (X <= 0 || X >= Length) return false;
  int run = 0;
  while (run < X && IsLead(Lead, Text[static_cast<size_t>(X - 1 - run)])) ++run;
  return run % 2 == 1;
}

// Characters of a single-byte page by number: every paragraph before an offset gives its
// bytes and one character for its CR LF, so the count needs only the paragraph's start.
long long CharacterCount(const TEditorStrings& Lines) {
  return static_cast<long long>(Lines.GetTextLength()) - Lines.GetCount();
}

// The characters before a character boundary.
long long CharactersBefore(const TEditorStrings& Lines, int Offset) {
  if (Offset >= Lines.GetTextLength()) return CharacterCount(Lines);
  const TPlace at = PlaceOf(Lines, Offset);
  return static_cast<long long>(at.Start) - at.Paragraph + std::min(Offset - at.Start, at.Length);
}

// The character boundary with Index characters before it (0 .. CharacterCount).
int CharacterBoundary(const TEditorStrings& Lines, long long Index) {
  if (Index >= CharacterCount(Lines)) return Lines.GetTextLength();
  if (Index <= 0) return 0;
  // The last paragraph with at most Index characters before it holds the boundary.
  int lo = 0, hi = Lines.GetCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (Lines.ParagraphStartOffset(mid) - mid <= Index)
      lo = mid;
    else
      hi = mid - 1;
  }
  const int start = Lines.ParagraphStartOffset(lo);
  return start + static_cast<int>(Index - (start - lo));
}

// The characters of a paragraph's text from byte From to byte To (both boundaries).
long long CharactersIn(const TParagraphText& Text, int Length, int From, int To, const TLeadBytes& Lead) {
  long long count = 0;
  for (int x = From; x < To; ++count)
    x += IsLead(Lead, Text[static_cast<size_t>(x)]) && x + 1 < Length ? 2 : 1;
  return count;
}

// The boundary Count characters after boundary From of a paragraph's text (they are there).
int CharactersOn(const TParagraphText& Text, int Length, int From, long long Count, const TLeadBytes& Lead) {
  int x = From;
  for (; Count > 0; --Count) x += IsLead(Lead, Text[static_cast<size_t>(x)]) && x + 1 < Length ? 2 : 1;
  return x;
}

// Characters of a double-byte page moved over paragraph by paragraph from a boundary:
// each paragraph's bytes are read once, with no look-up per character.
long long MoveDoubleByteCharacters(const TEditorStrings& Lines, int& Offset, long long Count,
                                   const TLeadBytes& Lead) {
  const int length = Lines.GetTextLength();
  if (length == 0) return 0;
  TPlace at = PlaceOf(Lines, std::min(Offset, length - 1));
  int x = Offset - at.Start;  // at.Length + 2 at the end of the text
  long long moved = 0;
  while (Count > moved) {
    if (x > at.Length) break;  // the end of the text
    const TParagraphText text = ParagraphView(Lines, at.Paragraph);
    const long long room = CharactersIn(text, at.Length, x, at.Length, Lead);
    if (Count - moved <= room) {
      x = CharactersOn(text, at.Length, x, Count - moved, Lead);
      moved = Count;
      break;
    }
    moved += room + 1;  // the body's rest and the CR LF
    x = at.Length + 2;
    if (at.Paragraph + 1 >= Lines.GetCount()) break;
    at.Start += at.Length + 2;
    at.Length = Lines.ParagraphLength(++at.Paragraph);
    x = 0;
  }
  while (Count < moved) {
    if (x == 0) {
      if (at.Paragraph == 0) break;
      at.Length = Lines.ParagraphLength(--at.Paragraph);
      at.Start -= at.Length + 2;
      x = at.Length + 2;
    }
    if (x > at.Length) {  // back over the CR LF
      x = at.Length;
      --moved;
      continue;
    }
    const TParagraphText text = ParagraphView(Lines, at.Paragraph);
    const long long room = CharactersIn(text, at.Length, 0, x, Lead);
    if (moved - Count <= room) {
      x = CharactersOn(text, at.Length, 0, room - (moved - Count), Lead);
      moved = Count;
      break;
    }
    moved -= room;
    x = 0;
  }
  Offset = at.Start + x;
  return moved;
}

// Words moved over paragraph by paragraph: each paragraph's boundaries (its start, the
// start of each word, its body's end) are found in one pass over its bytes, with one
// look-up per paragraph rather than per word.
int MoveWords(const TEditorStrings& Lines, int& Offset, int Count) {
  const int length = Lines.GetTextLength();
  if (length == 0 || Count == 0) return 0;
  TPlace at = PlaceOf(Lines, std::min(Offset, length - 1));
  int x = Offset - at.Start;  // at.Length + 2 at the end of the text
  int moved = 0;
  while (moved < Count && at.Start + x < length) {
    if (x >= at.Length) {  // over the CR LF to the next paragraph's start
      ++moved;
      x = at.Length + 2;
      if (at.Paragraph + 1 >= Lines.GetCount()) break;
      at.Start += at.Length + 2;
      at.Length = Lines.ParagraphLength(++at.Paragraph);
      x = 0;
      continue;
    }
    const TParagraphText text = ParagraphView(Lines, at.Paragraph);
    for (int i = x + 1; i < at.Length && moved < Count; ++i)
      if (IsWordStart(text, static_cast<size_t>(i))) x = i, ++moved;
    if (moved < Count) x = at.Length, ++moved;  // the body's end
  }
  while (moved > Count) {
    if (x == 0) {
      if (at.Paragraph == 0) break;
      at.Length = Lines.ParagraphLength(--at.Paragraph);
      at.Start -= at.Length + 2;
      x = at.Length + 2;
    }
    if (x > at.Length) {  // back over the CR LF to the body's end
      x = at.Length;
      --moved;
      continue;
    }
    const TParagraphText text = ParagraphView(Lines, at.Paragraph);
    for (int i = x - 1; i > 0 && moved > Count; --i)
      if (IsWordStart(text, static_cast<size_t>(i))) x = i, --moved;
    if (moved > Count) x = 0, --moved;  // the paragraph's start
  }
  Offset = at.Start + x;
  return moved;
}
}  // namespace

int UnitFloor(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead) {
  Offset = Clamp(Lines, Offset);
  if (Offset == Lines.GetTextLength()) return Offset;
  const TPlace at = PlaceOf(Lines, Offset);
  const int x = Offset - at.Start;
  switch (Effective(Unit)) {
    case TTextUnit::Character:
      if (x == at.Length + 1) return Offset - 1;
      if (Lead != nullptr && IsTrailAt(ParagraphView(Lines, at.Paragraph), at.Length, x, *Lead))
        return Offset - 1;
      return Offset;
    case TTextUnit::Word: {
      if (x >= at.Length) return at.Start + at.Length;
      const TParagraphText text = ParagraphView(Lines, at.Paragraph);
      for (int i = x; i > 0; --i)
        if (IsWordStart(text, static_cast<size_t>(i))) return at.Start + i;
      return at.Start;
    }
    case TTextUnit::Line: return LineStartOffset(Lines, TextOffsetToCaret(Lines, Offset).Y);
    case TTextUnit::Paragraph: return at.Start;
    default: return 0;
  }
}

int UnitNext(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead) {
  Offset = Clamp(Lines, Offset);
  const int length = Lines.GetTextLength();
  if (Offset == length) return length;
  const TPlace at = PlaceOf(Lines, Offset);
  const int x = Offset - at.Start;
  switch (Effective(Unit)) {
    case TTextUnit::Character: {
      if (x == at.Length) return Offset + 2;
      if (Lead != nullptr && x + 1 < at.Length) {
        const TParagraphText text = ParagraphView(Lines, at.Paragraph);
        if (IsLead(*Lead, text[static_cast<size_t>(x)]) && !IsTrailAt(text, at.Length, x, *Lead))
          return Offset + 2;
      }
      return Offset + 1;
    }
    case TTextUnit::Word: {
      if (x >= at.Length) return at.Start + at.Length + 2;
      const TParagraphText text = ParagraphView(Lines, at.Paragraph);
      for (int i = x + 1; i < at.Length; ++i)
        if (IsWordStart(text, static_cast<size_t>(i))) return at.Start + i;
      return at.Start + at.Length;
    }
    case TTextUnit::Line: {
      const int line = TextOffsetToCaret(Lines, Offset).Y;
      return line + 1 < Lines.VisualLineCount() ? LineStartOffset(Lines, line + 1) : length;
    }
    case TTextUnit::Paragraph: return Lines.ParagraphStartOffset(at.Paragraph + 1);
    default: return length;
  }
}

int UnitPrev(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead) {
  Offset = Clamp(Lines, Offset);
  return Offset == 0 ? 0 : UnitFloor(Lines, Unit, Offset - 1, Lead);
}

TOffsetRange UnitAt(const TEditorStrings& Lines, TTextUnit Unit, int Offset, const TLeadBytes* Lead) {
  Offset = Clamp(Lines, Offset);
  const int length = Lines.GetTextLength();
  const int start =
      Offset == length ? UnitPrev(Lines, Unit, length, Lead) : UnitFloor(Lines, Unit, Offset, Lead);
  return {start, UnitNext(Lines, Unit, start, Lead)};
}

int MoveByUnits(const TEditorStrings& Lines, TTextUnit Unit, int& Offset, int Count, const TLeadBytes* Lead) {
  Offset = Clamp(Lines, Offset);
  int moved = 0;
  if (Effective(Unit) == TTextUnit::Character && Lead == nullptr && Count != 0) {
    // Inside a CR LF the first step reaches a boundary; the rest is counted.
    if (UnitFloor(Lines, TTextUnit::Character, Offset) != Offset) {
      Offset = Count > 0 ? UnitNext(Lines, TTextUnit::Character, Offset) : Offset - 1;
      moved = Count > 0 ? 1 : -1;
    }
    const long long from = CharactersBefore(Lines, Offset);
    const long long to =
        std::clamp(from + (static_cast<long long>(Count) - moved), 0LL, CharacterCount(Lines));
    Offset = CharacterBoundary(Lines, to);
    return moved + static_cast<int>(to - from);
  }
  if (Effective(Unit) == TTextUnit::Character && Count != 0) {
    if (UnitFloor(Lines, TTextUnit::Character, Offset, Lead) != Offset) {
      Offset = Count > 0 ? UnitNext(Lines, TTextUnit::Character, Offset, Lead)
                         : UnitFloor(Lines, TTextUnit::Character, Offset, Lead);
      moved = Count > 0 ? 1 : -1;
    }
    return moved + static_cast<int>(
                       MoveDoubleByteCharacters(Lines, Offset, static_cast<long long>(Count) - moved, *Lead));
  }
  if (Effective(Unit) == TTextUnit::Word) return MoveWords(Lines, Offset, Count);
  while (moved < Count) {
    const int next = UnitNext(Lines, Unit, Offset, Lead);
    if (next == Offset) break;
    Offset = next;
    ++moved;
  }
  while (moved > Count && Offset > 0) {
    Offset = UnitPrev(Lines, Unit, Offset, Lead);
    --moved;
  }
  return moved;
}

long long Utf16Length(const TEditorStrings& Lines, int Start, int End, const TLeadBytes* Lead) {
  Start = Clamp(Lines, Start);
  End = Clamp(Lines, End);
  if (End < Start) std::swap(Start, End);
  if (Lead == nullptr || Start == End) return End - Start;
  long long units = 0;
  TPlace at = PlaceOf(Lines, Start);
  int offset = Start;
  while (offset < End) {
    const TParagraphText text = ParagraphView(Lines, at.Paragraph);
    const int to = std::min(End - at.Start, at.Length);
    int x = offset - at.Start;
    if (IsTrailAt(text, at.Length, x, *Lead)) ++x, ++units;  // the span starts inside a character
    while (x < to) {
      x += IsLead(*Lead, text[static_cast<size_t>(x)]) && x + 1 < at.Length ? 2 : 1;
      ++units;
    }
    // What of the paragraph's CR LF the span holds.
    units += std::max(0, std::min(End - at.Start, at.Length + 2) - std::max(offset - at.Start, at.Length));
    if (at.Paragraph + 1 >= Lines.GetCount()) break;
    at.Start += at.Length + 2;
    at.Length = Lines.ParagraphLength(++at.Paragraph);
    offset = at.Start;
  }
  return units;
}

std::string TextBetween(const TEditorStrings& Lines, int Start, int End, size_t MaxBytes) {
  Start = Clamp(Lines, Start);
  End = Clamp(Lines, End);
  if (End < Start) std::swap(Start, End);
  std::string text;
  const size_t wanted = std::min(static_cast<size_t>(End - Start), MaxBytes);
  if (wanted == 0) return text;
  text.reserve(wanted);
  TPlace at = PlaceOf(Lines, Start);
  int offset = Start;
  while (text.size() < wanted) {
    const TParagraphText body = ParagraphView(Lines, at.Paragraph);
    const size_t size = body.Length();
    const size_t from = static_cast<size_t>(offset - at.Start);
    const size_t room = wanted - text.size();
    if (from < size) body.AppendTo(text, from, std::min(room, size - from));
    // The paragraph's CR LF, or what of it the span holds.
    for (size_t i = std::max(from, size); i < size + 2 && text.size() < wanted; ++i)
      text.push_back(i == size ? '\r' : '\n');
    if (at.Paragraph + 1 >= Lines.GetCount()) break;
    ++at.Paragraph;
    at.Start += at.Length + 2;
    at.Length = Lines.ParagraphLength(at.Paragraph);
    offset = at.Start;
  }
  return text;
}
