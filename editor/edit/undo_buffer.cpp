#include "editor/edit/undo_buffer.h"

#include <optional>
#include <typeinfo>

#include "editor/edit/edit_undo.h"
#include "platform/scope_guard.h"

namespace {
bool SameClass(const TUndo& a, const TUndo& b) { return typeid(a) == typeid(b); }
template <class T>
bool IsExactly(const TUndo& record) {
  return typeid(record) == typeid(T);
}
}  // namespace

TUndoBuffer* TUndo::OwnerBuffer() const { return Editor ? &Editor->UndoBuffer() : nullptr; }

// ---- caret and selection records

void TCaretUndo::Undo() {
  TUndoBuffer& buffer = *OwnerBuffer();
  --buffer.Position;
  while (buffer.Position >= 0 && SameClass(*buffer.Items(buffer.Position), *this)) --buffer.Position;
  ++buffer.Position;
  const auto& oldest = static_cast<const TCaretUndo&>(*buffer.Items(buffer.Position));
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

void TCaretUndo::Redo() { throw EMemoExError(SRedoNotImplemented); }

void TSelectUndo::Undo() {
  Editor->SetHasSelection(SelBegX != SelEndX || SelBegY != SelEndY);
  Editor->SetSelectionRange(SelBegX, SelBegY, SelEndX, SelEndY);
  Editor->SetSelectionBlock(SelBlock);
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
  return !(current && SameClass(*current, record));
}

void TUndoBuffer::Undo() {
  if (!Current()) return;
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
    const std::type_info* kind = &typeid(*Current());
    auto passesThrough = [](const TUndo& record) {
      return IsExactly<TDeleteTrailUndo>(record) || IsExactly<TReLineUndo>(record);
    };
    for (;;) {
      TUndo* record = Current();
      if (!record) break;
      const std::type_info& type = typeid(*record);
      if (!(kind && type == *kind) && !passesThrough(*record) && depth <= 0) break;
      if (type == typeid(TBeginCompoundUndo)) {
        --depth;
        kind = nullptr;
      } else if (type == typeid(TEndCompoundUndo)) {
        ++depth;
      }
      record->Undo();
      --Position;
      if (kind && (*kind == typeid(TDeleteTrailUndo) || *kind == typeid(TReLineUndo))) {
        TUndo* now = Current();
        if (!now) break;
        kind = &typeid(*now);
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
  FItems.clear();
  Position = -1;
  if (Editor) Editor->StatusChanged();
}
