// The mouse: clicks, drag with auto-scroll, double click, wheel, word under the mouse, context popup.
#include <algorithm>

#include "editor/completion/completion.h"
#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"
#include "platform/menus.h"
#include "platform/scope_guard.h"

// ---- pixels and positions

POINT TCustomMemoEx::PixelToCell(int X, int Y) const {
  // Nearest cell boundary, halves to the even one, with a floor division that also holds
  // left of the text area.
  const int num = X - Client->TextLeft(), d = std::max(CellWidth, 1);
  int col = num / d, rest = num % d;
  if (rest < 0) --col, rest += d;
  if (2 * rest > d || (2 * rest == d && col % 2 != 0)) ++col;
  return POINT{col, Y / std::max(CellHeight, 1)};
}

TCaretPos TCustomMemoEx::PixelToCaret(int X, int Y) const {
  const POINT cell = PixelToCell(X, Y);
  const int col = std::max<int>(cell.x, 0) + LeftCol;
  const int line = std::max<int>(cell.y, 0) + TopLine;
  return TCaretPos{std::min(col, LastVisibleCol), std::min(line, FLines->VisualLineCount() - 1)};
}

int TCustomMemoEx::CountHiddenChars(int From, int To, const TLineAttrs& Attrs) const {
  if (!FReadOnly || !FStripInvisible) return 0;
  int count = 0;
  for (int i = std::max(From, 0); i <= To && i < AttrCount && i < static_cast<int>(Attrs.size()); ++i) {
    if (Attrs[static_cast<size_t>(i)].ForeColor == Attrs[static_cast<size_t>(i)].BackColor) {
      ++count;
      ++To;  // an invisible character takes no column: the walk goes one further
    }
  }
  return count;
}

TParagraphOfLine TCustomMemoEx::AttributeLine(int Line, TLineAttrs& Attrs) {
  TParagraphOfLine paragraph = FLines->GetParagraphOfLine(Line);
  const int length = static_cast<int>(FLines->GetLineText(Line).size());
  GetLineAttrs(paragraph.Paragraph, Line, paragraph.LineStart, length, 0,
               static_cast<int>(paragraph.Text.size()), paragraph.Text, Attrs);
  return paragraph;
}

int TCustomMemoEx::CharBeforeColumn(int Col, const TParagraphOfLine& Line, int LineLength,
                                    const TLineAttrs& Attrs, int& Hidden) const {
  Hidden = CountHiddenChars(Line.LineStart, Line.LineStart + Col, Attrs);
  // Right of a wrapped line's end there is no character of this line: the positions there
  // belong to the next piece. Right of a paragraph's end the position after its last
  // character still has attributes of its own.
  const bool wrapped = Line.LineStart + LineLength < static_cast<int>(Line.Text.size());
  if (wrapped && Col + Hidden > LineLength) return -1;
  const int i = Line.LineStart + Col + Hidden - 1;
  return i >= 0 && i < AttrCount && i < static_cast<int>(Attrs.size()) ? i : -1;
}

std::string TCustomMemoEx::GetStyledWord(int Pos, int Style, const TLineAttrs& Attrs,
                                         const std::string& ParagraphText, int& Start) const {
  Start = Pos;
  const int n = std::min(static_cast<int>(ParagraphText.size()), static_cast<int>(Attrs.size()));
  if (Style == 0 || Pos < 0 || Pos >= n) return std::string();
  auto styleAt = [&](int i) { return Attrs[static_cast<size_t>(i)].WordStyle; };
  int end = Pos;
  while (Start > 0 && styleAt(Start - 1) == Style) --Start;
  while (end + 1 < n && styleAt(end + 1) == Style) ++end;
  return ParagraphText.substr(static_cast<size_t>(Start), static_cast<size_t>(end - Start + 1));
}

void TCustomMemoEx::UpdateWordUnderCursor(int X, int Y, TShiftState Shift) {
  const TCaretPos pos = PixelToCaret(X, Y);
  if (!IsLineValid(pos.Y)) return;
  TLineAttrs attrs;
  const TParagraphOfLine line = AttributeLine(pos.Y, attrs);
  const int length = static_cast<int>(FLines->GetLineText(pos.Y).size());
  int hidden = 0;
  const int before = CharBeforeColumn(pos.X, line, length, attrs, hidden);
  // Made aside and then put in whole: a failure leaves the last word as it was.
  TWordUnderCursor word = FWordUnderCursor;
  // A word starts at a character: not at the position after the paragraph's end.
  if (before >= 0 && before + 1 < AttrCount) {
    // The word is the styled run holding the character whose style is reported.
    word.WordStyle = attrs[static_cast<size_t>(before)].WordStyle;
    int start = before + 1;
    word.Text =
        word.WordStyle ? GetStyledWord(before, word.WordStyle, attrs, line.Text, start) : std::string();
    word.Offset = FLines->ParagraphStartOffset(line.Paragraph) + start + 1 - hidden;
  } else {
    word.Text.clear();
    word.Offset = 0;
  }
  word.X = pos.X;
  word.Y = pos.Y;
  word.Paragraph = line.Paragraph;
  word.LineStart = line.LineStart;
  word.Shift = Shift;
  FWordUnderCursor = std::move(word);
}

// ---- buttons and moves

void TCustomMemoEx::Gesture(const std::function<void()>& Steps) {
  // All or nothing: a gesture that fails (no memory for a record, a host handler's error)
  // leaves the caret, the selection, the view and the mouse state as they were.
  Edit([&] {
    UpdateCaret(false);
    auto show = Finally([this] { UpdateCaret(true); });
    Steps();
  });
}

void TCustomMemoEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FMouse.SkipNextDown) {
    // The button-down that comes with a double click: the double click has done its work.
    FMouse.SkipNextDown = false;
    return;
  }
  if (FCompletion->ListShown()) FCompletion->CloseList(false);
  if (Button != TMouseButton::mbRight) {
    Gesture([&] {
      FMouse.ButtonDown = true;
      FMouse.Dragged = false;
      TCaretPos pos = PixelToCaret(X, Y);
      if (Button == TMouseButton::mbLeft && !(Shift & ssShift)) ClearSelection();
      if (!Focused() && CanFocus()) SetFocus();
      if (IsLineValid(pos.Y)) {
        pos.X = KeepInsideLine(pos.X, pos.Y);
        // Shift extends from the old caret when no selection is under way.
        if ((Shift & ssShift) && SelectionLength() == 0) SelectTo(CaretX, CaretY);
        MoveCaret(pos.X, pos.Y);
        if (Shift & ssShift) SelectTo(pos.X, pos.Y);
      }
    });
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomMemoEx::MouseMove(TShiftState Shift, int X, int Y) {
  const TCaretPos pos = PixelToCaret(X, Y);
  const auto track = [&] {
    FMouse.LastY = Y;
    FMouse.Col = pos.X;
    FMouse.Line = pos.Y;
  };
  const bool dragging = Shift == ssLeft && MouseButtonDown;
  if (!dragging) track();
  if (X < GutterPixels()) {
    SetCursor(crArrow);
    FGutterArrow = true;
  } else if (FGutterArrow) {
    // Back over the text from the gutter: the text cursor again.
    SetCursor(crIBeam);
    FGutterArrow = false;
  }
  if (dragging) {
    SetCursor(crIBeam);
    Gesture([&] {
      track();
      FMouse.Dragged = true;
      if (MouseLine <= LastVisibleLine) {
        FMouse.Col = KeepInsideLine(MouseCol, MouseLine, TNoLine::LineStart);
        // The selection is anchored where the button went down (the caret), not at the
        // first move, which may already lie some characters further.
        if (!HasSelection) SelectTo(CaretX, CaretY);
        SelectTo(MouseCol, MouseLine);
        MoveCaret(MouseCol, MouseLine);
      }
      // Outside the window vertically the timer scrolls on; back inside it stops.
      ScrollTimer->SetEnabled(Y < 0 || Y > ClientHeight());
    });
  } else if (OnMouseOver && IsLineValid(MouseLine)) {
    TLineAttrs attrs;
    const TParagraphOfLine line = AttributeLine(MouseLine, attrs);
    const int length = static_cast<int>(FLines->GetLineText(MouseLine).size());
    int hidden = 0;
    const int before = CharBeforeColumn(MouseCol, line, length, attrs, hidden);
    if (before >= 0) {
      TCursor cursor = crIBeam;
      OnMouseOver(this, attrs[static_cast<size_t>(before)].WordStyle, cursor);
      if (cursor != Cursor()) SetCursor(cursor);
    } else {
      SetCursor(crIBeam);
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomMemoEx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  ScrollTimer->SetEnabled(false);
  FMouse.ButtonDown = false;
  if (Button == TMouseButton::mbLeft && !MouseDragged && OnWordClick) {
    UpdateWordUnderCursor(X, Y, Shift);
    if (!WordUnderCursor.Text.empty()) OnWordClick(this, WordUnderCursor);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomMemoEx::DragScrollTick() {
  if (LastMouseY >= 0 && LastMouseY <= ClientHeight()) return;
  Gesture([&] {
    if (LastMouseY < -20)
      FMouse.Line -= VisibleLineCount;
    else if (LastMouseY < 0)
      FMouse.Line -= 1;
    else if (LastMouseY > ClientHeight() + 20)
      FMouse.Line += VisibleLineCount;
    else
      FMouse.Line += 1;
    // The free end stays inside the text like the caret, so that the selection always ends
    // on a real line (a selection past the last line would copy nothing).
    int line = std::max(MouseLine, 0);
    if (!CursorBeyondEOF) line = std::min(line, std::max(FLines->VisualLineCount() - 1, 0));
    const int col = KeepInsideLine(MouseCol, line, TNoLine::LineStart);
    // Left the window without a move inside it: the selection starts at the button-down.
    if (!HasSelection) SelectTo(CaretX, CaretY);
    SelectTo(col, line);
    MoveCaret(col, line);
  });
}

void TCustomMemoEx::CancelMouseMode() {
  ScrollTimer->SetEnabled(false);
  FMouse.ButtonDown = false;
  if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
}

void TCustomMemoEx::MouseCaptureLost() {
  ScrollTimer->SetEnabled(false);
  FMouse.ButtonDown = false;
}

void TCustomMemoEx::PutMouseState(const TMouseState& Value) { FMouse = Value; }

// ---- double click

void TCustomMemoEx::DblClick() {
  // One gesture with the host's event: when any of it fails, the button-down that comes
  // with the double click is not dropped either.
  Edit([&] {
    FMouse.SkipNextDown = true;
    // The press that comes with the double click has not moved yet, so its release may
    // report the word clicked, also when the first press moved a pixel and counted as a drag.
    FMouse.Dragged = false;
    TCustomControl::DblClick();
    // A first press that moved a pixel left an empty selection at the press point: what
    // the double click selects is anchored at the word or the line, not there.
    if (HasSelection && SelBegX == SelEndX && SelBegY == SelEndY) ClearSelection();
    // An empty text has no line to select.
    if (!IsLineValid(CaretY)) return;
    if (DoubleClickLine) {
      Gesture([&] {
        SelectTo(0, CaretY);
        if (CaretY == FLines->VisualLineCount() - 1) {
          const int length = static_cast<int>(FLines->GetLineText(CaretY).size());
          SelectTo(length, CaretY);
          MoveCaret(length, CaretY);
        } else {
          SelectTo(0, CaretY + 1);
          MoveCaret(0, CaretY + 1);
        }
      });
      return;
    }
    TLineAttrs attrs;
    const TParagraphOfLine line = AttributeLine(CaretY, attrs);
    const int hidden = CountHiddenChars(line.LineStart, line.LineStart + CaretX, attrs);
    Gesture([&] {
      const int y = CaretY;
      const int end = SelectWordAt(CaretX, y, hidden);
      if (end >= 0) MoveCaret(end, y);
    });
  });
}

// ---- wheel and context menu

bool TCustomMemoEx::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  WheelScroll(WheelDelta);
  return TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TCustomMemoEx::WheelScroll(int WheelDelta) {
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // "One screen at a time" is a page of the view.
  const int step = lines == WHEEL_PAGESCROLL ? std::max(VisibleLineCount, 1) : static_cast<int>(lines);
  ScrollViewBy(WheelDelta > 0 ? -step : step);
}

void TCustomMemoEx::DoContextPopup(POINT MousePos, bool& Handled) {
  if (MousePos.x != -1 || MousePos.y != -1) {
    TCustomControl::DoContextPopup(MousePos, Handled);
    return;
  }
  // From the keyboard: the menu opens at the caret's cell.
  TPopupMenu* menu = PopupMenu();
  if (!menu || !menu->AutoPopup) return;
  CancelMouseMode();
  menu->PopupComponent = this;
  const RECT cell = CellRect(CaretX - LeftCol, CaretY - TopLine);
  POINT at{cell.left, cell.top};
  ClientToScreen(Handle(), &at);
  menu->Popup(at.x, at.y);
  Handled = true;
}
