// Tracked text ranges: a list of the live ranges, moved by every change of the text.
#include "editor/access/text_ranges.h"

#include <algorithm>
#include <utility>

TRangeTracker::~TRangeTracker() {
  // A range left behind keeps its offsets; it is no longer moved.
  while (FFirst != nullptr) FFirst->Unlink();
}

int TRangeTracker::Follow(int Position, int Offset, int Removed, int Inserted, bool AfterInserted) {
  if (Position < Offset) return Position;
  if (Position == Offset && Removed == 0) return AfterInserted ? Position + Inserted : Position;
  if (Position >= Offset + Removed) return Position - Removed + Inserted;
  return Offset;
}

void TRangeTracker::TextReplaced(int Offset, int Removed, int Inserted) {
  for (TTrackedRange* range = FFirst; range != nullptr; range = range->FNext) {
    const bool empty = range->FStart == range->FEnd;
    if (range->FEnd >= Offset) range->FAtLineEnd = false, range->FColumnsBeyond = 0;
    range->FStart = Follow(range->FStart, Offset, Removed, Inserted, !empty);
    range->FEnd = empty ? range->FStart : Follow(range->FEnd, Offset, Removed, Inserted, false);
    if (range->FEnd < range->FStart) range->FEnd = range->FStart;
  }
}

TTrackedRange::TTrackedRange(TRangeTracker& Tracker, int Start, int End)
    : FTracker(&Tracker), FStart(Start), FEnd(End) {
  if (FEnd < FStart) std::swap(FStart, FEnd);
  Link();
}

TTrackedRange::TTrackedRange(const TTrackedRange& Other)
    : FTracker(Other.FTracker),
      FStart(Other.FStart),
      FEnd(Other.FEnd),
      FAtLineEnd(Other.FAtLineEnd),
      FColumnsBeyond(Other.FColumnsBeyond) {
  Link();
}

TTrackedRange::~TTrackedRange() { Unlink(); }

void TTrackedRange::Link() {
  if (FTracker == nullptr) return;
  FNext = FTracker->FFirst;
  if (FNext != nullptr) FNext->FPrev = this;
  FTracker->FFirst = this;
  ++FTracker->FCount;
}

void TTrackedRange::Unlink() {
  if (FTracker == nullptr) return;
  if (FPrev != nullptr)
    FPrev->FNext = FNext;
  else
    FTracker->FFirst = FNext;
  if (FNext != nullptr) FNext->FPrev = FPrev;
  --FTracker->FCount;
  FTracker = nullptr;
  FPrev = FNext = nullptr;
}

int TTrackedRange::Start(const TEditorStrings& Lines) const {
  return std::clamp(FStart, 0, Lines.GetTextLength());
}

int TTrackedRange::End(const TEditorStrings& Lines) const {
  return std::clamp(std::max(FEnd, FStart), 0, Lines.GetTextLength());
}

void TTrackedRange::Set(int Start, int End) {
  FStart = Start;
  FEnd = std::max(Start, End);
  FAtLineEnd = false;
  FColumnsBeyond = 0;
}

void TTrackedRange::SetEndpoint(TEndpoint Which, int Offset) {
  if (Which == TEndpoint::Start)
    Set(Offset, std::max(FEnd, Offset));
  else
    Set(std::min(FStart, Offset), Offset);
}

void TTrackedRange::ExpandToUnit(const TEditorStrings& Lines, TTextUnit Unit, const TLeadBytes* Lead) {
  const int start = Start(Lines);
  if (start == Lines.GetTextLength() && Unit != TTextUnit::Document) {
    Set(start, start);
    return;
  }
  const bool upper = FAtLineEnd && Unit == TTextUnit::Line && start > 0 && start == End(Lines);
  const TOffsetRange unit = UnitAt(Lines, Unit, upper ? start - 1 : start, Lead);
  Set(unit.Start, unit.End);
}

// A collapsed range at a line's end moving by lines: it stands on the upper line, so the
// first step forward reaches the cut itself (the lower line's start), and a step back the
// upper line's start.
static int MoveFromLineEnd(const TEditorStrings& Lines, int& At, int Count) {
  if (Count > 0) return 1 + MoveByUnits(Lines, TTextUnit::Line, At, Count - 1);
  --At;
  return MoveByUnits(Lines, TTextUnit::Line, At, Count);
}

int TTrackedRange::Move(const TEditorStrings& Lines, TTextUnit Unit, int Count, const TLeadBytes* Lead) {
  if (Count == 0) return 0;
  const int start = Start(Lines);
  if (start == End(Lines)) {
    int at = start;
    const int moved = FAtLineEnd && Unit == TTextUnit::Line && start > 0
                          ? MoveFromLineEnd(Lines, at, Count)
                          : MoveByUnits(Lines, Unit, at, Count, Lead);
    Set(at, at);
    return moved;
  }
  // A range that is not empty moves unit by unit and stays one unit; it can start
  // neither at the end of the text nor before its start.
  const int length = Lines.GetTextLength();
  int at = UnitAt(Lines, Unit, start, Lead).Start;
  int moved = MoveByUnits(Lines, Unit, at, Count, Lead);
  if (at >= length && moved > 0) {
    at = UnitPrev(Lines, Unit, length, Lead);
    --moved;
  }
  if (moved != 0) Set(at, UnitNext(Lines, Unit, at, Lead));
  return moved;
}

int TTrackedRange::MoveEndpointByUnit(const TEditorStrings& Lines, TEndpoint Which, TTextUnit Unit, int Count,
                                      const TLeadBytes* Lead) {
  int at = Endpoint(Lines, Which);
  const bool fromLineEnd = FAtLineEnd && Unit == TTextUnit::Line && at > 0 && Start(Lines) == End(Lines);
  const int moved = Count == 0    ? 0
                    : fromLineEnd ? MoveFromLineEnd(Lines, at, Count)
                                  : MoveByUnits(Lines, Unit, at, Count, Lead);
  if (moved != 0) SetEndpoint(Which, at);
  return moved;
}

std::string TTrackedRange::Text(const TEditorStrings& Lines, size_t MaxBytes) const {
  return TextBetween(Lines, Start(Lines), End(Lines), MaxBytes);
}
