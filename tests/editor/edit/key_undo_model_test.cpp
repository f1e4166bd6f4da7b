// The undo model through the keyboard: every text-changing command by key and by posted
// message, undone key by key (the shared state and fixture are in undo_model.h).
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "platform/scope_guard.h"
#include "tests/editor/edit/undo_model.h"
#include "tests/support/key_input.h"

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
      const TUndoKind kind = buffer.Items(emptyGroupsEnd + 1)->Kind;
      if (kind != TUndoKind::TBeginCompoundUndo && kind != TUndoKind::TEndCompoundUndo) break;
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
      const TUndoKind kind = record->Kind;
      if (Sabotage == TBreak::TabText && kind == TUndoKind::TInsertTabUndo) {
        --static_cast<TInsertUndo&>(*record).TextLength;
        Sabotaged = true;
      } else if (Sabotage == TBreak::BackspaceText && kind == TUndoKind::TBackspaceUndo) {
        static_cast<TBackspaceUndo&>(*record).Text += 'q';
        Sabotaged = true;
      } else if (Sabotage == TBreak::BreakText && kind == TUndoKind::TInsertUndo &&
                 static_cast<TInsertUndo&>(*record).TextLength == 2 &&
                 static_cast<TInsertUndo&>(*record).LineBreak) {
        // The record of a line break taken for a lone LF.
        static_cast<TInsertUndo&>(*record).TextLength = 1;
        static_cast<TInsertUndo&>(*record).LineBreak = false;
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
    memo->TabStops = std::string(1, rng() % 2 ? '8' : '4');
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
