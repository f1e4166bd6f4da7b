#pragma once
// What the undo model tests share: the state an undo step must bring back, the records
// around a mismatch, the editor fixture with its random configurations, and the check
// that a deliberately broken record is caught.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/undo_kinds.h"

inline int EnvOr(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// What an undo step must bring back.
struct TState {
  std::string Text;
  int CaretX = 0, CaretY = 0;
  // The selected range as it shows (ends clamped to their lines); none when nothing is.
  bool Selected = false;
  int BegX = 0, BegY = 0, EndX = 0, EndY = 0;

  // The editor's state; with TextlessIsNone, a selection that holds no text counts as none.
  static TState Of(TMemoEx& memo, bool TextlessIsNone = false) {
    TState s;
    s.Text = memo.Lines().Text();
    s.CaretX = memo.CaretX;
    s.CaretY = memo.CaretY;
    if (memo.HasSelection && memo.IsLineValid(memo.SelBegY) && memo.IsLineValid(memo.SelEndY)) {
      s.BegX = memo.ClampToLineEnd(memo.SelBegX, memo.SelBegY), s.BegY = memo.SelBegY;
      s.EndX = memo.ClampToLineEnd(memo.SelEndX, memo.SelEndY), s.EndY = memo.SelEndY;
      s.Selected = (s.BegX != s.EndX || s.BegY != s.EndY) && !(TextlessIsNone && memo.SelectedText().empty());
    }
    return s;
  }
  // Equal text and caret, and the same selection when there is one.
  bool Matches(const TState& b) const {
    return Text == b.Text && CaretX == b.CaretX && CaretY == b.CaretY && Selected == b.Selected &&
           (!Selected || (BegX == b.BegX && BegY == b.BegY && EndX == b.EndX && EndY == b.EndY));
  }

  std::string Describe() const {
    std::string s = "caret (" + std::to_string(CaretX) + "," + std::to_string(CaretY) + ")";
    if (Selected)
      s += " selection (" + std::to_string(BegX) + "," + std::to_string(BegY) + ")-(" + std::to_string(EndX) +
           "," + std::to_string(EndY) + ")";
    return s + " text [" + Text + "]";
  }
};

// Everything an operation that failed must have left as it was: the text and caret and
// selection, the paragraphs' cuts (each visual line), the bookmarks, the undo history (its
// records' kinds and positions, and the buffer's position), and the rest of the editor's
// state value: the view, the insert mode, the compound depth, the macro and the mouse. (The
// bars and their ranges follow the metrics, which a rollback brings up to date.)
struct TFullState {
  TState Visible;
  std::vector<std::string> VisualLines;
  std::vector<std::string> Bookmarks;
  std::vector<std::string> Records;
  int Position = -1;
  bool HasSelection = false;
  int SelBegX = 0, SelBegY = 0, SelEndX = 0, SelEndY = 0;
  TViewPosition View;
  bool InsertMode = false;
  int CompoundDepth = 0;
  bool Recording = false;
  std::string MacroBuffer, LastMacro;
  TMouseState Mouse;

  static TFullState Of(TMemoEx& memo) {
    TFullState s;
    s.Visible = TState::Of(memo);
    for (int i = 0; i < memo.Lines().VisualLineCount(); ++i)
      s.VisualLines.push_back(memo.Lines().GetLineText(i));
    for (const TBookmark& mark : memo.Bookmarks)
      s.Bookmarks.push_back(std::to_string(mark.Valid) + " " + std::to_string(mark.X) + "," +
                            std::to_string(mark.Y));
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (int i = 0; i < buffer.Count(); ++i) {
      TUndo* record = buffer.Items(i);
      std::string r = KindName(record->Kind);
      if (auto* caret = dynamic_cast<TCaretUndo*>(record))
        r += " " + std::to_string(caret->CaretX) + "," + std::to_string(caret->CaretY);
      if (auto* insert = dynamic_cast<TInsertUndo*>(record))
        r += " @" + std::to_string(insert->TextOffset) + "+" + std::to_string(insert->TextLength) +
             insert->Text;
      s.Records.push_back(r);
    }
    s.Position = buffer.Position;
    s.HasSelection = memo.HasSelection;
    s.SelBegX = memo.SelBegX, s.SelBegY = memo.SelBegY, s.SelEndX = memo.SelEndX, s.SelEndY = memo.SelEndY;
    s.View = memo.View();
    s.InsertMode = memo.InsertMode();
    s.CompoundDepth = memo.CompoundDepth;
    s.Recording = memo.MacroRecording, s.MacroBuffer = memo.MacroBuffer, s.LastMacro = memo.LastMacro;
    s.Mouse = memo.Mouse();
    return s;
  }
  // What differs from B, empty when nothing does.
  std::string Difference(const TFullState& b) const {
    if (!Visible.Matches(b.Visible))
      return "text, caret or selection: " + Visible.Describe() + " / " + b.Visible.Describe();
    if (VisualLines != b.VisualLines) return "the paragraphs' cuts";
    if (Bookmarks != b.Bookmarks) return "the bookmarks";
    if (Records != b.Records || Position != b.Position)
      return "the undo history: " + std::to_string(Records.size()) + " records at " +
             std::to_string(Position) + " / " + std::to_string(b.Records.size()) + " at " +
             std::to_string(b.Position);
    if (HasSelection != b.HasSelection || SelBegX != b.SelBegX || SelBegY != b.SelBegY ||
        SelEndX != b.SelEndX || SelEndY != b.SelEndY)
      return "the selection fields";
    const auto view = [](const TViewPosition& v) {
      return std::to_string(v.TopLine) + ".." + std::to_string(v.LastVisibleLine) + " columns " +
             std::to_string(v.LeftCol) + ".." + std::to_string(v.LastVisibleCol);
    };
    if (view(View) != view(b.View)) return "the view: lines " + view(View) + " / " + view(b.View);
    if (InsertMode != b.InsertMode) return "the insert mode";
    if (CompoundDepth != b.CompoundDepth) return "the compound depth";
    if (Recording != b.Recording || MacroBuffer != b.MacroBuffer || LastMacro != b.LastMacro)
      return "the macro";
    if (!(Mouse == b.Mouse)) return "the mouse state";
    return std::string();
  }
};

// The records of Buffer from index First to Last, for a failure's message.
inline std::string DescribeRecords(TUndoBuffer& buffer, int first, int last) {
  std::string s;
  for (int i = std::max(first, 0); i <= last && i < buffer.Count(); ++i) {
    TUndo* record = buffer.Items(i);
    s += "\n    " + std::to_string(i) + " " + KindName(record->Kind);
    if (auto* caret = dynamic_cast<TCaretUndo*>(record))
      s += " at (" + std::to_string(caret->CaretX) + "," + std::to_string(caret->CaretY) + ")";
    if (auto* insert = dynamic_cast<TInsertUndo*>(record))
      s += " offset " + std::to_string(insert->TextOffset) + " length " + std::to_string(insert->TextLength) +
           " [" + insert->Text + "]";
    if (auto* replace = dynamic_cast<TReplaceUndo*>(record)) {
      s += ' ';
      s += std::to_string(replace->StartPos);
      s += "..";
      s += std::to_string(replace->EndPos);
      s += " [" + replace->OldText + "] -> [" + replace->NewText + "]";
    }
  }
  return s;
}

// Undoing a call that first made the caret position exist, with blanks or lines of their own
// records (the first ones of its group, perhaps), leaves the caret where the filling began:
// State, the state before the call at buffer position Position, takes that caret.
inline void CaretWhereFillingBegan(const TUndoBuffer& buffer, int position, TState& state) {
  int first = position + 1;
  while (first < buffer.Position && buffer.Items(first)->Kind == TUndoKind::TBeginCompoundUndo) ++first;
  if (first > buffer.Position || buffer.Items(first)->Kind != TUndoKind::TReLineUndo) return;
  const auto& filler = static_cast<const TInsertUndo&>(*buffer.Items(first));
  state.CaretX = filler.CaretX;
  state.CaretY = filler.CaretY;
}

class UndoModelTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->CursorBeyondEOF = true;
    // Words that typing replaces: a longer and a shorter one, one completed by the typed
    // character, one typed character of its own, and an empty replacement.
    for (const char* entry : {"teh=the", "ab=a b", "(c)=\xA9", "-=--", "ex="})
      memo->Completion().AutoChange().Add(entry);
    // Painting is not what is checked here, and it would take most of the time.
    form->Hide();
  }
  // A random configuration and starting text for round r.
  void Configure(std::mt19937& rng, int round) {
    static const int margins[] = {1, 3, 7, 12, 30, 80};
    memo->SetWordWrap(round % 3 != 2);
    memo->SetRightMargin(margins[rng() % std::size(margins)]);
    std::string text;
    const int lines = static_cast<int>(rng() % 8) + 1;
    for (int i = 0; i < lines; ++i) {
      const int length = static_cast<int>(rng() % 40);
      for (int k = 0; k < length; ++k) text += "abc de \t\xe0"[rng() % 9];
      text += "\r\n";
    }
    memo->SetText(text);
    if (rng() % 4 == 0) memo->Lines().Put(0, std::string("nul\0here", 8));
    PutClipboard(rng() % 2 ? "clip\r\nboard text" : "x");
  }
  static void PutClipboard(const std::string& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory) {
      std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
  }
};

// Rounds with a broken record until it was used Enough times (in at most Rounds rounds):
// every round that used it must end in a mismatch. Round(r) runs round r and gives its
// mismatch and whether the broken record was used.
template <class F>
void ExpectEveryBreakCaught(int sabotage, int rounds, int enough, F&& round) {
  int applied = 0, caught = 0;
  for (int r = 0; r < rounds && applied < enough; ++r) {
    const auto [mismatch, used] = round(r);
    if (!used) continue;
    ++applied;
    caught += !mismatch.empty();
  }
  ASSERT_GT(applied, 0) << "sabotage " << sabotage << " never applied";
  EXPECT_EQ(caught, applied) << "sabotage " << sabotage;
}
