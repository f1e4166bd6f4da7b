#pragma once
// Text ranges that assistive technology holds between its calls: two text offsets that
// follow the edits around them. Portable: no windows.h.
#include <algorithm>
#include <string>

#include "editor/access/text_units.h"
#include "editor/text/text_watcher.h"

class TTrackedRange;

// Keeps every live range's offsets in step with the text: it watches the line store and
// moves each range after a change (a cost in the number of live ranges, not in the text).
// A range never takes in text inserted at its ends, and an empty range stays before text
// inserted where it stands; an end inside deleted text moves to where the deletion was,
// so a range whose text is deleted collapses there.
class TRangeTracker final : public TTextWatcher {
 public:
  TRangeTracker() = default;
  TRangeTracker(const TRangeTracker&) = delete;
  TRangeTracker& operator=(const TRangeTracker&) = delete;
  ~TRangeTracker();

  void TextReplaced(int Offset, int Removed, int Inserted) override;
  // Where an offset goes after such a change; an offset where text was only inserted stays
  // before it unless AfterInserted.
  static int Follow(int Position, int Offset, int Removed, int Inserted, bool AfterInserted);
  int LiveRanges() const { return FCount; }

 private:
  friend class TTrackedRange;
  TTrackedRange* FFirst = nullptr;
  int FCount = 0;
};

enum class TEndpoint : int { Start = 0, End = 1 };

// One range, registered with its tracker while it lives (the tracker must outlive it).
// Its offsets are read through Start/End with the store, which clamp them to the text, so
// that a range never reads past the text whatever happened since.
class TTrackedRange {
 public:
  TTrackedRange(TRangeTracker& Tracker, int Start, int End);
  TTrackedRange(const TTrackedRange& Other);
  TTrackedRange& operator=(const TTrackedRange&) = delete;
  ~TTrackedRange();

  int Start(const TEditorStrings& Lines) const;
  int End(const TEditorStrings& Lines) const;
  int Endpoint(const TEditorStrings& Lines, TEndpoint Which) const {
    return Which == TEndpoint::Start ? Start(Lines) : End(Lines);
  }
  // Both ends, in order (a start after the end moves the end with it); the range is no
  // longer at a line's end.
  void Set(int Start, int End);
  // An empty range at a soft wrap's cut stands either at the upper line's end (where the
  // caret is after End, or after Up/Down beyond a line's end) or at the lower line's start;
  // AtLineEnd: the upper one. Kept until the range is set, moved or edited around.
  bool AtLineEnd() const { return FAtLineEnd; }
  void SetAtLineEnd(bool Value) { FAtLineEnd = Value && FStart == FEnd; }
  // The columns a caret stands beyond its line's end (in the blank space after it), for
  // an empty range made where the caret is; kept as AtLineEnd is, 0 otherwise.
  int ColumnsBeyond() const { return FColumnsBeyond; }
  void SetColumnsBeyond(int Columns) { FColumnsBeyond = FStart == FEnd ? std::max(Columns, 0) : 0; }
  // One end; the other follows where they would cross.
  void SetEndpoint(TEndpoint Which, int Offset);

  // The range's operations as assistive technology calls them (Lead: the code page's lead
  // bytes, null for a single-byte page). ExpandToUnit: the unit holding the start (the
  // upper line for an empty range at a line's end); an empty range at the end of the text
  // stays empty but for Document, since no unit starts there. Move: a collapsed range
  // moves as a point; any other becomes the unit Count units from the one holding its
  // start (it stays when no whole unit can be passed). Both moves return the units moved
  // (signed).
  void ExpandToUnit(const TEditorStrings& Lines, TTextUnit Unit, const TLeadBytes* Lead = nullptr);
  int Move(const TEditorStrings& Lines, TTextUnit Unit, int Count, const TLeadBytes* Lead = nullptr);
  int MoveEndpointByUnit(const TEditorStrings& Lines, TEndpoint Which, TTextUnit Unit, int Count,
                         const TLeadBytes* Lead = nullptr);
  std::string Text(const TEditorStrings& Lines, size_t MaxBytes = std::string::npos) const;

 private:
  friend class TRangeTracker;
  void Link();
  void Unlink();
  TRangeTracker* FTracker;
  TTrackedRange* FPrev = nullptr;
  TTrackedRange* FNext = nullptr;
  int FStart;
  int FEnd;
  bool FAtLineEnd = false;
  int FColumnsBeyond = 0;
};
