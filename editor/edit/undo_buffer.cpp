#include "editor/edit/undo_buffer.h"

#include <algorithm>

TUndoBuffer* TUndo::OwnerBuffer() const { return Editor ? &Editor->UndoBuffer() : nullptr; }

// ---- positions that a re-wrap does not move

TWrapFreePos WrapFreePosOf(const TEditorStrings& Lines, int X, int Y) {
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  if (Y >= Lines.VisualLineCount()) return {Lines.Count() + (Y - Lines.VisualLineCount()), 0, X, false};
  const TLineView line = Lines.GetLineView(Y);
  const int length = static_cast<int>(line.Text.size());
  const int column = std::min(X, length);
  return {line.Paragraph, line.LineStart + column, X - column, column == 0 && line.LineStart > 0};
}

TCaretPos CaretOfWrapFreePos(const TEditorStrings& Lines, const TWrapFreePos& Pos) {
  if (Pos.Paragraph >= Lines.Count())
    return {Pos.Column + Pos.Beyond, Lines.VisualLineCount() + (Pos.Paragraph - Lines.Count())};
  const TParagraph paragraph = Lines.GetParagraph(Pos.Paragraph);
  const int column = std::min(Pos.Column, paragraph.Pieces.TextLength());
  TCaretPos caret = Lines.ParagraphPosToCaret(Pos.Paragraph, column);
  // A column at a cut is the upper line's end; a caret that stood at the lower line's start
  // stays there when the cut is still there.
  const int piece = caret.Y - paragraph.FirstLine;
  if (Pos.AtCut && piece + 1 < paragraph.PieceCount && paragraph.Pieces.StartOf(piece + 1) == column)
    caret = {0, caret.Y + 1};
  caret.X += Pos.Beyond;
  return caret;
}

TWrapFreeSelection WrapFreeSelectionOf(const TEditorStrings& Lines, const TSelection& Selection) {
  return {WrapFreePosOf(Lines, Selection.BegX, Selection.BegY),
          WrapFreePosOf(Lines, Selection.EndX, Selection.EndY)};
}

void PutWrapFreeSelection(const TEditorStrings& Lines, const TWrapFreeSelection& Saved,
                          TSelection& Selection) {
  const TCaretPos beg = CaretOfWrapFreePos(Lines, Saved.Beg), end = CaretOfWrapFreePos(Lines, Saved.End);
  Selection.BegX = beg.X, Selection.BegY = beg.Y;
  Selection.EndX = end.X, Selection.EndY = end.Y;
}

// ---- caret and selection records

TCaretUndo::TCaretUndo(TCustomMemoEx* editor, int caretX, int caretY, TUndoKind kind)
    : TUndo(editor, kind), CaretX(caretX), CaretY(caretY), FWrap(0) {
  SetCaret(caretX, caretY);
}

void TCaretUndo::SetCaret(int caretX, int caretY) {
  CaretX = caretX;
  CaretY = caretY;
  if (!Editor) return;
  FCaret = WrapFreePosOf(Editor->Lines(), caretX, caretY);
  FWrap = Editor->UndoBuffer().Wraps;
}

void TCaretUndo::FollowWrap() {
  TUndoBuffer* buffer = OwnerBuffer();
  if (!buffer || FWrap == buffer->Wraps) return;
  const TEditorStrings& lines = Editor->Lines();
  const TCaretPos caret = CaretOfWrapFreePos(lines, FCaret);
  CaretX = caret.X;
  CaretY = caret.Y;
  Rewrapped(lines);
}

void TCaretUndo::Undo() {
  TUndoBuffer& buffer = *OwnerBuffer();
  --buffer.Position;
  while (buffer.Position > buffer.Floor && buffer.Items(buffer.Position)->Kind == Kind) --buffer.Position;
  ++buffer.Position;
  auto& oldest = static_cast<TCaretUndo&>(*buffer.Items(buffer.Position));
  oldest.FollowWrap();
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

void TCaretUndo::Redo() { throw EMemoExError(SRedoNotImplemented); }

void PutBackSelectionEnds(TCustomMemoEx& editor, const TSelection& saved) {
  editor.SetSelectionRange(saved.BegX, saved.BegY, saved.EndX, saved.EndY);
  editor.SetSelectionBlock(saved.Block);
}

TSelectUndo::TSelectUndo(TCustomMemoEx* editor, int caretX, int caretY, const TSelection& selection,
                         TUndoKind kind)
    : TCaretUndo(editor, caretX, caretY, kind), Selection(selection) {
  if (editor) FSelection = WrapFreeSelectionOf(editor->Lines(), selection);
}

void TSelectUndo::Rewrapped(const TEditorStrings& Lines) {
  PutWrapFreeSelection(Lines, FSelection, Selection);
}

void TSelectUndo::Undo() {
  Editor->SetHasSelection(Selection.BegX != Selection.EndX || Selection.BegY != Selection.EndY);
  PutBackSelectionEnds(*Editor, Selection);
  Editor->PlaceCaret(CaretX, CaretY);
}

// ---- the buffer

TUndo* TUndoBuffer::AddRecord(std::unique_ptr<TUndo> record) {
  if (Undoing) return nullptr;  // what an undo causes is not recorded; the record dies here
  // With Position 1 and 4 records, the loop below destroys records 2 and 3, which were already
  // undone.
  Editor->StatusChanged();
  while (!FItems.empty() && Position < Count() - 1) FItems.erase(FItems.begin() + (Position + 1));
  FItems.push_back(std::move(record));
  Position = Count() - 1;
  return FItems.back().get();
}

TUndo* TUndoBuffer::Current() const {
  if (Position >= 0 && Position < Count()) return Items(Position);
  return nullptr;
}

bool TUndoBuffer::DiffersFromCurrent(const TUndo& record) const {
  const TUndo* current = Current();
  return !(current && current->Kind == record.Kind);
}

void TUndoBuffer::Undo() {
  if (!Current()) return;
  // A group still open (a macro being played) is one step with what comes after it: its
  // records are undone, never its opening nor what stands before it.
  const int floor = OpenGroupBegin();
  if (floor >= 0 && Position <= floor) return;
  struct TUndoingFlag {
    bool& Flag;
    ~TUndoingFlag() { Flag = false; }
  } undoing{Undoing};
  Undoing = true;
  // The step is one edit: what the window shows now is taken (outside the update lock), so
  // that only what the undo changes is painted again, once, and the change is told once.
  const bool repaint = Editor->UpdateCount() == 0;
  using TEditTransaction = TCustomMemoEx::TEditTransaction;
  TEditTransaction edit(
      *Editor, repaint ? TEditTransaction::Snapshot | TEditTransaction::Partial : TEditTransaction::Partial);
  int lowest = Position;
  {
    // The records scroll the view to where they place the caret: the view only moves while
    // they run (no paint of a half-undone text), and the step is painted once, below.
    TEditTransaction walk(*Editor, repaint ? TEditTransaction::Quiet : 0);
    int depth = 0;
    TUndoKind kind = Current()->Kind;
    bool noKind = false;  // after an outermost group: only what passes through goes on
    for (;;) {
      TUndo* record = Position > floor ? Current() : nullptr;
      if (!record) break;
      const TUndoGrouping grouping = GroupingOf(record->Kind);
      if ((noKind || record->Kind != kind) && grouping != TUndoGrouping::PassThrough && depth <= 0) break;
      if (grouping == TUndoGrouping::GroupBegin) {
        --depth;
        noKind = true;
      } else if (grouping == TUndoGrouping::GroupEnd) {
        ++depth;
      }
      // A record's undo changes the text in one step or not at all: when it fails, the
      // record stays the current one (with what was undone before it in this step undone).
      const int position = Position;
      try {
        record->FollowWrap();
        record->Undo();
      } catch (...) {
        Position = position;
        NoteUndone(std::min(lowest, Position + 1));
        throw;
      }
      --Position;
      lowest = std::min(lowest, Position + 1);
      if (!noKind && GroupingOf(kind) == TUndoGrouping::PassThrough) {
        TUndo* now = Position > floor ? Current() : nullptr;
        if (!now) break;
        kind = now->Kind;
      }
    }
  }
  NoteUndone(lowest);
  Undoing = false;
  if (repaint && Editor->UpdateCount() == 0) edit.Everything();
}

int TUndoBuffer::OpenGroupBegin() const {
  if (Editor == nullptr || Editor->CompoundDepth <= 0) return -1;
  // The newest begin marker whose end marker has not been written.
  int ends = 0;
  for (int i = Position; i >= 0; --i) {
    const TUndoGrouping grouping = GroupingOf(Items(i)->Kind);
    if (grouping == TUndoGrouping::GroupEnd) {
      ++ends;
    } else if (grouping == TUndoGrouping::GroupBegin) {
      if (ends == 0) return i;
      --ends;
    }
  }
  return -1;
}

void TUndoBuffer::NoteUndone(int Lowest) {
  // Undone records of the running all-or-nothing operation's own are rolled back with it:
  // their changes are reverted already, what the operation did before them is reverted
  // through their older records. An undo that reaches older records cannot be rolled back.
  if (!FInTransaction || Lowest < static_cast<int>(FTransactionBase)) ++FResets;
}

void TUndoBuffer::Redo() { throw EMemoExError(SRedoNotImplemented); }

void TUndoBuffer::Clear() {
  ++FResets;
  FItems.clear();
  Position = -1;
  if (Editor) Editor->StatusChanged();
}

void TUndoBuffer::DropFrom(size_t Count, int position) noexcept {
  if (FItems.size() <= Count) return;
  FItems.resize(Count);
  Position = position;
}

// ---- the transaction of one all-or-nothing operation

TUndoBuffer::TTransaction::TTransaction(TUndoBuffer& Buffer)
    : FBuffer(Buffer),
      FCount(0),
      FPosition(Buffer.Position),
      FClears(Buffer.FResets),
      FActive(!Buffer.FInTransaction) {
  if (!FActive) return;
  const size_t kept = static_cast<size_t>(std::max(Buffer.Position + 1, 0));
  if (kept < Buffer.FItems.size()) {
    FTail.reserve(Buffer.FItems.size() - kept);  // may fail: nothing has changed yet
    for (size_t i = kept; i < Buffer.FItems.size(); ++i) FTail.push_back(std::move(Buffer.FItems[i]));
    Buffer.FItems.resize(kept);  // the capacity stays: the tail fits back without memory
  }
  FCount = Buffer.FItems.size();
  Buffer.FInTransaction = true;
  Buffer.FTransactionBase = FCount;
}

TUndoBuffer::TTransaction::~TTransaction() {
  if (!FActive) return;
  FBuffer.FInTransaction = false;
  // No record added: the undone tail is still the buffer's (within the capacity it had).
  if (FBuffer.FResets == FClears && FBuffer.FItems.size() == FCount && FBuffer.Position == FPosition)
    for (auto& record : FTail) FBuffer.FItems.push_back(std::move(record));
}

bool TUndoBuffer::TTransaction::CanRollBack() const { return FActive && FBuffer.FResets == FClears; }

void TUndoBuffer::TTransaction::Rollback() {
  if (!CanRollBack()) return;
  TUndoBuffer& buffer = FBuffer;
  struct TRestore {
    TUndoBuffer& Buffer;
    int Floor;
    ~TRestore() {
      Buffer.Undoing = false;
      Buffer.Floor = Floor;
    }
  } restore{buffer, buffer.Floor};
  buffer.Undoing = true;
  buffer.Floor = static_cast<int>(FCount) - 1;
  // The records an undo inside the operation reverted are gone with their changes.
  buffer.FItems.resize(static_cast<size_t>(std::max(buffer.Position + 1, static_cast<int>(FCount))));
  // Each record reverted alone or with the run of the operation's own records before it.
  buffer.Position = static_cast<int>(buffer.FItems.size()) - 1;
  while (buffer.Position >= static_cast<int>(FCount)) {
    const int position = buffer.Position;
    try {
      buffer.Items(position)->FollowWrap();
      buffer.Items(position)->Undo();
    } catch (...) {
      // What is not reverted keeps its records: the history still matches the text.
      buffer.Position = position;
      buffer.FItems.resize(static_cast<size_t>(position) + 1);
      FCount = buffer.FItems.size();
      FTail.clear();
      throw;
    }
    buffer.FItems.resize(static_cast<size_t>(buffer.Position));  // the run reverted
    buffer.Position = static_cast<int>(buffer.FItems.size()) - 1;
  }
  buffer.Position = FPosition;
}
