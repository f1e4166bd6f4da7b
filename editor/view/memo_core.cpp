// The editor control's core: construction, properties, metrics, the update lock, the caret,
// bookmarks and the notifications.
#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"
#include "editor/view/gutter.h"
#include "editor/view/scroll_bar.h"
#include "platform/forms.h"
#include "platform/scope_guard.h"

// The name is registered on the first call and the id kept for later ones; the constructor calls
// this so that the id exists before any editor is used.
UINT MemoExClipboardFormat() {
  static const UINT format = RegisterClipboardFormatA("CF_MEMOEX");
  return format;
}

// The editor's own properties take their defaults from their initialisers in memo_ex.h;
// here are the parts it owns and the defaults of what it inherits from the control.
TCustomMemoEx::TCustomMemoEx(TComponent* owner) : TCustomControl(owner) {
  MemoExClipboardFormat();
  FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks | csReplicatable;

  FLines = std::make_unique<TEditorStrings>();
  FLines->Editor = this;
  FLines->Watcher = &FSpans;
  Keyboard = std::make_unique<TKeyboard>();

  FUndoBuffer = std::make_unique<TUndoBuffer>();
  FUndoBuffer->Editor = this;

  LineBitmap = std::make_unique<TBitmap>();
  FFont = std::make_unique<TFont>();
  if (Screen().Fonts().IndexOf("Consolas") >= 0) {
    FFont->SetName("Consolas");
    FFont->SetSize(9);
  } else {
    FFont->SetName("Courier New");
    FFont->SetSize(10);
  }
  FFont->SetPitch(TFontPitch::fpFixed);
  FFont->OnChange = [this](TObject*) { FontChanged(); };

  SetCtl3D(true);
  FHeight = 40;
  FWidth = 150;
  FParentColor = false;
  FCursor = crIBeam;
  FTabStop = true;

  HorzScrollBar = std::make_unique<TControlScrollBar>();
  VertScrollBar = std::make_unique<TControlScrollBar>();
  VertScrollBar->Kind = 1;
  auto handler = [this](TObject* sender, uint8_t code, int& pos) { HandleScrollBar(sender, code, pos); };
  HorzScrollBar->ScrollHandler = handler;
  VertScrollBar->ScrollHandler = handler;

  FColor = clWindow;

  Client = std::make_unique<TEditorClient>(*this);
  Gutter = std::make_unique<TGutter>();
  Gutter->Editor = this;

  ScrollTimer = std::make_unique<TTimer>(this);
  ScrollTimer->SetEnabled(false);
  ScrollTimer->SetInterval(100);
  ScrollTimer->OnTimer = [this](TObject*) { DragScrollTick(); };

  SetColumnCapacity(512);
  Keyboard->LoadDefaultKeys();
  FCompletion = std::make_unique<TCompletion>(this);
}

TCustomMemoEx::~TCustomMemoEx() {
  FComponentState |= csDestroying;
  // The window goes first, while everything its messages touch still exists (it leaves
  // the clipboard viewer chain on WM_DESTROY).
  DestroyHandle();
  FLines.reset();
  HorzScrollBar.reset();
  VertScrollBar.reset();
  Client.reset();
  Keyboard.reset();
  Gutter.reset();
  LineBitmap.reset();
  FFont.reset();
  SelAttrs.clear();
  SelAttrs.shrink_to_fit();
  FColumnFlags.clear();
  FColumnFlags.shrink_to_fit();
  std::unique_ptr<TUndoBuffer> buffer = std::move(FUndoBuffer);
  buffer.reset();
  ScrollTimer.reset();
}

// ---- properties

void TCustomMemoEx::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
}

void TCustomMemoEx::SetLines(const TStrings& value) {
  if (&value != FLines.get()) {
    // Copied as one change, all or nothing: the lines and their objects are taken first, the
    // store then replaces its paragraphs whole, and only then does the history go. Readers
    // hear of one span, the whole text replaced.
    const int count = value.Count();
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    std::vector<TObject*> objects;
    texts.reserve(static_cast<size_t>(count));
    views.reserve(static_cast<size_t>(count));
    objects.reserve(static_cast<size_t>(count));
    long long length = 0;
    for (int i = 0; i < count; ++i) {
      texts.push_back(value.Strings(i));
      objects.push_back(value.Objects(i));
      length += static_cast<long long>(texts.back().size()) + 2;
    }
    for (const std::string& text : texts) views.emplace_back(text);
    TEditTransaction edit(*this, TEditTransaction::Frame);
    {
      TMadeSpan made(*this, 0, FLines->GetTextLength(),
                     static_cast<int>(std::min<long long>(length, INT_MAX)));
      FLines->SetParagraphs(views, objects);
    }
    // The history goes with the old text, before anything else may fail.
    ClearUndo();
    PlaceCaret(0, 0);
    FLines->Changed();
    return;
  }
  ClearUndo();
}

void TCustomMemoEx::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  // Scroll bars take their space from the client area, so the metrics must be taken after the
  // window has been made anew.
  RecreateWnd();
  UpdateMetrics(true, true);
}

void TCustomMemoEx::SetGutterWidth(int value) {
  if (value == FGutterWidth) return;
  FGutterWidth = value;
  UpdateMetrics(true, true);
  Invalidate();
}

void TCustomMemoEx::SetGutterColor(TColor value) {
  if (value == FGutterColor) return;
  FGutterColor = value;
  Gutter->Invalidate();
}

void TCustomMemoEx::SetRightMarginVisible(bool value) {
  if (value == FRightMarginVisible) return;
  FRightMarginVisible = value;
  Invalidate();
}

void TCustomMemoEx::SetRightMargin(int value) {
  if (value == FRightMargin) return;
  // The re-cut reads the new margin; when it fails the cuts stay, and so does the margin.
  const int old = FRightMargin;
  FRightMargin = value;
  try {
    FLines->WrapAll();
  } catch (...) {
    FRightMargin = old;
    throw;
  }
  // The history's positions in visual lines follow the new cuts.
  UndoBuffer().Rewrapped();
}

void TCustomMemoEx::SetCodePage(UINT value) {
  TCodePage codePage(value);
  if (codePage.Id() == FCodePage.Id()) return;
  FCodePage = codePage;
  Invalidate();
}

void TCustomMemoEx::SetRightMarginColor(TColor value) {
  if (value == FRightMarginColor) return;
  FRightMarginColor = value;
  Invalidate();
}

void TCustomMemoEx::SetInsertMode(bool value) {
  if (value == FInsertMode) return;
  FInsertMode = value;
  StatusChanged();
}

void TCustomMemoEx::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  Invalidate();
  StatusChanged();
  NotifyAccess(TAccessEvent::StateChanged);
}

void TCustomMemoEx::SetStripInvisible(bool value) {
  if (value == FStripInvisible) return;
  FStripInvisible = value;
  // An editable editor needs no repaint here; SetReadOnly repaints by itself when the mode changes
  // later.
  if (FReadOnly) Invalidate();
}

void TCustomMemoEx::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  const int offset = CaretToOffset(CaretX, CaretY);
  FWordWrap = value;
  try {
    FLines->WrapAll();  // all or nothing: on failure the cuts are the old flag's
  } catch (...) {
    FWordWrap = !value;
    throw;
  }
  // The records' positions are the old cuts': the history goes. From here the change has
  // been made, so what fails for want of memory is done without it (no caret record).
  ClearUndo();
  int line = std::min(CaretY, std::max(FLines->VisualLineCount() - 1, 0));
  try {
    line = OffsetToCaret(offset).Y;
    MoveCaret(0, line);
  } catch (const std::bad_alloc&) {
    PlaceCaret(0, line);
  }
}

std::string TCustomMemoEx::Text() const { return FLines->GetTextStr(); }

void TCustomMemoEx::SetText(const std::string& value) { FLines->SetTextStr(value); }

void TCustomMemoEx::SetFont(const TFont& value) { FFont->Assign(value); }

// ---- metrics

RECT TCustomMemoEx::CellRect(int Col, int Row) const {
  // Col and Row count from the first visible cell, not from the start of the text. With a gutter
  // of 30 and cells 8 wide, column 3 begins at 32 + 24 + 1 = 57.
  const int left = Client->TextLeft() + Col * CellWidth + 1;
  const int top = Client->TextTop + Row * CellHeight;
  return RECT{left, top, left + CellWidth, top + CellHeight};
}

void TCustomMemoEx::MeasureCells() {
  // Measured in bold italic, so that every style variant fits its cell.
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(*FFont);
  canvas.Font().SetStyle(fsBold | fsItalic);
  const SIZE size = canvas.TextExtent("W");
  FMetrics.CellWidth = std::max<int>(1, size.cx);
  FMetrics.CellHeight = std::max<int>(1, size.cy);
  canvas.Font().SetStyle(FFont->Style());
  LineBitmap->Canvas().Font().Assign(*FFont);
  LineBitmap->Canvas().Brush().Assign(canvas.Brush());
  LineBitmap->SetSize(Width(), CellHeight);
}

void TCustomMemoEx::UpdateMetrics(bool MeasureFont, bool RepaintGutter) {
  if (IsLoading()) return;
  // Cells are measured on the window's canvas; without a window they stay unmeasured and
  // the window's first size message measures them.
  if (MeasureFont && HandleAllocated()) MeasureCells();
  if (CellWidth > 0 && CellHeight > 0) {
    FMetrics.VisibleColCount = Client->TextWidth() / CellWidth;
    FMetrics.VisibleLineCount = Client->TextHeight() / CellHeight;
  }
  FollowVisibleCounts();
  ForgetRanges();
  SetVertRange(FLines->VisualLineCount());
  SetHorzRange(FWordWrap ? FRightMargin : ColumnCapacity);
  FBarsWaiting = false;  // both bars have just been given their positions too
  if (RepaintGutter) Gutter->Paint();
}

void TCustomMemoEx::SetColumnCapacity(int N) {
  // The buffer first: when it cannot grow, the capacity stays what it was.
  FColumnFlags.assign(static_cast<size_t>(std::max(N, 0)), false);
  FMetrics.ColumnCapacity = N;
}

void TCustomMemoEx::SetFullRepaint(bool Due) { FMetrics.FullRepaint = Due; }

bool TCustomMemoEx::IsLineValid(int Y) const { return Y >= 0 && Y < FLines->VisualLineCount(); }

// ---- update lock

void TCustomMemoEx::BeginUpdate() { ++FUpdateDepth; }

void TCustomMemoEx::EndUpdate() {
  // Without a BeginUpdate to end (also inside a quiet hold, which only its scope ends).
  if (FUpdateDepth == 0) return;
  --FUpdateDepth;
  if (UpdateCount() > 0) {
    // The last update ended inside a quiet hold: the bars get their place now.
    if (FUpdateDepth == 0) ApplyWaitingBars();
    return;
  }
  SetFullRepaint(true);
  UpdateMetrics(false, true);
  ApplyWaitingBars();  // (when loading, the metrics wait; the bars do not)
  TextChanged();
  StatusChanged();
  Invalidate();
}

void TCustomMemoEx::RefreshView(bool ClearSelection) {
  if (ClearSelection) SetHasSelection(false);
  UpdateMetrics(false, true);
  if (Showing() && UpdateCount() == 0) Invalidate();
}

// ---- caret

void TCustomMemoEx::SetCaretToCell(int X, int Y) {
  // Only the caret this editor made is moved, and only when it goes elsewhere: a keystroke
  // places it, then shows it where it is (under some systems every move is a round trip to
  // a server).
  if (!FCaretCreated) return;
  const RECT cell = CellRect(X - LeftCol, Y - TopLine);
  const POINT at{cell.left - 1, cell.top + 1};
  if (FCaretPlaced && at.x == FCaretPoint.x && at.y == FCaretPoint.y) return;
  ::SetCaretPos(at.x, at.y);
  FCaretPoint = at;
  FCaretPlaced = true;
}

void TCustomMemoEx::PlaceCaret(int X, int Y) {
  if (X == CaretX && Y == CaretY) return;
  if (!CursorBeyondEOF) Y = std::min(Y, FLines->VisualLineCount() - 1);
  Y = std::max(Y, 0);
  X = std::max(std::min(X, ColumnCapacity), 0);
  if (Y < TopLine)
    ScrollTo(LeftCol, Y);
  else if (Y > std::max(LastVisibleLine, 0))
    ScrollTo(LeftCol, Y - VisibleLineCount + 1);
  if (X < LeftCol)
    ScrollTo(X, TopLine);
  else if (X > LastVisibleCol)
    ScrollTo(X - VisibleColCount, TopLine);
  if (HandleAllocated()) SetCaretToCell(X, Y);
  const bool moved = X != CaretX || Y != CaretY;
  FCaret = {X, Y};
  if (moved) {
    if (OnSetCaretPos) OnSetCaretPos(this, X, Y);
    StatusChanged();
    NotifyAccess(TAccessEvent::SelectionChanged);
  }
}

void TCustomMemoEx::SetCaretForRepeat(int X, int Y) { FCaret = {X, Y}; }

void TCustomMemoEx::MoveCaret(int X, int Y) {
  if (X == CaretX && Y == CaretY) return;
  AddUndo<TCaretUndo>(this, CaretX, CaretY);
  PlaceCaret(X, Y);
  if (UpdateCount() == 0) StatusChanged();
}

// The system caret exists while the editor has the focus. Hiding nests (a paint inside a
// scroll hides it again); only the outermost pair reaches the system.
void TCustomMemoEx::UpdateCaret(bool Show) {
  if (!HandleAllocated() || !FCaretCreated) return;
  if (!Show) {
    // Two hides followed by two shows take the depth through 1, 2, 1, 0: the first hide and the
    // last show reach the system.
    if (FCaretHideDepth++ == 0) HideCaret(FHandle);
    return;
  }
  if (FCaretHideDepth > 0 && --FCaretHideDepth > 0) return;
  // A scroll while the caret was hidden may have moved its cell, so it is placed again before it
  // shows.
  SetCaretToCell(CaretX, CaretY);
  ShowCaret(FHandle);
}

void TCustomMemoEx::JumpTo(int X, int Y) {
  int left = LeftCol, top = TopLine;
  if (Y < TopLine || Y > LastVisibleLine) top = Y - VisibleLineCount / 2;
  if (X < LeftCol || X > LastVisibleCol) left = X - VisibleColCount / 2;
  // Scrolling first means MoveCaret finds the target in view and does not pull it to an edge.
  ScrollTo(left, top);
  MoveCaret(X, Y);
}

void TCustomMemoEx::ExtendToCaret() { FLines->ExtendToCaret(); }

// ---- bookmarks

void TCustomMemoEx::BookmarkAction(int Index, bool SetIt) {
  if (Index < 0 || Index > 9) return;
  TBookmark& mark = FBookmarks[static_cast<size_t>(Index)];
  if (SetIt) {
    if (mark.Valid && mark.Y == CaretY) {
      mark.Valid = false;
    } else {
      mark.X = CaretX;
      mark.Y = CaretY;
      mark.Valid = true;
    }
  } else if (mark.Valid) {
    JumpTo(mark.X, mark.Y);
  }
  GutterChanged();
}

void TCustomMemoEx::PutBookmarks(const TBookmarks& Value) { FBookmarks = Value; }

// ---- notifications

void TCustomMemoEx::TextChanged() {
  if (OnChange) OnChange(this);
  StatusChanged();
  NotifyAccess(TAccessEvent::TextChanged);
}

void TCustomMemoEx::LinesChanged() {
  RefreshView(true);
  // The host changed the store itself (Text, Lines): readers hear of it as of an edit.
  NotifyAccess(TAccessEvent::TextChanged);
}

// Unlike TextChanged, passes on the caller's sender and leaves the status event out.
void TCustomMemoEx::FireChange(TObject* sender) {
  if (OnChange) OnChange(sender);
}

void TCustomMemoEx::StatusChanged() {
  if (IsLoading() || IsDestroying()) return;
  if (OnChangeStatus) OnChangeStatus(this);
}

void TCustomMemoEx::SelectionChanged() {
  if (IsLoading()) return;
  if (OnSelectionChange) OnSelectionChange(this);
  NotifyAccess(TAccessEvent::SelectionChanged);
}

void TCustomMemoEx::ClipboardChanged() {
  // Without a handler the clipboard is not even asked.
  if (IsLoading() || IsDestroying() || !OnChangeClipboardState) return;
  const bool canPaste = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
  OnChangeClipboardState(this, canPaste);
}

void TCustomMemoEx::DoPaintGutter(TCanvas& Canvas, const RECT& Rect) {
  if (OnPaintGutter) OnPaintGutter(this, Canvas, Rect);
}

void TCustomMemoEx::GutterChanged() { Gutter->Paint(); }

void TCustomMemoEx::CompletionIdentifierHook(bool&) {}

void TCustomMemoEx::CompletionTemplateHook(bool&) {}
