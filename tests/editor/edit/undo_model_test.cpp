// A randomized test of undo: long random sequences of edits, selections and caret moves on
// a real editor (word wrap on and off, changing margins between rounds), then undo step by
// step back to the start. Before every call that may add undo records the editor's state is
// captured under the undo buffer's position; after every undo step the text, the caret and
// the selection must equal the state captured at the position the step went back to, and
// at the end the text is byte-identical to the original (NUL bytes included).
// UNDO_MODEL_ROUNDS and UNDO_MODEL_STEPS make a run longer.
//
// Adding an operation: a line in Operations() whose body calls Edit(...) around each editor
// call that records undo.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "platform/scope_guard.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_input.h"

namespace {

int EnvOr(const char* name, int fallback) {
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

// The records of Buffer from index First to Last, for a failure's message.
std::string DescribeRecords(TUndoBuffer& buffer, int first, int last) {
  std::string s;
  for (int i = std::max(first, 0); i <= last && i < buffer.Count(); ++i) {
    TUndo* record = buffer.Items(i);
    s += "\n    " + std::to_string(i) + " " + typeid(*record).name();
    if (auto* caret = dynamic_cast<TCaretUndo*>(record))
      s += " at (" + std::to_string(caret->CaretX) + "," + std::to_string(caret->CaretY) + ")";
    if (auto* insert = dynamic_cast<TInsertUndo*>(record))
      s += " offset " + std::to_string(insert->TextOffset) + " [" + insert->Text + "]";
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
void CaretWhereFillingBegan(const TUndoBuffer& buffer, int position, TState& state) {
  int first = position + 1;
  while (first < buffer.Position && typeid(*buffer.Items(first)) == typeid(TBeginCompoundUndo)) ++first;
  if (first > buffer.Position || typeid(*buffer.Items(first)) != typeid(TReLineUndo)) return;
  const auto& filler = static_cast<const TReLineUndo&>(*buffer.Items(first));
  state.CaretX = filler.CaretX;
  state.CaretY = filler.CaretY;
}

// A deliberately broken record, to show that the checker catches it.
enum class TSabotage { None, ShiftInsertOffset, LoseDeletedText, MoveSelectionOffset, ShortenCompletion };

class UndoModel {
 public:
  UndoModel(TMemoEx& memo, unsigned seed) : memo(memo), rng(seed) {}

  TSabotage Sabotage = TSabotage::None;
  bool Sabotaged = false;

  // One round: Steps random operations, then undo back to the start. Gives the first
  // mismatch found (empty when all steps matched) and the operations that led to it.
  std::string Round(int steps) {
    captures.clear();
    log.clear();
    const std::string original = memo.Lines().Text();
    for (int i = 0; i < steps; ++i) {
      const auto& operations = Operations();
      int pick = Random(0, totalWeight - 1);
      size_t k = 0;
      while (pick >= operations[k].Weight) pick -= operations[k++].Weight;
      log += std::string(operations[k].Name) + "; ";
      operations[k].Run(*this);
    }
    TUndoBuffer& buffer = memo.UndoBuffer();
    while (buffer.Position >= 0) {
      const int before = buffer.Position;
      memo.BeginUpdate();
      buffer.Undo();
      memo.EndUpdate();
      if (buffer.Position >= before) return "undo made no progress at " + std::to_string(before);
      auto it = captures.find(buffer.Position);
      if (it == captures.end()) return "a step ended inside an edit, at " + std::to_string(buffer.Position);
      const TState now = Capture();
      if (!Equal(now, it->second))
        return "after the undo back to " + std::to_string(buffer.Position) + ":\n  expected " +
               it->second.Describe() + "\n  got      " + now.Describe() + "\n  operations: " + log +
               "\n  records: " + Records(buffer.Position + 1, before);
    }
    if (memo.Lines().Text() != original) return "not the original text after the last undo";
    memo.ClearUndo();
    return std::string();
  }

 private:
  struct TOperation {
    const char* Name;
    int Weight;
    std::function<void(UndoModel&)> Run;
  };

  // The operations and their weights.
  static const std::vector<TOperation>& Operations() {
    static const std::vector<TOperation> operations = {
        {"move caret", 12, [](UndoModel& m) { m.Edit([&] { m.memo.MoveCaret(m.AnyX(), m.AnyY()); }); }},
        {"place caret", 4, [](UndoModel& m) { m.memo.PlaceCaret(m.AnyX(), m.AnyY()); }},
        {"select", 10,
         [](UndoModel& m) {
           // As the selecting commands do: anchor at the caret, extend, move the caret.
           const int x = m.AnyX(), y = m.LineY();
           m.Edit([&] {
             m.memo.SelectTo(m.memo.CaretX, m.memo.CaretY);
             m.memo.SelectTo(x, y);
           });
           m.memo.PlaceCaret(x, y);
         }},
        {"clear selection", 3, [](UndoModel& m) { m.Edit([&] { m.memo.ClearSelection(); }); }},
        {"insert at caret", 14,
         [](UndoModel& m) {
           const std::string text = m.AnyText();
           m.Edit([&] { m.memo.InsertTextAtCaret(text); });
         }},
        {"delete selection", 8, [](UndoModel& m) { m.DeleteSelection(); }},
        {"insert block", 8,
         [](UndoModel& m) {
           const std::string text = m.AnyText();
           m.DeleteSelection();  // the first half of InsertTextBlock
           m.Edit([&] { m.memo.InsertTextBlock(text); });
         }},
        {"replace selection", 6,
         [](UndoModel& m) {
           if (m.memo.SelectedText().empty()) return;  // its callers check for a selection
           const std::string text = m.AnyText();
           m.Edit([&] { m.memo.ReplaceSelection(text); });
         }},
        {"cut", 4,
         [](UndoModel& m) {
           m.DropEmptySelection();
           m.Edit([&] { m.memo.ClipboardCut(); });
         }},
        {"paste", 5,
         [](UndoModel& m) {
           m.DeleteSelection();
           m.Edit([&] { m.memo.ClipboardPaste(); });
         }},
        {"copy", 2, [](UndoModel& m) { m.memo.ClipboardCopy(); }},
        {"complete", 8, [](UndoModel& m) { m.Complete(); }},
        {"type", 14,
         [](UndoModel& m) {
           // Character commands as the character handler sends them, in the current mode;
           // the auto-change words of the fixture match some of them.
           m.DropEmptySelection();
           const std::string typed = m.AnyTyping();
           for (char c : typed) m.Edit([&] { m.memo.ExecuteCommand(static_cast<unsigned char>(c)); });
         }},
        {"switch insert mode", 3, [](UndoModel& m) { m.memo.SetInsertMode(!m.memo.InsertMode()); }},
    };
    return operations;
  }
  static int TotalWeight() {
    int total = 0;
    for (const TOperation& op : Operations()) total += op.Weight;
    return total;
  }

  TMemoEx& memo;
  std::mt19937 rng;
  const int totalWeight = TotalWeight();
  std::map<int, TState> captures;  // the state last seen at each buffer position
  std::string textBefore;          // the text before the last call that Edit ran
  std::string log;

  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  int LineCount() const { return memo.Lines().VisualLineCount(); }
  int LineY() { return Random(0, std::max(LineCount() - 1, 0)); }
  int AnyY() { return Random(0, LineCount() + 2); }  // also below the text
  int AnyX() { return Random(0, 30); }               // also beyond the line end
  std::string AnyText() {
    static const std::string plain = "ab cd\t\xe9\xff.";
    std::string text;
    const int length = Random(0, 10) == 0 ? Random(0, 300) : Random(0, 12);
    for (int i = 0; i < length; ++i) {
      const int r = Random(0, 99);
      if (r < 8)
        text += "\r\n";
      else if (r < 10)
        text += '\0';
      else if (r < 11)
        text += '\n';  // a lone LF
      else
        text += plain[static_cast<size_t>(Random(0, static_cast<int>(plain.size()) - 1))];
    }
    return text;
  }

  // A few typed characters: letters of the auto-change words in both cases, delimiters
  // that end a word, a letter from 128 up and control characters (which only pad).
  std::string AnyTyping() {
    static const std::string keys = "tehTEHab(c) .,-x\xe0\t\x01";
    std::string typed;
    const int length = Random(1, 6);
    for (int i = 0; i < length; ++i)
      typed += keys[static_cast<size_t>(Random(0, static_cast<int>(keys.size()) - 1))];
    return typed;
  }

  // An identifier, or a template body with line-break and caret markers.
  std::string CompletionText(bool isTemplate) {
    static const char* const identifierPieces[] = {"a", "b_", "x1", "de"};
    static const char* const templatePieces[] = {"a", "b ", "/n", "|", "  ", "end"};
    std::string text;
    const int pieces = Random(0, 6);
    for (int i = 0; i < pieces; ++i)
      text += isTemplate ? templatePieces[Random(0, 5)] : identifierPieces[Random(0, 3)];
    return text;
  }
  // The word at the caret replaced by an identifier or a template, as the completion list
  // does on Enter. The completion ends with the selection dropped, which its record does
  // not bring back: a selection is cleared the recorded way first.
  void Complete() {
    const bool isTemplate = Random(0, 1) == 1;
    const std::string text = CompletionText(isTemplate);
    if (memo.HasSelection) Edit([&] { memo.ClearSelection(); });
    memo.Completion().SetMode(isTemplate ? cmTemplates : cmIdentifiers);
    Edit([&] { memo.Completion().CompleteWith(text); });
  }

  std::string Records(int first, int last) { return DescribeRecords(memo.UndoBuffer(), first, last); }

  TState Capture() { return TState::Of(memo); }
  static bool Equal(const TState& a, const TState& b) { return a.Matches(b); }

  // Runs a call that may add undo records, with the state before it captured.
  template <class F>
  void Edit(F&& call) {
    TState& state = captures[memo.UndoBuffer().Position] = Capture();
    const int position = memo.UndoBuffer().Position;
    textBefore = state.Text;
    call();
    if (memo.UndoBuffer().Position <= position) return;
    CaretWhereFillingBegan(memo.UndoBuffer(), position, state);
    Break(position);
  }

  // Deleting a selection that shows nothing only drops the selection flag, and no record
  // knows of that: such a selection is cleared the recorded way first.
  void DropEmptySelection() {
    if (memo.HasSelection && memo.SelectedText().empty()) Edit([&] { memo.ClearSelection(); });
  }
  void DeleteSelection() {
    DropEmptySelection();
    Edit([&] { memo.DeleteSelection(); });
  }

  // Whether the last call added filler (ExtendToCaret) before its other records.
  bool AddedFiller(int position) {
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (int i = position + 1; i <= buffer.Position; ++i)
      if (typeid(*buffer.Items(i)) == typeid(TReLineUndo)) return true;
    return false;
  }

  // Corrupts the first record of a sabotaged kind that the last call added.
  void Break(int position) {
    if (Sabotage == TSabotage::None || Sabotaged) return;
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (int i = position + 1; i <= buffer.Position && !Sabotaged; ++i) {
      TUndo* record = buffer.Items(i);
      if (Sabotage == TSabotage::ShiftInsertOffset && typeid(*record) == typeid(TInsertUndo)) {
        auto& insert = static_cast<TInsertUndo&>(*record);
        if (insert.Text.find('\r') == std::string::npos) continue;
        insert.TextOffset += 1;
        Sabotaged = true;
      } else if (Sabotage == TSabotage::LoseDeletedText && typeid(*record) == typeid(TDeleteSelectedUndo)) {
        std::string& text = static_cast<TDeleteSelectedUndo&>(*record).Text;
        // A line break that loses its LF keeps a lone CR, which still ends the line; a lost
        // blank of the filler the same call added goes with the filler's own undo: such
        // records could not be told from sound ones.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) continue;
        if (AddedFiller(position)) continue;
        text.pop_back();
        Sabotaged = true;
      } else if (Sabotage == TSabotage::MoveSelectionOffset &&
                 typeid(*record) == typeid(TDeleteSelectedUndo)) {
        auto& deleted = static_cast<TDeleteSelectedUndo&>(*record);
        if (deleted.SelOffset == 0) continue;
        // Put back one place earlier, text that follows its own last character would read
        // the same: such a record could not be told from a sound one.
        const std::string now = memo.Lines().Text();
        const size_t before = static_cast<size_t>(deleted.SelOffset - 1);
        // The text its undo finds lies between the text before the call and the text after
        // it (typing over a selection may auto-change the word before the offset).
        const auto reads = [&](const std::string& text) {
          return before < text.size() && text[before] == deleted.Text.back();
        };
        if (deleted.Text.empty() || reads(now) || reads(textBefore)) continue;
        deleted.SelOffset -= 1;
        Sabotaged = true;
      } else if (Sabotage == TSabotage::ShortenCompletion && typeid(*record) == typeid(TReplaceUndo)) {
        auto& replace = static_cast<TReplaceUndo&>(*record);
        if (replace.NewText.empty()) continue;
        replace.NewText.pop_back();
        Sabotaged = true;
      }
    }
  }
};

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

TEST_F(UndoModelTest, EveryUndoStepBringsBackTheStateBeforeItsEdit) {
  const int rounds = EnvOr("UNDO_MODEL_ROUNDS", 150);
  const int steps = EnvOr("UNDO_MODEL_STEPS", 60);
  std::mt19937 rng(1234);
  for (int round = 0; round < rounds; ++round) {
    Configure(rng, round);
    UndoModel model(*memo, 1000u + static_cast<unsigned>(round));
    const std::string mismatch = model.Round(steps);
    ASSERT_EQ(mismatch, "") << "round " << round << " (word wrap " << memo->WordWrap() << ", margin "
                            << memo->RightMargin() << ")";
  }
}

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

TEST_F(UndoModelTest, BrokenRecordsAreCaught) {
  for (TSabotage sabotage : {TSabotage::ShiftInsertOffset, TSabotage::LoseDeletedText,
                             TSabotage::MoveSelectionOffset, TSabotage::ShortenCompletion}) {
    std::mt19937 rng(99);
    ExpectEveryBreakCaught(static_cast<int>(sabotage), 30, 5, [&](int round) {
      Configure(rng, round);
      UndoModel model(*memo, 500u + static_cast<unsigned>(round));
      model.Sabotage = sabotage;
      const std::string mismatch = model.Round(40);
      memo->ClearUndo();
      return std::pair{mismatch, model.Sabotaged};
    });
  }
}

}  // namespace

// ---- Every text-changing command through the keyboard and posted messages

namespace {

// Random sequences of the editing keys a user presses (typing in both modes, Enter,
// Backspace, Delete, Tab and Shift+Tab with and without a block, word and line deletion,
// the case chords, cut and paste by key and by posted message, macros recorded and played,
// undo in between), with word wrap on and off; then undo key by key back to the start.
// After every undo step the text, the caret and the selection must equal the state before
// that step; at the end the text must be the original byte for byte.
class KeyUndoModel {
 public:
  enum class TBreak { None, TabText, BackspaceText, BreakText };

  KeyUndoModel(TMemoEx& memo, unsigned seed, std::function<void()> pump)
      : memo(memo), rng(seed), pump(std::move(pump)) {}

  TBreak Sabotage = TBreak::None;
  bool Sabotaged = false;
  bool MidUndo = true;              // also undo between the keys
  std::vector<std::string> Errors;  // what reached the window boundary

  std::string Round(int steps) {
    captures.clear();
    log.clear();
    const std::string original = memo.Lines().Text();
    for (int i = 0; i < steps; ++i) {
      const std::string failure = Step();
      if (!failure.empty()) return failure + "\n  keys: " + log;
    }
    if (memo.MacroRecording) Press('R', true, true);
    TUndoBuffer& buffer = memo.UndoBuffer();
    while (buffer.Position >= 0) {
      const std::string failure = UndoKey();
      if (!failure.empty()) return failure + "\n  keys: " + log;
    }
    if (memo.Lines().Text() != original) return "not the original text after the last undo\n  keys: " + log;
    return std::string();
  }

 private:
  TMemoEx& memo;
  std::mt19937 rng;
  std::function<void()> pump;
  std::map<int, TState> captures;  // the state last seen at each buffer position
  std::string log;
  std::string lastState;  // the state before the last key, for a key that fails

  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  void Press(WORD key, bool ctrl = false, bool shift = false) {
    KeyInput input;
    input.Press(key, ctrl, false, shift);
    input.Send();
    pump();
    pump();
  }
  void Chord(WORD first, WORD second) {
    KeyInput input;
    input.Down(VK_CONTROL).Tap(first).Tap(second).Up(VK_CONTROL);
    input.Send();
    pump();
    pump();
  }
  void Post(UINT message, WPARAM wParam = 0) {
    PostMessageA(memo.Handle(), message, wParam, 0);
    pump();
    pump();
  }

  // A selection that holds no text (the seam of a wrapped paragraph) goes when an edit
  // drops it, and no record knows of it: it counts as none.
  TState Capture() { return TState::Of(memo, true); }
  static bool Equal(const TState& a, const TState& b) { return a.Matches(b); }

  // The end of one piece of a wrapped paragraph and the start of the next are one text
  // position: a record that places the caret by text offset may bring it back on either.
  bool SameSeam(const TState& a, const TState& b) {
    if (a.Text != b.Text || !memo.IsLineValid(a.CaretY) || !memo.IsLineValid(b.CaretY)) return false;
    const auto inLine = [&](const TState& s) {
      return s.CaretX <= static_cast<int>(memo.Lines().GetLineText(s.CaretY).size());
    };
    return std::abs(a.CaretY - b.CaretY) == 1 && inLine(a) && inLine(b) &&
           memo.CaretToOffset(a.CaretX, a.CaretY) == memo.CaretToOffset(b.CaretX, b.CaretY);
  }
  static TState WithCaretOf(TState s, const TState& other) {
    s.CaretX = other.CaretX;
    s.CaretY = other.CaretY;
    return s;
  }

  // Runs one user action with the state before it captured under the buffer's position.
  // When the action first fills the gap between a line end and the caret with blanks
  // (their own step, or the first records of its group), undoing that filler leaves the
  // caret where the filling began.
  template <class F>
  void Edit(const std::string& name, F&& action) {
    TState state = Capture();
    // For a key that fails: where it started, and the switches it read.
    lastState = state.Describe() + "; margin " + std::to_string(memo.RightMargin()) + ", insert mode " +
                std::to_string(memo.InsertMode()) + ", beyond line ends " +
                std::to_string(memo.CursorBeyondEOL) + ", auto-indent " + std::to_string(memo.AutoIndent) +
                ", smart tab " + std::to_string(memo.SmartTab) + ", tab stops " + memo.TabStops +
                ", backspace unindents " + std::to_string(memo.BackSpaceUnindents);
    const int position = memo.UndoBuffer().Position;
    // A key may leave more than one step (a paste over a selection deletes it first): the
    // state where each later record of the key is added is what its undo gives back.
    std::map<int, TState> inner;
    memo.OnChangeStatus = [&](TObject*) {
      if (memo.UndoBuffer().Position > position) inner[memo.UndoBuffer().Position] = Capture();
    };
    action();
    memo.OnChangeStatus = nullptr;
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (const auto& [at, innerState] : inner)
      if (at < buffer.Position) captures[at] = innerState;
    log += name + (buffer.Position > position ? " " + std::to_string(buffer.Position) : std::string()) +
           " (" + std::to_string(state.CaretX) + "," + std::to_string(state.CaretY) +
           (state.Selected ? " sel" : "") + ")->(" + std::to_string(memo.CaretX) + "," +
           std::to_string(memo.CaretY) + "); ";
    if (buffer.Position <= position) return;
    CaretWhereFillingBegan(buffer, position, state);
    captures[position] = state;
    Break(position);
  }

  // Ctrl+Z: one step back must give the state captured where the step ends.
  std::string UndoKey() {
    TUndoBuffer& buffer = memo.UndoBuffer();
    const int before = buffer.Position;
    const TState previous = Capture();
    Press('Z', true);
    if (buffer.Position >= before)
      return "undo made no progress at " + std::to_string(before) + " (" + Capture().Describe() + ")" +
             Records(before - 4, before);
    auto it = captures.find(buffer.Position);
    if (it == captures.end())
      return "a step ended inside a key's edit, at " + std::to_string(buffer.Position) +
             Records(buffer.Position - 3, before);
    const TState now = Capture();
    // An empty group (a macro that changed nothing) restores nothing, not even the caret:
    // it stays where the later records' undo left it (the whole step's, or a filling's that
    // the step went on from into the group), which may differ from the caret before the
    // group when undoing a filling put it back at the line end.
    int emptyGroupsEnd = buffer.Position;
    while (emptyGroupsEnd < before) {
      const std::type_info& type = typeid(*buffer.Items(emptyGroupsEnd + 1));
      if (type != typeid(TBeginCompoundUndo) && type != typeid(TEndCompoundUndo)) break;
      ++emptyGroupsEnd;
    }
    const auto afterGroups = captures.find(emptyGroupsEnd);
    const TState* beforeGroups = emptyGroupsEnd == before ? &previous
                                 : afterGroups != captures.end() && emptyGroupsEnd > buffer.Position
                                     ? &afterGroups->second
                                     : nullptr;
    if (beforeGroups && Equal(now, *beforeGroups) && now.Text == it->second.Text) {
      captures.erase(captures.upper_bound(buffer.Position), captures.end());
      return std::string();
    }
    if (!Equal(now, it->second) &&
        !(SameSeam(now, it->second) && Equal(WithCaretOf(now, it->second), it->second)))
      return "after the undo back to " + std::to_string(buffer.Position) + ":\n  expected " +
             it->second.Describe() + "\n  got      " + now.Describe() + Records(buffer.Position + 1, before);
    // What lay beyond is gone with the next edit.
    captures.erase(captures.upper_bound(buffer.Position), captures.end());
    return std::string();
  }

  std::string Records(int first, int last) {
    return "\n  records:" + DescribeRecords(memo.UndoBuffer(), first, last);
  }

  void TypeSome() {
    static const char letters[] = "abXY 1.";
    const int count = Random(1, 4);
    for (int i = 0; i < count; ++i) {
      const char c = letters[Random(0, static_cast<int>(sizeof letters) - 2)];
      const bool upper = c >= 'A' && c <= 'Z';
      const WORD key = c == ' '   ? VK_SPACE
                       : c == '.' ? VK_OEM_PERIOD
                                  : static_cast<WORD>(upper ? c : std::toupper(c));
      Edit(std::string("type ") + c, [&] { Press(key, false, upper); });
    }
  }

  // A key that changes text, or moves or selects.
  void EditingKey() {
    switch (Random(0, 21)) {
      case 0: TypeSome(); break;
      case 1: Edit("Enter", [&] { Press(VK_RETURN); }); break;
      case 2: Edit("Backspace", [&] { Press(VK_BACK); }); break;
      case 3: Edit("Delete", [&] { Press(VK_DELETE); }); break;
      case 4: Edit("Tab", [&] { Press(VK_TAB); }); break;
      case 5: Edit("Shift+Tab", [&] { Press(VK_TAB, false, true); }); break;
      case 6: Edit("Ctrl+T", [&] { Press('T', true); }); break;
      case 7: Edit("Ctrl+Backspace", [&] { Press(VK_BACK, true); }); break;
      case 8: Edit("Ctrl+Y", [&] { Press('Y', true); }); break;
      case 9: Edit("Ctrl+K Ctrl+O", [&] { Chord('K', 'O'); }); break;
      case 10: Edit("Ctrl+K Ctrl+N", [&] { Chord('K', 'N'); }); break;
      case 11: Edit("Ctrl+O Ctrl+U", [&] { Chord('O', 'U'); }); break;
      case 12: Edit("Ctrl+X", [&] { Press('X', true); }); break;
      case 13: Edit("Ctrl+V", [&] { Press('V', true); }); break;
      case 14: Edit("Ctrl+N", [&] { Press('N', true); }); break;
      case 15: Edit("Ctrl+Delete", [&] { Press(VK_DELETE, true); }); break;
      case 16: {
        static const WORD moves[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_NEXT, VK_PRIOR};
        const WORD key = moves[Random(0, 7)];
        const bool ctrl = Random(0, 5) == 0;
        Edit("move " + std::to_string(key) + (ctrl ? " ctrl" : ""), [&] { Press(key, ctrl); });
        break;
      }
      case 17:
      case 18: {
        static const WORD moves[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END};
        const WORD key = moves[Random(0, 5)];
        const bool ctrl = Random(0, 4) == 0;
        Edit("select " + std::to_string(key), [&] { Press(key, ctrl, true); });
        break;
      }
      case 19: {
        // Whole lines, from column 0 to column 0, mostly followed by a block command: Tab
        // or Shift+Tab (which post the block indent and unindent) or a case chord.
        const int lines = Random(1, 4);
        Edit("Home", [&] { Press(VK_HOME); });
        for (int i = 0; i < lines; ++i) Edit("Shift+Down", [&] { Press(VK_DOWN, false, true); });
        switch (Random(0, 5)) {
          case 0:
          case 1: Edit("Tab on the block", [&] { Press(VK_TAB); }); break;
          case 2:
          case 3: Edit("Shift+Tab on the block", [&] { Press(VK_TAB, false, true); }); break;
          case 4: Edit("Ctrl+O Ctrl+U on the block", [&] { Chord('O', 'U'); }); break;
          default: break;
        }
        break;
      }
      case 20: Edit("Insert", [&] { Press(VK_INSERT); }); break;
      default: {
        // Posted the way other programs and the window messages ask for them.
        static const UINT messages[] = {WM_CUT, WM_PASTE, WM_COPY};
        static const TEditCommand commands[] = {mcBreakLine, mcBackspace,  mcDelete,     mcTab,
                                                mcBackTab,   mcDeleteWord, mcDeleteLine, mcToggleCaseBlock};
        if (Random(0, 1)) {
          const UINT message = messages[Random(0, 2)];
          Edit("posted " + std::to_string(message), [&] { Post(message); });
        } else {
          const TEditCommand command = commands[Random(0, 7)];
          Edit("posted command " + std::to_string(command), [&] { Post(EM_EXECUTECOMMAND, command); });
        }
      }
    }
  }

  std::string Step() {
    if (!Errors.empty()) return "a key failed: " + Errors.front() + "\n  state before: " + lastState;
    const int r = Random(0, 99);
    if (r < 6) {
      // A macro of a few keys, recorded as they edit, then perhaps played elsewhere.
      Edit("Ctrl+Shift+R", [&] { Press('R', true, true); });
      const int keys = Random(1, 3);
      for (int i = 0; i < keys; ++i) EditingKey();
      Edit("Ctrl+Shift+R", [&] { Press('R', true, true); });
    } else if (r < 10) {
      Edit("Ctrl+P", [&] { Press('P', true); });
    } else if (r < 14 && MidUndo) {
      log += "Ctrl+Z; ";
      if (memo.UndoBuffer().Position >= 0) return UndoKey();
    } else {
      EditingKey();
    }
    return std::string();
  }

  // Corrupts the first record of a sabotaged kind that the last key added.
  void Break(int position) {
    if (Sabotage == TBreak::None || Sabotaged) return;
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (int i = position + 1; i <= buffer.Position && !Sabotaged; ++i) {
      TUndo* record = buffer.Items(i);
      const std::type_info& type = typeid(*record);
      if (Sabotage == TBreak::TabText && type == typeid(TInsertTabUndo)) {
        static_cast<TInsertTabUndo&>(*record).Text.pop_back();
        Sabotaged = true;
      } else if (Sabotage == TBreak::BackspaceText && type == typeid(TBackspaceUndo)) {
        static_cast<TBackspaceUndo&>(*record).Text += 'q';
        Sabotaged = true;
      } else if (Sabotage == TBreak::BreakText && type == typeid(TInsertUndo) &&
                 static_cast<TInsertUndo&>(*record).Text == "\r\n") {
        static_cast<TInsertUndo&>(*record).Text = "\n";
        Sabotaged = true;
      }
    }
  }
};

// The keys need a shown, focused editor.
class KeyUndoModelTest : public UndoModelTest {
 protected:
  void SetUp() override {
    UndoModelTest::SetUp();
    form->Show();
    memo->SetFocus();
    Pump();
  }
  // A random configuration and starting text for round r: word wrap on in two rounds of
  // three, the indentation switches and the clipboard's text at random.
  void Configure(std::mt19937& rng, int round) {
    static const int margins[] = {4, 9, 16, 30, 80};
    memo->SetReadOnly(false);
    memo->SetInsertMode(true);
    memo->SetWordWrap(round % 3 != 2);
    memo->SetRightMargin(margins[rng() % std::size(margins)]);
    memo->AutoIndent = rng() % 4 != 0;
    memo->SmartTab = rng() % 4 != 0;
    memo->BackSpaceUnindents = rng() % 4 != 0;
    memo->CursorBeyondEOL = rng() % 3 != 0;
    memo->CursorBeyondEOF = false;  // the default: the caret stays on the text's lines
    memo->TabStops = rng() % 2 ? "8" : "4";
    std::string text;
    const int lines = static_cast<int>(rng() % 10) + 1;
    for (int i = 0; i < lines; ++i) {
      text += std::string(rng() % 3 * 2, ' ');
      const int length = static_cast<int>(rng() % 30);
      for (int k = 0; k < length; ++k) text += "abc de FG \xe0\xc0"[rng() % 12];
      text += "\r\n";
    }
    memo->SetText(text);
    memo->PlaceCaret(static_cast<int>(rng() % 6), static_cast<int>(rng() % lines));
    PutClipboard(rng() % 2 ? "clip\r\n  board text" : "x");
  }
};

TEST_F(KeyUndoModelTest, EveryUndoKeyBringsBackTheStateBeforeItsStep) {
  const int rounds = std::max(EnvOr("UNDO_MODEL_ROUNDS", 150) / 25, 1);
  const int steps = EnvOr("UNDO_MODEL_STEPS", 60);
  std::mt19937 rng(4321);
  for (int round = 0; round < rounds; ++round) {
    Configure(rng, round);
    KeyUndoModel model(*memo, 2000u + static_cast<unsigned>(round), [this] { Pump(); });
    Application->OnException = [&](TObject*, const std::exception& E) { model.Errors.push_back(E.what()); };
    auto restore = Finally([] { Application->OnException = nullptr; });
    const std::string mismatch = model.Round(steps);
    ASSERT_EQ(mismatch, "") << "round " << round << " (word wrap " << memo->WordWrap() << ", margin "
                            << memo->RightMargin() << ")";
    memo->ClearUndo();
  }
}

TEST_F(KeyUndoModelTest, BrokenCommandRecordsAreCaught) {
  using TBreak = KeyUndoModel::TBreak;
  for (TBreak sabotage : {TBreak::TabText, TBreak::BackspaceText, TBreak::BreakText}) {
    std::mt19937 rng(77);
    ExpectEveryBreakCaught(static_cast<int>(sabotage), 40, 3, [&](int round) {
      Configure(rng, round);
      KeyUndoModel model(*memo, 700u + static_cast<unsigned>(round), [this] { Pump(); });
      Application->OnException = [&](TObject*, const std::exception& E) { model.Errors.push_back(E.what()); };
      auto restore = Finally([] { Application->OnException = nullptr; });
      model.Sabotage = sabotage;
      const std::string mismatch = model.Round(40);
      memo->ClearUndo();
      return std::pair{mismatch, model.Sabotaged};
    });
  }
}

}  // namespace
