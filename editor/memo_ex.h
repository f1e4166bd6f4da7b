#pragma once
// The editor control: a code editor on a fixed-pitch character grid over the paragraph
// store of editor/text. TCustomMemoEx is declared here once, as a table of contents: one
// section for each file that defines members, with its own access labels, in the order
// view/ (core, window, painting, scrolling, selection, mouse), edit/ (command frame,
// moves, text operations, clipboard, keys, typing, editing, tabs, the undo, bookmark,
// macro and host-event command groups), completion/ and access/ (what assistive
// technology reads). The text-only rules are below the window, in editor/text.
#include "platform/windows_api.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit/key_map.h"
#include "editor/text/editor_strings.h"
#include "editor/text/store_editor.h"
#include "editor/text/text_watcher.h"
#include "editor/view/selection.h"
#include "editor/view/view_state.h"
#include "platform/code_page.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "platform/list_box.h"
#include "platform/sysutils.h"

class TCompletion;
class TControlScrollBar;
class TEditorProvider;
class TEditorClient;
class TGutter;
class TIncomingText;
class TUndoBuffer;

// The editor's own private message: WParam's low 16 bits carry an editor command.
inline constexpr UINT EM_EXECUTECOMMAND = WM_USER + 0x101;

// An editor command: 0..255 type that character, named commands are 257..474.
using TEditCommand = uint16_t;

// The editor's own errors.
class EMemoExError : public Exception {
 public:
  using Exception::Exception;
};
inline constexpr const char* SRedoNotImplemented = "Redo not yet implemented";

// The command executor's early exit; caught inside ExecuteCommand, never leaves it.
class EComplete : public EAbort {};

// The clipboard format "CF_MEMOEX", registered once per process when the editor module
// is first used (before the first editor is made).
UINT MemoExClipboardFormat();

// Attributes of one character of a paragraph.
struct TCharAttr {
  TColor ForeColor = clWindowText;
  TColor BackColor = clWindow;
  TFontStyles FontStyle = 0;
  uint8_t WordStyle = 0;  // host-defined word code; 0 = none
  bool operator==(const TCharAttr&) const = default;
};
using TLineAttrs = std::vector<TCharAttr>;
// One selected flag per character of a paragraph (plus one).
using TSelAttrs = std::vector<bool>;

// The word last found under the mouse.
struct TWordUnderCursor {
  std::string Text;
  int WordStyle = 0;
  int X = 0, Y = 0;
  int Paragraph = 0;
  int LineStart = 0;
  int Offset = 0;
  TShiftState Shift = 0;
};

enum class TBorderStyle : uint8_t { bsNone, bsSingle };
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

using TGetLineAttrEvent = std::function<void(TObject* Sender, const std::string& Line, int index,
                                             const TSelAttrs& SelAttrs, TLineAttrs& Attrs)>;
using TPaintGutterEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const RECT& Rect)>;
using TSetCaretPosEvent = std::function<void(TObject* Sender, int CaretX, int CaretY)>;
using TChangeClipboardStateEvent = std::function<void(TObject* Sender, bool CanPaste)>;
using TWordClickEvent = std::function<void(TObject* Sender, const TWordUnderCursor& Clicked)>;
using TMouseOverEvent = std::function<void(TObject* Sender, uint16_t WordStyle, TCursor& _Cursor)>;
using TBreakLineEvent = std::function<void(TObject* Sender, const std::string& Original, std::string& _New)>;
using TTextInsertEvent = std::function<void(TObject* Sender, std::string& Text)>;
using TCaseConversionEvent =
    std::function<std::string(TObject* Sender, uint8_t Conversion, const std::string& Text)>;
using TInsertBlockEvent = std::function<bool(TObject* Sender, std::string& Text)>;
using TSaveBlockEvent = std::function<void(TObject* Sender, const std::string& Text)>;
using TInsertMacroEvent = std::function<std::string(TObject* Sender, int MacroID)>;
using TCompletionEvent = std::function<void(TObject* Sender, bool& Cancel)>;
using TPreprocessCompletionEvent =
    std::function<std::string(TObject* Sender, const std::string& ID, const std::string& Text)>;
using TBlockOperationEvent =
    std::function<std::string(TObject* Sender, int MacroID, const std::string& Text)>;

class TCustomMemoEx : public TCustomControl, public TStoreEditor {
  // ======== view/memo_core.cpp: properties, metrics, caret, update lock, notifications
 public:
  explicit TCustomMemoEx(TComponent* owner);
  ~TCustomMemoEx() override;

  // ---- properties with a setter rule
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TEditorStrings& Lines() { return *FLines; }
  const TEditorStrings& Lines() const { return *FLines; }
  void SetLines(const TStrings& value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // In pixels of a 96-DPI display, as a host gives it and reads it back.
  int GutterWidth() const { return FGutterWidth; }
  void SetGutterWidth(int value);
  // The gutter's width on the window's display.
  int GutterPixels() const { return Scaled(FGutterWidth); }
  TColor GutterColor() const { return FGutterColor; }
  void SetGutterColor(TColor value);
  bool RightMarginVisible() const { return FRightMarginVisible; }
  void SetRightMarginVisible(bool value);
  int RightMargin() const { return FRightMargin; }
  void SetRightMargin(int value);
  TColor RightMarginColor() const { return FRightMarginColor; }
  void SetRightMarginColor(TColor value);
  bool InsertMode() const { return FInsertMode; }
  void SetInsertMode(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool StripInvisible() const { return FStripInvisible; }
  void SetStripInvisible(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  std::string Text() const;
  void SetText(const std::string& value);
  // The editor's own font, used for all measuring and painting (not the control's Font).
  TFont& Font() { return *FFont; }
  void SetFont(const TFont& value);
  // The code page the text's bytes are in (the system's ANSI code page unless the host
  // sets another): painting, measuring, typing, the clipboard, letter case and what
  // assistive technology reads turn bytes into characters through it. Text stays bytes.
  UINT CodePage() const { return FCodePage.Id(); }
  void SetCodePage(UINT value);
  const TCodePage& DocumentCodePage() const { return FCodePage; }
  TNotifyEvent OnAfterLoad() const { return FLines->OnAfterLoad; }
  void SetOnAfterLoad(TNotifyEvent value) { FLines->OnAfterLoad = std::move(value); }
  TNotifyEvent OnBeforeSave() const { return FLines->OnBeforeSave; }
  void SetOnBeforeSave(TNotifyEvent value) { FLines->OnBeforeSave = std::move(value); }

  // ---- properties that are only stored
  bool DoubleClickLine = false;
  std::string TabStops = "8";
  bool SmartTab = true;
  bool BackSpaceUnindents = true;
  bool AutoIndent = true;
  bool KeepTrailingBlanks = false;
  bool CursorBeyondEOF = false;
  bool CursorBeyondEOL = true;
  bool WantTabs = true;
  TColor SelForeColor = clHighlightText;
  TColor SelBackColor = clHighlight;

  // ---- view state: read-only views of the values that their one writer keeps (each
  // named in view/view_state.h)
  // The caret (column, visual line): PlaceCaret and MoveCaret move it.
  const TCaretPos& Caret() const { return FCaret; }
  const int &CaretX = FCaret.X, &CaretY = FCaret.Y;
  // The window onto the text: ScrollTo and ScrollView move it; the ranges its bars were
  // last given: SetHorzRange, SetVertRange.
  const TViewPosition& View() const { return FView; }
  const int &LeftCol = FView.LeftCol, &TopLine = FView.TopLine;
  const int &LastVisibleCol = FView.LastVisibleCol, &LastVisibleLine = FView.LastVisibleLine;
  const int &LastHorzRange = FView.LastHorzRange, &LastVertRange = FView.LastVertRange;
  // The cells and what follows from them: UpdateMetrics, SetColumnCapacity.
  const TViewMetrics& Metrics() const { return FMetrics; }
  const int &VisibleColCount = FMetrics.VisibleColCount, &VisibleLineCount = FMetrics.VisibleLineCount;
  const int &CellWidth = FMetrics.CellWidth, &CellHeight = FMetrics.CellHeight;
  const int& ColumnCapacity = FMetrics.ColumnCapacity;
  const bool& FullRepaint = FMetrics.FullRepaint;
  // The update lock and the quiet holds together: while it is above 0 painting, invalidation
  // and the line store's notifications wait.
  int UpdateCount() const { return FUpdateDepth + FQuietHolds.Value(); }
  HWND NextClipboardViewer = nullptr;
  // The ten bookmarks: BookmarkAction sets, clears and goes to them.
  const TBookmarks& Bookmarks = FBookmarks;
  bool UndoGrouping = true;
  // Compound groups open: BeginCompound and EndCompound (edit/execute.cpp).
  const int& CompoundDepth = FCompoundDepth;

  // ---- selection state (positions in caret coordinates; the end is exclusive): read-only
  // views of the one selection value, which only view/selection.cpp writes
  const TSelection& Selection() const { return FSelection; }
  const bool& HasSelection = FSelection.Active;
  const int &SelBegX = FSelection.BegX, &SelBegY = FSelection.BegY;
  const int &SelEndX = FSelection.EndX, &SelEndY = FSelection.EndY;
  const int &SelAnchorX = FSelection.AnchorX, &SelAnchorY = FSelection.AnchorY;
  const int &PrevSelBegX = FSelection.PrevBegX, &PrevSelEndX = FSelection.PrevEndX;
  const int &RepaintFromLine = FSelection.RepaintFromLine, &RepaintToLine = FSelection.RepaintToLine;
  const bool& SelBlock = FSelection.Block;

  // ---- macro recording state: read-only views of the one value that the macro commands
  // write (edit/macro_commands.cpp)
  struct TMacroState {
    bool Recording = false;  // a macro is being recorded
    std::string Buffer;      // the one being recorded: two bytes per command, the low one first
    std::string Last;        // the last one whose recording was stopped; what mcPlayMacro plays
  };
  const TMacroState& Macro() const { return FMacro; }
  const bool& MacroRecording = FMacro.Recording;
  const std::string& MacroBuffer = FMacro.Buffer;
  const std::string& LastMacro = FMacro.Last;

  // ---- owned companions
  std::unique_ptr<TControlScrollBar> HorzScrollBar;
  std::unique_ptr<TControlScrollBar> VertScrollBar;
  std::unique_ptr<TEditorClient> Client;
  std::unique_ptr<TGutter> Gutter;
  std::unique_ptr<TBitmap> LineBitmap;
  std::unique_ptr<TTimer> ScrollTimer;
  TUndoBuffer& UndoBuffer() { return *FUndoBuffer; }

  // ---- core operations
  void BeginUpdate();
  void EndUpdate();
  // Cell rectangle of (Col, Row), counted from LeftCol and TopLine.
  RECT CellRect(int Col, int Row) const;
  void UpdateMetrics(bool MeasureFont, bool RepaintGutter);
  void UpdateCaret(bool Show);
  void PlaceCaret(int X, int Y) override;
  void MoveCaret(int X, int Y) override;
  void JumpTo(int X, int Y);
  bool IsLineValid(int Y) const;
  void SetColumnCapacity(int N) override;
  void RefreshView(bool ClearSelection);
  void BookmarkAction(int Index, bool SetIt);
  void ExtendToCaret();

  // ---- notifications
  virtual void TextChanged();
  void LinesChanged() override;
  virtual void StatusChanged();
  virtual void SelectionChanged();
  virtual void ClipboardChanged();
  virtual void DoPaintGutter(TCanvas& Canvas, const RECT& Rect);
  virtual void GutterChanged();
  virtual void CompletionIdentifierHook(bool& Cancel);
  virtual void CompletionTemplateHook(bool& Cancel);

  // ---- events
  TNotifyEvent OnChange;
  TNotifyEvent OnChangeStatus;
  TNotifyEvent OnSelectionChange;
  TChangeClipboardStateEvent OnChangeClipboardState;
  TSetCaretPosEvent OnSetCaretPos;
  TPaintGutterEvent OnPaintGutter;
  TNotifyEvent OnScroll;
  TGetLineAttrEvent OnGetLineAttr;
  TWordClickEvent OnWordClick;
  TMouseOverEvent OnMouseOver;
  TBreakLineEvent OnBreakLine;
  TBreakLineEvent OnConcatLine;
  TTextInsertEvent OnTextInsert;
  TCaseConversionEvent OnCaseConversion;
  TInsertBlockEvent OnInsertBlock;
  TSaveBlockEvent OnSaveBlock;
  TInsertMacroEvent OnInsertMacro;
  TBlockOperationEvent OnBlockOperation;

  // ---- what the line store reads and calls
  bool GetWordWrap() const override { return FWordWrap; }
  int GetRightMargin() const override { return FRightMargin; }
  int GetUpdateCount() const override { return UpdateCount(); }
  // Held (THoldCount::TScope) by the store's quiet forms and by the edits that repaint and
  // notify themselves.
  THoldCount& QuietHolds() override { return FQuietHolds; }
  int GetCaretX() const override { return CaretX; }
  int GetCaretY() const override { return CaretY; }
  bool IsLoading() const override { return TComponent::IsLoading(); }
  void FireChange(TObject* sender) override;
  int GetColumnCapacity() const override { return ColumnCapacity; }
  void AddReLineUndo(int x, int y, const std::string& text) override;
  TObject* AsSender() override { return this; }
  void RunHostChange(TChangeCall Change, bool AllOrNothing) override {
    Edit([&] { Change(); }, AllOrNothing);
  }

 private:
  void SetCaretToCell(int X, int Y);
  void MeasureCells();
  // The caret set where a command runs again from (a repeated word move): no scrolling,
  // no undo record, no notification.
  void SetCaretForRepeat(int X, int Y);
  // The metrics' plain writes: a paint that covers the whole text area is due, or was done.
  void SetFullRepaint(bool Due);
  // Bookmarks put back whole (a failed edit's rollback).
  void PutBookmarks(const TBookmarks& Value);

  TCaretPos FCaret{0, 0};   // written only by PlaceCaret and SetCaretForRepeat
  TViewMetrics FMetrics;    // written only in view/memo_core.cpp
  TViewPosition FView;      // written only in view/scroll.cpp
  TBookmarks FBookmarks{};  // written only by BookmarkAction and PutBookmarks
  int FCompoundDepth = 0;   // written only by BeginCompound and EndCompound
  TMacroState FMacro;       // written only in edit/macro_commands.cpp
  // The tab computations' work buffer: one flag per column up to ColumnCapacity.
  std::vector<bool> FColumnFlags;

  std::unique_ptr<TEditorStrings> FLines;
  TLineAttrs FLineAttrs;  // attributes of the paragraph being painted
  // Painting asks a host (or an override) for a paragraph's attributes once per pass over
  // the lines (a paint, a line-range repaint), not once per visual line of it: the passes
  // running, and the paragraph whose attributes FLineAttrs holds in this pass (-1: none).
  int FPaintPasses = 0;
  int FAttributedParagraph = -1;
  class TPaintPass {
   public:
    explicit TPaintPass(TCustomMemoEx& Memo) : FMemo(Memo) { ++FMemo.FPaintPasses; }
    ~TPaintPass() {
      if (--FMemo.FPaintPasses == 0) FMemo.FAttributedParagraph = -1;
    }
    TPaintPass(const TPaintPass&) = delete;
    TPaintPass& operator=(const TPaintPass&) = delete;

   private:
    TCustomMemoEx& FMemo;
  };
  // FLineAttrs for the paragraph of the visual line View: asked of GetLineAttrs unless this
  // pass already did for that paragraph.
  void AttributeForPaint(const TLineView& View, int Line, int FromCol, int ToCol);
  std::unique_ptr<TUndoBuffer> FUndoBuffer;
  std::unique_ptr<TFont> FFont;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  int FGutterWidth = 0;
  TColor FGutterColor = clBtnFace;
  bool FRightMarginVisible = true;
  int FRightMargin = 80;
  TCodePage FCodePage;
  TColor FRightMarginColor = clSilver;
  bool FInsertMode = true;
  bool FReadOnly = false;
  bool FStripInvisible = false;
  bool FWordWrap = true;
  bool FCaretCreated = false;
  int FCaretHideDepth = 0;
  bool FCaretPlaced = false;  // the system caret was put at FCaretPoint since it was made
  POINT FCaretPoint{};
  unsigned FPaintStamp = 0;   // counts what changed the text area's pixels (see SnapshotView)
  TSelection FSelection;      // the selection; written only in view/selection.cpp
  int FUpdateDepth = 0;       // the update lock: BeginUpdate calls not yet ended
  THoldCount FQuietHolds;     // the quiet holds: no notification, no EndUpdate work
  bool FBarsWaiting = false;  // ScrollTo moved a bar whose window waits for EndUpdate

  // ======== view/window.cpp: the window, its messages, posted commands
 public:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Invalidate() override;
  void PostCommand(TEditCommand Command);
  // Another display's scale: fonts, cells and caret remade, the text and the view kept.
  void ChangeScale(int FromDpi, int ToDpi) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Resize() override;
  void FontChanged() override;
  std::string ClassName() const override { return "TMemoEx"; }

 private:
  void DoFocus(TMessage& message);
  void DoKillFocus(TMessage& message);
  // The system caret of the focused editor, as wide and high as the display's cells want.
  void MakeCaret();

  // ======== view/paint.cpp: painting
 public:
  // ---- painting's per-character buffers
  TSelAttrs SelAttrs;
  int AttrCount = 0;

  void PaintLine(int Line, int FromCol, int ToCol);
  virtual void GetLineAttrs(int ParagraphIndex, int Line, int LineStart, int LineLength, int FromCol,
                            int ToCol, const std::string& ParagraphText, TLineAttrs& Attrs);
  // True for a subclass that overrides GetLineAttrs: the painter asks it for a paragraph's
  // attributes (with neither this nor an OnGetLineAttr handler, every character has the
  // default attribute and a painted line looks at its own columns only), and a repaint never
  // reuses moved pixels, since such a subclass may colour by more than a line's text and
  // selected columns (its paragraph index, say).
  virtual bool HasCustomLineAttrs() const { return false; }
  void RepaintSelectionSpan();
  void PaintLinesFrom(int Line);
  int PaintParagraphLines(int Line);
  // The visible lines of pieces First .. Last of a paragraph.
  void PaintParagraphPieces(int Paragraph, int First, int Last);
  // What the text area shows, taken before a change that then repaints only the lines it
  // changed (see TRepaint).
  struct TViewSnapshot {
    int TopLine = 0, LeftCol = 0, VisualLines = 0, Paragraphs = 0;
    int VisibleLineCount = 0, VisibleColCount = 0, ColumnCapacity = 0;
    TSelection Selection;
    TColor SelForeColor = 0, SelBackColor = 0;
    unsigned PaintStamp = 0;        // FPaintStamp when it was taken
    std::vector<std::string> Rows;  // the text of the lines from TopLine on
  };
  // The repaint of one edit that repaints itself (no update lock), its one entry point, held
  // by the edit transaction: what the window shows is taken when it is made, and the edit,
  // once done, says what it changed. Each call paints at once; the edit fires TextChanged
  // after it.
  class TRepaint {
   public:
    // Snapshot false takes nothing (for a keystroke, which must stay cheap): lines that move
    // are then painted, not moved as pixels.
    explicit TRepaint(TCustomMemoEx& Memo, bool Snapshot = true);
    // What the window shows, taken now.
    void Take();
    // One paragraph (index Paragraph, holding line L) changed: its lines, and the lines below
    // it too when its piece count is no longer OldPieceCount. Rewritten, when it names the
    // paragraph, tells the only pieces whose text changed.
    void Paragraph(int L, int Paragraph, int OldPieceCount, const TRewrittenPieces& Rewritten = {});
    // Paragraphs came or went at line L: new ranges and gutter, the lines from L's paragraph
    // down.
    void LinesFrom(int L);
    // Anything (an undo step): the metrics and gutter brought up to date, and the same pixels
    // as a whole repaint: the whole paragraphs of the lines whose text changed are painted
    // (down to the last visible line when the number of lines changed), or everything is
    // invalidated when the view scrolled, the selection changed or a full repaint is due.
    void Changed();

   private:
    TCustomMemoEx& FMemo;
    bool FTaken;
    TViewSnapshot FBefore;
    // The lines from L's paragraph down: moved as pixels when that can be done, else painted.
    void LinesBelow(int L);
  };

 protected:
  void Paint() override;

 private:
  // Some part of the window awaits its repaint (the pixels there are stale).
  bool PaintPending() const;
  TViewSnapshot SnapshotView() const;
  // TRepaint::Changed with its snapshot.
  void RepaintChangedSince(const TViewSnapshot& Before);
  // The same pixels as a whole repaint after a change since Before, when the window still
  // shows Before and each line's picture follows from its text and selected columns alone:
  // the rows that show what they showed, moved by the change of the line count, are moved
  // as pixels, and only the other rows that differ are painted. False, with nothing done,
  // otherwise.
  bool RepaintMovedRows(const TViewSnapshot& Before);

  // ======== view/scroll.cpp: scroll ranges, the view scroll, keeping the caret in view
 public:
  // Sets TopLine (moving the pixels that stay visible) or LeftCol; tells OnScroll.
  void ScrollView(bool Vertical, int Position);
  // The bars' scroll event: the view follows every code that moves a bar (not a released
  // thumb, which its last drag step already followed, nor the end of a scroll).
  void HandleScrollBar(TObject* Sender, uint8_t ScrollCode, int& Pos);

  void SetHorzRange(int Range);
  void SetVertRange(int Count);
  // Between BeginUpdate and EndUpdate the bars' windows wait like the view: EndUpdate sets
  // their ranges and positions, so a bar is drawn once, where the update leaves it.
  void ScrollTo(int Col, int Line);
  // The positions that ScrollTo left waiting, onto the bars' windows.
  void ApplyWaitingBars();

 private:
  // LastVisibleCol and LastVisibleLine follow new visible counts.
  void FollowVisibleCounts();
  // The bars' positions (HorzScrollBar's, VertScrollBar's): they follow the view where it
  // scrolls through ScrollTo, not where it stands beyond a bar's range.
  struct TBarPositions {
    int Horz = 0, Vert = 0;
    bool operator==(const TBarPositions&) const = default;
  };
  TBarPositions BarPositions() const;
  // The view and the bars' positions put back whole (a failed edit's rollback): no repaint
  // and no OnScroll.
  void PutView(const TViewPosition& Value, const TBarPositions& Bars);
  // The bars' ranges forgotten: the next SetHorzRange and SetVertRange apply whatever they get.
  void ForgetRanges();
  // A bar's position; inside an update it waits for EndUpdate (ApplyWaitingBars).
  void SetBarPosition(TControlScrollBar& Bar, int Position);

 protected:
  // The vertical scroll bar's position moved by Delta (clamped), and the view with it: the
  // line scroll keys, the page keys and the wheel.
  void ScrollViewBy(int Delta);

  // ======== view/selection.cpp: the selection model
 public:
  // Starts an empty selection at (X, Y) (negative values raised to 0), or moves its free end
  // there: the anchor stays, begin and end follow in text order; repaints the lines that
  // changed and notifies, except inside a compound group.
  void SelectTo(int X, int Y);
  // Removes the selection with an undo record and repaints its lines; nothing without one.
  void ClearSelection();
  // The flag; SelectionChanged when it changes.
  void SetHasSelection(bool Value);
  // The writes below touch only the fields they name: no undo record, notification or
  // repaint.
  // Begin and end as given, in text order: a selection put back, or moved with its text.
  void SetSelectionRange(int BegX, int BegY, int EndX, int EndY);
  // The end as given; the lines repainted on removal become those of the selection.
  void SetSelectionEnd(int X, int Y);
  void SetSelectionAnchor(int X, int Y);
  void SetSelectionBlock(bool Block);
  // The whole value as given (a saved selection put back whole).
  void PutSelection(const TSelection& Value);

  // ======== view/mouse.cpp: mouse, wheel, word under the mouse, context popup
 public:
  // ---- mouse state: read-only views of the values that only this file writes
  const TMouseState& Mouse() const { return FMouse; }
  const bool& MouseButtonDown = FMouse.ButtonDown;
  const bool& MouseDragged = FMouse.Dragged;
  const bool& SkipNextMouseDown = FMouse.SkipNextDown;
  const int& LastMouseY = FMouse.LastY;
  const int &MouseCol = FMouse.Col, &MouseLine = FMouse.Line;
  // The word last found under the mouse (UpdateWordUnderCursor).
  const TWordUnderCursor& WordUnderCursor = FWordUnderCursor;

  // The cell under a pixel, counted from LeftCol and TopLine; the column rounds to the
  // nearest cell boundary (halves to the even one).
  POINT PixelToCell(int X, int Y) const;
  // The caret position under a pixel, inside the visible columns and the text (line -1 for
  // an empty text).
  TCaretPos PixelToCaret(int X, int Y) const;
  // Invisible characters passed when walking the visible columns From..To (paragraph
  // positions); 0 unless ReadOnly and StripInvisible.
  int CountHiddenChars(int From, int To, const TLineAttrs& Attrs) const;
  // The run of characters of WordStyle Style around paragraph position Pos (included);
  // Start gets its first position. No word for style 0.
  std::string GetStyledWord(int Pos, int Style, const TLineAttrs& Attrs, const std::string& ParagraphText,
                            int& Start) const;
  // Fills WordUnderCursor for the pixel (X, Y); nothing when no line is there.
  void UpdateWordUnderCursor(int X, int Y, TShiftState Shift);
  // Scrolls the view by the system's lines per wheel notch; the caret stays.
  void WheelScroll(int WheelDelta);
  // ScrollTimer's tick while dragging outside the window: one line, or a window when far.
  void DragScrollTick();

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
  void DoContextPopup(POINT MousePos, bool& Handled) override;

 private:
  // Ends a drag: scroll timer off, button state cleared, the mouse released if captured.
  void CancelMouseMode();
  // Another window took the mouse: the drag ends without its release.
  void MouseCaptureLost();
  // The mouse state put back whole (a failed edit's rollback).
  void PutMouseState(const TMouseState& Value);
  // A gesture's caret and selection steps, all or nothing, the caret hidden while they run.
  void Gesture(const std::function<void()>& Steps);
  // Attributes of visual line Line into Attrs; its paragraph, paragraph text and start.
  TParagraphOfLine AttributeLine(int Line, TLineAttrs& Attrs);
  // Paragraph position before the caret column Col of a visual line of LineLength characters
  // (hidden characters skipped), or -1 when there is none: left of the line's start, past the
  // position after its paragraph's end, or right of a wrapped line's end.
  int CharBeforeColumn(int Col, const TParagraphOfLine& Line, int LineLength, const TLineAttrs& Attrs,
                       int& Hidden) const;
  bool FGutterArrow = false;  // the cursor is the arrow because the mouse passed the gutter
  TMouseState FMouse;
  TWordUnderCursor FWordUnderCursor;

  // ======== edit/execute.cpp: the command frame, compound groups, undo entry points
 public:
  virtual void ExecuteCommand(TEditCommand Command);
  // Plays a macro: two characters per command, the low byte first; a last odd character is
  // ignored. All of it is one update and one undo step; a playback asked for during one
  // is ignored.
  void PlayMacro(const std::string& Macro);
  void BeginCompound();
  void EndCompound();
  void ClearUndo() override;
  // Runs Operation in an edit transaction of its own (below): all or nothing, its spans
  // collected and its readers' events raised at the end; a call inside another joins it. Not
  // AllOrNothing (the undo walk, the host's whole-text assignment, which are all or nothing
  // by themselves): it only collects and notifies.
  void Edit(const std::function<void()>& Operation, bool AllOrNothing = true);
  // Where the spans of every change of the text go besides the edit (the ranges that
  // assistive technology holds); not owned, null for none.
  void SetSpanWatcher(TTextWatcher* Watcher) { FSpans.Target = Watcher; }

  // The span a change inside its scope made, as the command made it: the store's own
  // report of a whole-line put is the least difference of the two lines, which in a run of
  // equal characters is not where the edit was. A change whose reports do not add up to
  // the declared lengths keeps its reports.
  class TMadeSpan {
   public:
    TMadeSpan(TCustomMemoEx& Memo, int Offset, int Removed, int Inserted);
    ~TMadeSpan();
    TMadeSpan(const TMadeSpan&) = delete;
    TMadeSpan& operator=(const TMadeSpan&) = delete;

   private:
    TCustomMemoEx& FMemo;
  };

  // The edit transaction: every change of the text runs inside one, a scope object that holds
  // what the edit holds while it runs and, when its scope ends, gives what the edit owes:
  // - the outermost one is all or nothing: when anything fails inside it (memory, the store,
  //   a host handler, its own notifications), what it did is reverted through the undo
  //   records it made and the editor's whole state value is put back; the failure passes on;
  // - its spans are collected as the changes make them, and the outermost one raises the
  //   readers' events once: a selection change when the caret or the selection moved, a
  //   text change when the text changed;
  // - each record goes with its change (Paired): when the change fails, its records go;
  // - what its traits say: the caret hidden, a compound group around its records, the store
  //   held quiet, the update lock (whose outermost end repaints the window and notifies
  //   once), a snapshot of the window for the repaint it states;
  // - a transaction told that the text changed (by a stated repaint or by Changed) fires
  //   TextChanged at its end, then closes its group, its hold and its lock, in that order.
  // A transaction inside another joins it: the outermost one rolls back and raises the events.
  class TEditTransaction {
   public:
    // What a transaction holds while it runs (flags).
    static constexpr unsigned HideCaret = 1;  // the system caret hidden
    static constexpr unsigned Group = 2;      // its records are one undo step, a compound group
    static constexpr unsigned Quiet = 4;      // the store held quiet: the edit repaints and notifies
    static constexpr unsigned Locked = 8;     // the update lock: its outermost end repaints all, once
    static constexpr unsigned Snapshot = 16;  // the window taken first: lines that only moved are moved
    static constexpr unsigned Partial = 32;   // not rolled back (the undo walk, the whole-text assignment)
    // The edits there are.
    static constexpr unsigned Frame = HideCaret;             // a command's frame, a host's edit
    static constexpr unsigned Keystroke = 0;                 // a typed character: kept cheap
    static constexpr unsigned Repaints = Snapshot;           // Enter, Backspace, Delete, Tab
    static constexpr unsigned Block = HideCaret | Locked;    // a block edit, under the lock
    static constexpr unsigned Replacing = Locked | Group;    // a replaced selection: one step
    static constexpr unsigned UndoStep = Group;              // records of one user step

    TEditTransaction(TCustomMemoEx& Memo, unsigned Traits);
    ~TEditTransaction() noexcept(false);
    TEditTransaction(const TEditTransaction&) = delete;
    TEditTransaction& operator=(const TEditTransaction&) = delete;

    // AddAndChange adds records, then makes the change they record; when it fails, the
    // records it added go again (no memory needed), so that no record stands for a change
    // that was not made.
    template <class F>
    void Paired(F&& AddAndChange) {
      const TRecordMark mark = FMemo.MarkRecords();
      try {
        AddAndChange();
      } catch (...) {
        FMemo.DropRecords(mark);
        throw;
      }
    }
    // The same for a change that makes the span (Offset, Removed, Inserted), which readers
    // are told of in place of the store's report (TMadeSpan).
    template <class F>
    void Paired(int Offset, int Removed, int Inserted, F&& AddAndChange) {
      Paired([&] {
        TMadeSpan made(FMemo, Offset, Removed, Inserted);
        AddAndChange();
      });
    }

    // ---- what changed, for the repaint (painted at once) and the notification at the end
    // One paragraph (index Paragraph, holding line L): its lines, and those below when its
    // piece count is no longer OldPieceCount; Rewritten, naming it, tells the only pieces
    // whose text changed.
    void Paragraph(int L, int Paragraph, int OldPieceCount, const TRewrittenPieces& Rewritten = {});
    // Paragraphs came or went at line L: new ranges and gutter, the lines from L's paragraph down.
    void LinesFrom(int L);
    // Anything (an undo step): the same pixels as a whole repaint, from the snapshot.
    void Everything();
    // The text changed where another edit repainted it: only the notification.
    void Changed() { FChanged = true; }
    // After the notification, the metrics brought up to date and the window invalidated.
    void Refresh() { FChanged = FRefresh = true; }

   private:
    TCustomMemoEx& FMemo;
    const unsigned FTraits;
    const int FUncaught;  // exceptions already passing when it began
    const bool FOutermost;
    bool FChanged = false, FRefresh = false;
    bool FGroupOpen = false, FLockHeld = false, FCaretHidden = false;
    std::optional<THoldCount::TScope> FHold;
    TRepaint FRepaint;
    struct TRollback;  // the outermost one's state and history as they were
    std::unique_ptr<TRollback> FRollback;
    // The end of a transaction that ran through: what it owes, in order.
    void Finish();
    // What is still held, given back without a word (a failure passes), then the rollback.
    void Abandon() noexcept;
  };

 protected:
  // The state of one ExecuteCommand: the target caret and how it is placed at the end.
  struct TCommandState {
    int X = 0;
    int Y = 0;
    bool UseCaretUndo = true;
  };
  // Performs one command inside the frame of ExecuteCommand (which skips, in a read-only
  // editor, what changes the text: edit/command_traits.h); commands that have placed the
  // caret themselves or ran other commands end by throwing EComplete.
  virtual void PerformCommand(TEditCommand Command, TCommandState& State);

  // ---- steps the command groups share
  // Ends the command early (EComplete): it placed the caret itself or ran other commands.
  [[noreturn]] static void Complete();
  // SelectTo(x, y); the frame then places the caret without an undo record. At the caret
  // with no selection, it anchors the selection there.
  void ExtendTo(TCommandState& State, int x, int y);
  // Runs a text operation; the command ends where the operation left the caret.
  void Run(TCommandState& State, const std::function<void()>& Operation);
  // ReplaceSelection(Text); the frame then places the caret without an undo record.
  void Replace(TCommandState& State, const std::string& Text);

 private:
  int FExecuteDepth = 0;  // ExecuteCommand calls in progress
  // The editor's state that an edit may change besides the text and the undo history: a
  // copy of each value as its owner keeps it, so a failed edit puts them back whole, each
  // through its writer. Not in it: the metrics (they follow from the text and the window,
  // and the rollback's RefreshView brings them up to date) and the key state (only key-down
  // handling, around the commands, changes it).
  struct TEditorState {
    TCaretPos Caret;
    TSelection Selection;
    TViewPosition View;
    TBarPositions Bars;
    TBookmarks Bookmarks;
    int CompoundDepth;
    TMacroState Macro;
    bool InsertMode;
    TMouseState Mouse;
  };
  TEditorState SavedState() const;
  // Puts State back (its macro strings are swapped in: that needs no memory).
  void RestoreState(TEditorState& State);
  // Where the undo history stands, and the records added since given back (no memory).
  struct TRecordMark {
    size_t Count;
    int Position;
  };
  TRecordMark MarkRecords() const;
  void DropRecords(const TRecordMark& Mark) noexcept;
  // The spans of the text's changes, in the order made: passed on to Target at once, and
  // counted for the text-changed event. Inside a TMadeSpan the store's reports wait and
  // give way to the declared span.
  struct TTextSpan {
    int Offset, Removed, Inserted;
  };
  class TSpanCollector final : public TTextWatcher {
   public:
    TTextWatcher* Target = nullptr;
    bool Changed = false;  // a span was made since the last text-changed event
    void TextReplaced(int Offset, int Removed, int Inserted) override;
    void Declare(const TTextSpan& Span);
    void EndDeclared();

   private:
    void Pass(const TTextSpan& Span);
    int FDeclared = 0;        // TMadeSpan scopes open
    bool FDeclaring = false;  // the outermost one's reports wait
    TTextSpan FSpan{};
    std::vector<TTextSpan> FReported;
  };
  TSpanCollector FSpans;
  int FEditDepth = 0;  // Edit calls in progress
  // Access events held while an edit runs: raised once at its end.
  bool FSelectionEventWaits = false;
  bool FTextEventWaits = false;
  void RaiseWaitingEvents();
  // ExecuteCommand's frame, run by it all or nothing (undo and redo as they are).
  void PerformExecuteCommand(TEditCommand Command);
  bool FRunningNestedPost = false;  // running a command that a command posted
  bool FPlayingMacro = false;
  int FGroupFloor = 0;  // the compound depth that mcEndCompound does not go below
  // Runs the commands that the command just played posted for later (and only those).
  void RunPostedCommands();
  // LParam of EM_EXECUTECOMMAND posted by a running command (outside callers pass 0).
  static constexpr LPARAM NestedPostMark = 0x4E535444;

  // ======== edit/movement.cpp: caret movement and selection commands, words
 protected:
  bool PerformMovementCommand(TEditCommand Command, TCommandState& State);
  // ---- the steps of the movement and selection commands
  void MoveSideways(TEditCommand Command, TCommandState& State);
  void MoveUpDown(TEditCommand Command, TCommandState& State);
  void MoveWordLeft(TEditCommand Command, TCommandState& State);
  void MoveWordRight(TEditCommand Command, TCommandState& State);
  void SelectWordAtCaret(TCommandState& State);
  // Word selection, for mcSelectWord and the double click: the word at caret column X of
  // visual line Y (Hidden: invisible characters before X, which take no column) selected
  // from its start to its end. Gives the caret column after it; -1, nothing done, for none.
  int SelectWordAt(int X, int Y, int Hidden = 0);
  // The view one page up (Direction -1) or down (+1), and the target line with it.
  void ScrollPage(int Direction, TCommandState& State);
  void SelectPage(int Direction, TCommandState& State);
  void MoveToEnd(TEditCommand Command, TCommandState& State);
  void ScrollKeepingCaret(TEditCommand Command, TCommandState& State);
  // The length of visual line Y, 0 for a line that does not exist.
  int LineLength(int Y) const;
  // The text of visual line Y, empty for a line that does not exist.
  std::string LineTextOrEmpty(int Y) const;
  // The caret's line-end rule: without CursorBeyondEOL, column X is cut to the end of
  // visual line Y; on a line that does not exist it stays, or goes to 0 with LineStart.
  enum class TNoLine : uint8_t { KeepColumn, LineStart };
  int KeepInsideLine(int X, int Y, TNoLine NoLine = TNoLine::KeepColumn) const;

  // ======== edit/text_ops.cpp: text offsets and block operations
 public:
  // Text offsets: every paragraph followed by CR LF. An offset at the end of a visual line
  // is that line's end; one between a CR and its LF is X = -1 on the next visual line; one
  // beyond the text is the end of the last line; (-1, -1) with no visual lines at all.
  TCaretPos OffsetToCaret(int Offset) const;
  // The offset of (X, Y), X taken as it is; the text length below the last line, -1 above.
  int CaretToOffset(int X, int Y) const;
  // X limited to the length of visual line Y (unchanged when Y is no line).
  int ClampToLineEnd(int X, int Y) const;

  // ---- the selection as text and as offsets
  // The selected characters (CR LF between lines); empty, with a beep, when an end of the
  // selection lies on no line.
  std::string SelectedText();
  // Offset distance between the selection's ends (columns unclamped); 0 without one.
  int SelectionLength() const;
  // 1-based offset of the selection start, or of the caret without a selection.
  int SelectionStart() const;
  // An empty selection and the caret at the 1-based offset S, its line brought into view.
  void SetSelectionStart(int S);
  // The selection from the current start over N characters, the caret at its end.
  void SetSelectionLength(int N);
  // Centres the caret's line when line Y lies outside the window.
  void CenterLineIfHidden(int Y);

  // ---- block edits: each ends with one change notification
  // Inserts T at the caret (the caret position made to exist first); the caret ends after it.
  void InsertTextAtCaret(std::string T);
  // Deletes the selected text; the caret goes to its start, the selection fields stay.
  void DeleteSelection();
  // Line breaks made CR LF, OnTextInsert, the selection deleted, T inserted at the caret.
  void InsertTextBlock(std::string T);
  // Line breaks made CR LF: a CR LF stays, every other CR and every LF becomes CR LF; the
  // trail byte of a double-byte character (of CodePage) is never taken for a break.
  static std::string NormalizeLineBreaks(std::string Text, UINT CodePage = CP_ACP);
  // The selection replaced by T as one undo step; T is left selected.
  void ReplaceSelection(const std::string& T);
  // The whole text with Count characters at Offset replaced by Text, stored quietly, made
  // on the touched paragraphs only: the store then holds exactly the edited text (its
  // paragraphs end at the CR LF pairs; a lone CR or LF and NUL bytes stay inside a
  // paragraph). The caret stays; no notification.
  void ReplaceTextQuiet(int Offset, int Count, std::string_view Text);

 protected:
  // The first paragraph whose text ends at or after Offset; Count when none does.
  int ParagraphAtOffset(int Offset) const;
  // The characters of the whole text from offset From up to To.
  std::string TextRange(int From, int To) const;

 private:
  // InsertTextBlock for a text whose line breaks are CR LF already (read where it lies), and
  // for a text put right on its way into the store.
  void InsertNormalizedBlock(std::string_view T);
  void InsertIncomingBlock(TIncomingText& T);
  // InsertTextAtCaret for a text read where it lies, and for one put right on its way in.
  void InsertViewAtCaret(std::string_view T);
  void InsertIncomingAtCaret(TIncomingText& T);
  // The frame of an insertion at the caret of a text of Length bytes (LineBreak: it holds a
  // CR): the caret position made to exist, the record, Store(offset at the caret) putting
  // the text in quietly, the caret after it.
  void InsertAtCaret(int Length, bool LineBreak, const std::function<void(int)>& Store);

  // ======== edit/clipboard.cpp: clipboard exchange
 public:
  // The selected text onto the clipboard (nothing happens without one). False, with a
  // beep, when the clipboard could not be had (another program holds it, no memory).
  bool ClipboardCopy();
  // ClipboardCopy, then DeleteSelection once the copy succeeded.
  void ClipboardCut();
  // The clipboard's text through InsertTextBlock (not when ReadOnly); a text offered but
  // not to be had (the clipboard held by another program) beeps and changes nothing.
  void ClipboardPaste();
  // A selection of a megabyte or more is put on the clipboard to be made into its block
  // when first asked for: the copy then costs what taking the text costs, and every reader
  // gets the same block. The window answers the clipboard's requests with these.
  void RenderClipboardText(UINT Format);  // WM_RENDERFORMAT
  void RenderAllClipboardText();          // WM_RENDERALLFORMATS, before the window goes
  void ReleaseClipboardText();            // WM_DESTROYCLIPBOARD: another owner took it
 protected:
  // mcCopy, mcCut, mcPaste
  bool PerformClipboardCommand(TEditCommand Command, TCommandState& State);

 private:
  std::string FClipboardText;   // the copied text until the clipboard asks for it
  UINT FClipboardFormat = 0;    // CF_TEXT or CF_OEMTEXT, the format it goes under (0: given)
  bool FClipboardWide = false;  // it goes as CF_UNICODETEXT too, not given yet

  // ======== edit/key_down.cpp: key-down handling with the key map (edit/key_map.h)
 public:
  // The key bindings, made with the default keys in the constructor; an application may
  // clear and refill them.
  std::unique_ptr<TKeyboard> Keyboard;
  // Read-only views of what key-down handling keeps between keys (TKeyState, written by
  // its own operations): the last key-down was taken by the key map (or a chord), so the
  // character message it leads to is dropped (edit/typing.cpp says when it came); the first
  // key of a chord was pressed and the next key-down completes or drops it; the last
  // key-down that went through the single-key lookup, and its shift state.
  const TKeyState& KeyState() const { return FKeyState; }
  const bool& KeyHandled = FKeyState.KeyHandled;
  const bool& ChordPending = FKeyState.ChordPending;
  const uint16_t& ChordKey = FKeyState.ChordKey;
  const TKeyShift& ChordShift = FKeyState.ChordShift;

 protected:
  // Completion first, then Tab and the focus, then a chord's second key or the key map;
  // a bound key's command runs here and its character message is dropped.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // The completion object's first look at a key-down: true when its shown list took the
  // key; while no list is shown it stops the list's show delay.
  bool CompletionKeyDown(uint16_t Key);
  // Tells the completion object of a character the key map's command typed or deleted.
  void CompletionKeyPressed(char Ch);

 private:
  TKeyState FKeyState;

  // ======== edit/typing.cpp: typed characters, case conversion, auto-change
 public:
  // Types one character at the caret (the character commands 0..255 when not read-only):
  // the caret position made to exist first, control characters then dropped; a selection
  // is replaced; inserts or overwrites by InsertMode, applying auto-change.
  void InsertChar(char Ch);
  // Conversion 0 upper case, 1 lower case (by the letters of the document's code page:
  // on the system's, the ANSI rules), others ToggleCase; the OnCaseConversion handler
  // decides instead when it is set.
  std::string ConvertCase(const std::string& Text, uint8_t Conversion);
  // Every letter of the document's code page swaps case; the length never changes.
  std::string ToggleCase(const std::string& Text) const;

 protected:
  // The character commands 0..255
  void PerformCharCommand(TEditCommand Command, TCommandState& State);
  // The character handler: drops the character of a key the key map took, and in a
  // read-only editor; otherwise fires OnKeyPress and executes the character command.
  void KeyPress(char& Key) override;
  // Typed characters reach the window in UTF-16 and go on as bytes of the document's code
  // page; one it cannot hold is not typed: a beep (none for a key the key map took, nor
  // in a read-only editor), and nothing changes.
  const TCodePage& CharacterCodePage() const override { return FCodePage; }
  void CharacterRefused() override;
  // An accepted auto-change: Replacement goes in for the WordLength characters of the
  // paragraph from column Start (the typed character included in Replacement).
  struct TAutoChange {
    bool Accepted = false;
    int Start = 0;
    int WordLength = 0;
    std::string Replacement;
  };
  TAutoChange FindAutoChange(const TParagraphText& Text, int PX, char Ch);
  // InsertChar once the selection is gone: the character, or its auto-change, at the caret.
  void TypeAtCaret(char Ch);
  // The replacement of Word in the auto-change pairs (case by ConvertCase 1), or none.
  const std::string* LookupAutoChange(const std::string& Word);

  // ======== edit/editing.cpp: Enter, Backspace, Delete, block and case commands
 protected:
  bool PerformEditingCommand(TEditCommand Command, TCommandState& State);
  void BreakLine(TCommandState& State);
  void Backspace(TCommandState& State);
  void DeleteAtCaret(TCommandState& State);
  void DeleteLine(TCommandState& State);
  // mcDeleteWord (Forward) and mcDeleteWordLeft.
  void DeleteWord(bool Forward, TCommandState& State);
  // Paragraph First and the next one joined (OnConcatLine may change the next one's text),
  // as one undo step; returns the length of First's text, where the two now meet.
  int JoinParagraphs(int First, TCommandState& State);
  // The commands between begin-compound, begin-update and their ends: one undo step, one
  // repaint; the group is closed also when a command fails.
  void RunGrouped(std::initializer_list<TEditCommand> Commands);
  // Text inserted at the caret (already made to exist, Pos its paragraph position): into
  // the caret's line, or at Pos when the filling wrapped the line shorter than CaretX.
  void InsertAtCaretColumn(const TParagraphPos& Pos, const std::string& Text);

  // ======== edit/tabs.cpp: tabs and indentation
 public:
  // The smallest multiple of the tab width greater than Col (Col itself for width 0). The
  // width is the first number of TabStops; 8 when that is no number or negative.
  int NextTabStop(int Col) const;
  // The column a tab (Mode 0) or an auto-indent (Mode 1) from (X, Y) goes to. Forward:
  // Mode 0 with SmartTab, the next column where a word of the lines above starts after
  // blanks or just after such a line's end; Mode 1 with AutoIndent, the first column at or
  // after X that the paragraph before line Y's has no blank in; else the next tab stop.
  // Backward (back tab): the nearest such smart-tab column left of X, else the tab stop
  // before X.
  int SmartTabColumn(int X, int Y, bool Forward, int Mode);
  // Where a backspace at (X > 0, Y) deletes back to: X - 1, or, inside leading blanks with
  // no blank under the caret, the indentation of the nearest line above indented less.
  int UnindentColumn(int X, int Y);

 protected:
  bool PerformTabCommand(TEditCommand Command, TCommandState& State);
  // Tab and back tab: with a selection the block command is posted; otherwise blanks up to
  // the next column (Tab in insert mode), or the caret moves there.
  void TabCommand(bool Forward, TCommandState& State);
  // Indents or unindents a selection of whole lines by one tab width, as one undo step.
  void IndentBlock(bool Indent, TCommandState& State);
  int TabWidth() const;

  // ======== edit/undo_commands.cpp: mcUndo, mcRedo, the compound and update commands
 protected:
  bool PerformUndoCommand(TEditCommand Command, TCommandState& State);

  // ======== edit/bookmark_commands.cpp: setting and going to bookmarks
 protected:
  bool PerformBookmarkCommand(TEditCommand Command, TCommandState& State);

  // ======== edit/macro_commands.cpp: mcRecordMacro, mcPlayMacro, the recording
 protected:
  bool PerformMacroCommand(TEditCommand Command, TCommandState& State);

 private:
  // The frame's recording of an outermost command: room for its two bytes made before it
  // runs (Reserve), the bytes appended once it ran through (Record).
  void ReserveMacroRoom();
  void RecordMacroCommand(TEditCommand Command);
  // The macro state put back whole; Value is left with the state replaced (a swap).
  void PutMacroState(TMacroState& Value);

  // ======== edit/host_commands.cpp: mcSaveBlock, mcInsertBlock, mcInsertMacro+, mcBlockOperation+
 protected:
  bool PerformHostCommand(TEditCommand Command, TCommandState& State);

  // mcInsertMacro + MacroID: OnInsertMacro's text inserted as a block.
  void InsertMacroCommand(int MacroID);

  // ======== completion/completion.cpp: the completion object
 public:
  // The identifier and template completion with its drop-down list and the auto-change
  // pairs (completion/completion.h).
  TCompletion& Completion() { return *FCompletion; }
  // Asked before identifier or template completion; a handler sets Cancel to stop it.
  void DoCompletionIdentifier(bool& Cancel);
  void DoCompletionTemplate(bool& Cancel);
  // The text a completion inserts for the word ID: OnPreprocessCompletion's, or Text.
  std::string PreprocessCompletion(const std::string& ID, const std::string& Text);
  // The lower-case conversion that completion matches with (OnCaseConversion's when set).
  std::string CompletionCase(const std::string& Text);
  TCompletionEvent OnCompletionIdentifer;
  TCompletionEvent OnCompletionTemplate;
  TDrawItemEvent OnCompletionDrawItem;
  TMeasureItemEvent OnCompletionMeasureItem;
  TPreprocessCompletionEvent OnPreprocessCompletion;

 protected:
  // mcCompleteIdentifier, mcCompleteTemplate
  bool PerformCompletionCommand(TEditCommand Command, TCommandState& State);

 private:
  std::unique_ptr<TCompletion> FCompletion;

  // ======== access/editor_access.cpp: what assistive technology reads (UI Automation)
 public:
  // The name assistive technology reads for the editor; empty: the component's Name.
  std::string AccessibleName;
  // The editor's provider, made on the first request; kept until the window goes.
  TEditorProvider& AccessProvider();
  // WM_GETOBJECT: true, with the answer in the message, when the provider was asked for.
  bool AnswerAccessRequest(TMessage& Message);
  // The window goes: the provider is disconnected from its clients and let go.
  void ReleaseAccessProvider();
  // Tells listening clients what changed (nothing while no client asked for the provider);
  // StateChanged: the editor's size or read-only state may have.
  enum class TAccessEvent { TextChanged, SelectionChanged, FocusChanged, StateChanged };
  void NotifyAccess(TAccessEvent Event);

 private:
  // The provider's owning reference (disconnects, then releases)
  struct TProviderRelease {
    void operator()(TEditorProvider* Provider) const;
  };
  std::unique_ptr<TEditorProvider, TProviderRelease> FAccessProvider;
};

// The editor control as the host uses it.
class TMemoEx : public TCustomMemoEx {
 public:
  using TCustomMemoEx::TCustomMemoEx;
};
