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
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/edit/undo_model.h"
#include "tests/support/failing_allocator.h"

namespace {

// A deliberately broken record, to show that the checker catches it.
enum class TSabotage { None, ShiftInsertOffset, LoseDeletedText, MoveSelectionOffset, ShortenCompletion };

class UndoModel {
 public:
  UndoModel(TMemoEx& memo, unsigned seed) : memo(memo), rng(seed) {}

  TSabotage Sabotage = TSabotage::None;
  bool Sabotaged = false;
  // Every edit runs with its 1st, 2nd, 3rd, ... allocation failing until it runs through;
  // each failure must leave the full state as it was.
  bool InjectFailures = false;
  // With InjectFailures: an operation that moves the caret (with its record) before an
  // insertion, outside any all-or-nothing frame, which the check must catch.
  bool BrokenOperation = false;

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
      if (std::getenv("UNDO_MODEL_TRACE")) std::fprintf(stderr, "%s\n", operations[k].Name);
      operations[k].Run(*this);
      if (BrokenOperation && Random(0, 3) == 0) {
        log += "broken; ";
        const int x = AnyX(), y = AnyY();
        const std::string text = AnyText() + "z";
        Edit([&] {
          memo.MoveCaret(x, y);
          memo.InsertTextAtCaret(text);
        });
      }
      if (!failureMismatch.empty()) return failureMismatch + "\n  operations: " + log;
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
        {"move caret", 12,
         [](UndoModel& m) {
           const int x = m.AnyX(), y = m.AnyY();
           m.Edit([&] { m.memo.Edit([&] { m.memo.MoveCaret(x, y); }); });
         }},
        {"place caret", 4, [](UndoModel& m) { m.memo.PlaceCaret(m.AnyX(), m.AnyY()); }},
        {"select", 10,
         [](UndoModel& m) {
           // As the selecting commands do: anchor at the caret, extend, move the caret.
           const int x = m.AnyX(), y = m.LineY();
           m.Edit([&] {
             m.memo.Edit([&] {
               m.memo.SelectTo(m.memo.CaretX, m.memo.CaretY);
               m.memo.SelectTo(x, y);
             });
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
  std::string failureMismatch;  // what an injected failure left changed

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
    if (InjectFailures)
      RunFailing(call);
    else
      call();
    if (memo.UndoBuffer().Position <= position) return;
    CaretWhereFillingBegan(memo.UndoBuffer(), position, state);
    Break(position);
  }

  template <class F>
  void RunFailing(F& call) {
    if (!failureMismatch.empty()) return;
    const TFullState before = TFullState::Of(memo);
    const long n = failing_allocator::UntilItRunsThrough(call, [&](long at) {
      const std::string difference = TFullState::Of(memo).Difference(before);
      if (difference.empty()) return true;
      failureMismatch = "allocation " + std::to_string(at) + " failed and changed " + difference;
      return false;
    });
    if (n == 0 && failureMismatch.empty()) failureMismatch = "stopped";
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
      if (buffer.Items(i)->Kind == TUndoKind::TReLineUndo) return true;
    return false;
  }

  // Corrupts the first record of a sabotaged kind that the last call added.
  void Break(int position) {
    if (Sabotage == TSabotage::None || Sabotaged) return;
    TUndoBuffer& buffer = memo.UndoBuffer();
    for (int i = position + 1; i <= buffer.Position && !Sabotaged; ++i) {
      TUndo* record = buffer.Items(i);
      if (Sabotage == TSabotage::ShiftInsertOffset && record->Kind == TUndoKind::TInsertUndo) {
        auto& insert = static_cast<TInsertUndo&>(*record);
        if (!insert.LineBreak) continue;
        insert.TextOffset += 1;
        Sabotaged = true;
      } else if (Sabotage == TSabotage::LoseDeletedText && record->Kind == TUndoKind::TDeleteSelectedUndo) {
        std::string& text = static_cast<TDeleteSelectedUndo&>(*record).Text;
        // A line break that loses its LF keeps a lone CR, which still ends the line; a lost
        // blank of the filler the same call added goes with the filler's own undo: such
        // records could not be told from sound ones.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) continue;
        if (AddedFiller(position)) continue;
        text.pop_back();
        Sabotaged = true;
      } else if (Sabotage == TSabotage::MoveSelectionOffset &&
                 record->Kind == TUndoKind::TDeleteSelectedUndo) {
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
      } else if (Sabotage == TSabotage::ShortenCompletion && record->Kind == TUndoKind::TReplaceUndo) {
        auto& replace = static_cast<TReplaceUndo&>(*record);
        if (replace.NewText.empty()) continue;
        replace.NewText.pop_back();
        Sabotaged = true;
      }
    }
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

// Each edit of the rounds runs with its Nth allocation failing, for N = 1, 2, 3, ... until it
// runs through: every failure leaves the text, the cuts, caret, selection, bookmarks and the
// undo history as they were, and undoing everything still gives the original text back.
// UNDO_MODEL_FAIL_ROUNDS and UNDO_MODEL_FAIL_STEPS make a run longer.
TEST_F(UndoModelTest, AFailedAllocationLeavesEveryEditAsItWas) {
  const int rounds = EnvOr("UNDO_MODEL_FAIL_ROUNDS", 40);
  const int steps = EnvOr("UNDO_MODEL_FAIL_STEPS", 40);
  std::mt19937 rng(4321);
  for (int round = 0; round < rounds; ++round) {
    Configure(rng, round);
    // A bookmark set as a user sets one (unless it is on that line already, where the
    // same action would clear it), so that the failures have bookmarks to keep.
    memo->PlaceCaret(1, round % 3);
    const TBookmark& mark = memo->Bookmarks[static_cast<size_t>(round % 10)];
    if (!mark.Valid || mark.Y != memo->CaretY) memo->BookmarkAction(round % 10, true);
    UndoModel model(*memo, 7000u + static_cast<unsigned>(round));
    model.InjectFailures = true;
    const std::string mismatch = model.Round(steps);
    ASSERT_EQ(mismatch, "") << "round " << round << " (word wrap " << memo->WordWrap() << ", margin "
                            << memo->RightMargin() << ")";
  }
}

TEST_F(UndoModelTest, AnEditThatIsNotAllOrNothingIsCaught) {
  std::mt19937 rng(77);
  int caught = 0;
  for (int round = 0; round < 6 && caught == 0; ++round) {
    Configure(rng, round);
    UndoModel model(*memo, 300u + static_cast<unsigned>(round));
    model.InjectFailures = true;
    model.BrokenOperation = true;
    caught += model.Round(20).find("allocation") != std::string::npos;
    memo->ClearUndo();
  }
  EXPECT_GT(caught, 0);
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
