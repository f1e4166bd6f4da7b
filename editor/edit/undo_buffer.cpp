#include "editor/edit/undo_buffer.h"

#include <algorithm>
#include <optional>

#include "platform/scope_guard.h"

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
  ++FResets;
  struct TUndoingFlag {
    bool& Flag;
    ~TUndoingFlag() { Flag = false; }
  } undoing{Undoing};
  Undoing = true;
  // What the window shows now, so that only what the undo changes is painted again.
  const bool repaint = Editor->UpdateCount() == 0;
  std::optional<TCustomMemoEx::TRepaint> view;
  if (repaint) view.emplace(*Editor);

  {
    // The records scroll the view to where they place the caret: the view only moves while
    // they run (no paint of a half-undone text), and the step is painted once, below.
    std::optional<THoldCount::TScope> hold;
    if (repaint) hold.emplace(Editor->QuietHolds());
    int depth = 0;
    TUndoKind kind = Current()->Kind;
    bool noKind = false;  // after an outermost group: only what passes through goes on
    for (;;) {
      TUndo* record = Current();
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
        throw;
      }
      --Position;
      if (!noKind && GroupingOf(kind) == TUndoGrouping::PassThrough) {
        TUndo* now = Current();
        if (!now) break;
        kind = now->Kind;
      }
    }
  }
  Undoing = false;
  if (repaint && Editor->UpdateCount() == 0) {
    view->Changed();
    Editor->TextChanged();
  }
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
