// The completion engine: identifier, template and auto-change lists.
#include "editor/completion/completion.h"

#include <algorithm>

#include "editor/completion/completion_list.h"
#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/memo_ex.h"
#include "editor/text/words.h"
#include "platform/scope_guard.h"

// ---- TCompletion: construction and properties

namespace {
// Copies line by line inside one update block, so a target that reports changes does so once, from
// the guard's EndUpdate, which also runs if Add throws. For the auto-change list this means one
// reparse per assignment rather than one per line.
void CopyLines(TStrings& target, const TStrings& source) {
  // Assigning a list to itself must stop here, since the Clear below would empty the source before
  // it is read.
  if (&target == &source) return;
  target.BeginUpdate();
  auto end = Finally([&] { target.EndUpdate(); });
  target.Clear();
  for (int i = 0; i < source.Count(); ++i) target.Add(source.Strings(i));
}
}  // namespace

TCompletion::TCompletion(TCustomMemoEx* editor) : Editor(editor) {
  FList = std::make_unique<TMemoExCompletionList>(editor);
  ItemHeight = FList->ItemHeight();
  FShowTimer = std::make_unique<TTimer>(nullptr);
  FShowTimer->SetEnabled(false);
  FShowTimer->SetInterval(800);
  FShowTimer->OnTimer = [this](TObject*) {
    // Typing armed the timer; an editor that has lost the focus since offers nothing.
    FShowTimer->SetEnabled(false);
    // Not forced: the list opens only when the word begins some line without already being its
    // exact name.
    if (Editor->Focused()) ShowList(AutoMode, false);
  };
  FIdentifers = std::make_unique<TNotifyStringList>();
  FTemplates = std::make_unique<TNotifyStringList>();
  FAutoChange = std::make_unique<TNotifyStringList>();
  // Any edit of the list, also through the AutoChange() reference, rebuilds the parsed pairs.
  // CopyLines and other update blocks cause one rebuild at their end.
  FAutoChange->OnChange = [this](TObject*) { ParseAutoChange(); };
  FCandidates = std::make_unique<TStringList>();
}

TCompletion::~TCompletion() {
  // The list window goes first, because its mouse and cancel handling calls CloseList, which works
  // with the candidates and the timer.
  FList.reset();
  FIdentifers.reset();
  FTemplates.reset();
  FAutoChange.reset();
  FCandidates.reset();
  FAutoChangeWords.clear();
  FShowTimer.reset();
}

void TCompletion::SetIdentifers(const TStrings& value) { CopyLines(*FIdentifers, value); }
void TCompletion::SetTemplates(const TStrings& value) { CopyLines(*FTemplates, value); }
void TCompletion::SetAutoChange(const TStrings& value) { CopyLines(*FAutoChange, value); }

unsigned TCompletion::Interval() const { return FShowTimer->Interval(); }
void TCompletion::SetInterval(unsigned value) { FShowTimer->SetInterval(value); }

// ---- matching

TCaseConverter TCompletion::Converter() const {
  // The lambda captures the editor rather than this object, so a converter stays usable as long as
  // the editor lives.
  TCustomMemoEx* editor = Editor;
  return [editor](const std::string& text) { return editor->CompletionCase(text); };
}

// Matching compares the converted texts without regard to case, the letters of the
// document's code page included: a host's conversion may leave them in either case.
TCaseConverter TCompletion::MatchConverter() const {
  TCustomMemoEx* editor = Editor;
  return [editor](const std::string& text) {
    std::string result = editor->CompletionCase(text);
    editor->DocumentCodePage().LowerInPlace(result);
    return result;
  };
}

TStrings& TCompletion::SourceList() { return FMode == cmTemplates ? *FTemplates : *FIdentifers; }

// Takes the word holding the character just left of the caret: CaretX counts from 0 and
// WordAtColumn from 1. In "foo bar", CaretX 3 gives "foo" and CaretX 4 gives the single blank.
// Column 0, or a caret outside the lines, gives an empty string.
std::string TCompletion::WordBeforeCaret() const {
  const TEditorStrings& lines = Editor->Lines();
  if (lines.Count() == 0 || Editor->CaretY < 0 || Editor->CaretY >= lines.VisualLineCount()) return {};
  return WordAtColumn(lines.GetLineText(Editor->CaretY), Editor->CaretX);
}

// While the list is shown, its own selection counts, as mouse and arrow keys change it there.
// Otherwise SavedIndex holds the last choice.
int TCompletion::CurrentIndex() const { return FListShown ? FList->ItemIndex() : SavedIndex; }

void TCompletion::SetCurrentIndex(int i) {
  SavedIndex = i;
  if (FListShown) FList->SetItemIndex(i);
}

// Identifier mode offers every line and leaves the narrowing to the selection. Template mode keeps
// the lines that start with the word. Indexes used elsewhere refer to this copy, not to the source
// list.
void TCompletion::FillCandidates() {
  FCandidates->Clear();
  if (FMode == cmIdentifiers) {
    for (int i = 0; i < FIdentifers->Count(); ++i) FCandidates->Add(FIdentifers->Strings(i));
  } else if (FMode == cmTemplates) {
    const std::string word = WordBeforeCaret();
    const TCaseConverter convert = MatchConverter();
    for (int i = 0; i < FTemplates->Count(); ++i)
      if (ComparePrefix(convert, FTemplates->Strings(i), word) == 0) FCandidates->Add(FTemplates->Strings(i));
    // When no template fits, for instance after a blank, all of them are offered.
    if (FCandidates->Count() == 0)
      for (int i = 0; i < FTemplates->Count(); ++i) FCandidates->Add(FTemplates->Strings(i));
  }
}

// Selects the first candidate that starts with the word and returns true only if that candidate's
// name equals it. Line order matters: with "format=..." before "for=...", the word "for" selects
// "format" and the result is false.
bool TCompletion::SelectMatch() {
  const std::string word = WordBeforeCaret();
  const TCaseConverter convert = MatchConverter();
  // A blank word has to clear the selection explicitly, because an empty prefix matches the first
  // line.
  if (TrimBlanks(word).empty())
    SetCurrentIndex(-1);
  else
    SetCurrentIndex(FindFirstMatch(convert, *FCandidates, word));
  const int index = CurrentIndex();
  return index >= 0 && index < FCandidates->Count() &&
         SameWord(convert, TrimBlanks(GetField(FCandidates->Strings(index), 0, Separator)), word);
}

bool TCompletion::AskCancel(TCompletionMode mode) {
  bool cancel = false;
  if (mode == cmTemplates)
    Editor->DoCompletionTemplate(cancel);
  else
    Editor->DoCompletionIdentifier(cancel);
  return cancel;
}

// ---- the list

void TCompletion::DoCompletion(TCompletionMode Mode) {
  if (Editor->ReadOnly()) return;
  if (FList->Showing()) CloseList(false);
  FMode = Mode;
  if (Mode == cmIdentifiers) {
    ShowList(cmIdentifiers, true);
  } else if (Mode == cmTemplates) {
    // The event comes before the count, so a handler may fill the templates at this moment. If the
    // list is shown afterwards, ShowList asks once more.
    if (AskCancel(cmTemplates) || FTemplates->Count() == 0) return;
    FillCandidates();
    // A fully typed template name is replaced by its body (field 2) at once, without showing the
    // list.
    if (SelectMatch())
      CompleteWith(GetField(FCandidates->Strings(CurrentIndex()), 2, Separator));
    else
      ShowList(cmTemplates, true);
  }
}

void TCompletion::ShowList(TCompletionMode Mode, bool Force) {
  CloseList(false);
  FMode = Mode;
  // A read-only editor offers nothing, not even when the timer asks.
  if (Editor->ReadOnly()) return;
  const bool cancel = AskCancel(Mode);
  FillCandidates();
  const bool exact = SelectMatch();
  if (cancel || FCandidates->Count() == 0) return;
  if (!Force && (CurrentIndex() < 0 || exact)) return;
  // Shown whole or not at all: a list counted as shown but not on screen would take the
  // navigation keys from the editor.
  const int savedIndex = SavedIndex;
  try {
    FList->SetItems(*FCandidates);
    FList->SetItemHeight(Editor->Scaled(ItemHeight));
    FListShown = true;
    SetCurrentIndex(SavedIndex);
    // The handlers first: a new style makes the window again, which measures its rows.
    FList->OnMeasureItem = Editor->OnCompletionMeasureItem;
    FList->OnDrawItem = Editor->OnCompletionDrawItem;
    FList->SetStyle(ListBoxStyle == TListBoxStyle::lbStandard ? TListBoxStyle::lbOwnerDrawFixed
                                                              : ListBoxStyle);
    FList->ShowAtCaret(FCandidates->Count());
  } catch (...) {
    FListShown = false;
    SavedIndex = savedIndex;
    try {
      FList->Hide();
    } catch (...) {
      // Hidden or not, the list is not counted as shown: a click on it closes it again.
    }
    throw;
  }
}

void TCompletion::CloseList(bool Accept) {
  // The selection must be saved before FListShown is cleared, because CurrentIndex reads
  // SavedIndex from then on. Accepting without a selection just closes the list.
  SavedIndex = CurrentIndex();
  FList->Hide();
  FListShown = false;
  FShowTimer->SetEnabled(false);
  const int index = CurrentIndex();
  if (!Accept || index < 0 || index >= FCandidates->Count()) return;
  if (FMode == cmIdentifiers)
    CompleteWith(GetField(FCandidates->Strings(index), 0, Separator));
  else if (FMode == cmTemplates)
    CompleteWith(GetField(FCandidates->Strings(index), 2, Separator));
}

// With the list open, an identifier character or a backspace moves the selection, and any other
// character accepts the selected line. With it closed, typing arms the timer, which
// CompletionKeyDown stops at each key, so the delay runs from the last character.
void TCompletion::KeyPressed(char Ch) {
  if (FListShown) {
    if (IsIdentifierChar(Ch))
      RefreshSelection();
    else
      CloseList(true);
  } else if (Enabled && !Editor->ReadOnly()) {
    FShowTimer->SetEnabled(true);
  }
}

// Only the selection follows the typed word. The candidates stay those that ShowList filled in.
void TCompletion::RefreshSelection() {
  SelectMatch();
  if (AskCancel(FMode) || SourceList().Count() == 0) CloseList(false);
}

bool TCompletion::ListKeyDown(uint16_t Key) {
  switch (Key) {
    case VK_RETURN: CloseList(true); return true;
    case VK_ESCAPE: CloseList(false); return true;
    // The list never has the focus, so navigation keys are passed on to it as messages. Keys not
    // named here return false and leave the list open.
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: FList->Perform(WM_KEYDOWN, Key, 0); return true;
    default: return false;
  }
}

// ---- the replacement

void TCompletion::CompleteWith(const std::string& Text) {
  if (FMode != cmIdentifiers && FMode != cmTemplates) throw EMemoExError(SInvalidCompletionMode);
  // A list shown before the editor became read-only completes nothing.
  if (Editor->ReadOnly()) return;
  // All or nothing: a failed allocation leaves the text, caret and history as they were.
  TCustomMemoEx::TEditTransaction edit(*Editor, TCustomMemoEx::TEditTransaction::Block);
  Editor->ExtendToCaret();
  std::string text = Editor->Lines().GetTextStr();
  const int position = Editor->CaretToOffset(Editor->CaretX, Editor->CaretY);
  const TWordAt at = GetWordAt(text, position);
  std::string word = TrimBlanks(at.Word);
  int start = at.WordStart, end = at.WordEnd;
  // A delimiter just before the caret ends no word: nothing is replaced then.
  const bool afterDelimiter =
      position >= 1 && position <= static_cast<int>(text.size()) && IsWordDelimiter(text[position - 1]);
  if (afterDelimiter) word = TrimBlanks(text.substr(static_cast<size_t>(position - 1), 1));
  if (word.empty() || afterDelimiter) {
    start = position + 1;
    end = position;
  } else {
    // A tab or another control character belongs to the run but not to the word: only the
    // word itself is replaced, the characters around it stay.
    const size_t leading = at.Word.find(word);
    start += static_cast<int>(leading);
    end -= static_cast<int>(at.Word.size() - leading - word.size());
  }
  // Template lines are indented to the column where the inserted text starts. With no word
  // that is the caret's: one past the caret at the end of the text would be no column.
  int column = word.empty() || afterDelimiter ? Editor->CaretX + 1 : Editor->OffsetToCaret(start).X;
  if (column < 1) column = Editor->CaretX + 1;

  const std::string body = Editor->PreprocessCompletion(word, Text);
  TExpandedTemplate inserted{body, static_cast<int>(body.size())};
  if (FMode == cmTemplates) inserted = ExpandTemplate(body, CRLF, CaretChar, column - 1);

  const int count = std::max(end - start, 0);
  const std::string oldText =
      count > 0 ? text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)) : std::string();
  edit.Paired([&] {
    AddUndo<TReplaceUndo>(Editor, Editor->CaretX, Editor->CaretY, start, end, oldText, inserted.Text);
    Editor->ReplaceTextQuiet(start - 1, count, inserted.Text);
  });
  const TCaretPos caret = Editor->OffsetToCaret(start - 1 + inserted.CaretOffset);
  Editor->PlaceCaret(caret.X, caret.Y);
  Editor->LinesChanged();
  edit.Changed();
}

// ---- auto-change

void TCompletion::ParseAutoChange() {
  // Uses Converter, not MatchConverter, so a host's conversion keeps its letter case in the pairs.
  // Separator is a plain field: after changing it, call this again to have the existing lines
  // split anew.
  FAutoChangeWords.clear();
  FAutoChangeWords = ParseAutoChangeLines(*FAutoChange, Separator, Converter());
}

// ---- the editor's completion commands and events

bool TCustomMemoEx::PerformCompletionCommand(TEditCommand Command, TCommandState&) {
  if (Command != mcCompleteIdentifier && Command != mcCompleteTemplate) return false;
  // The completion placed the caret, or shows its list.
  FCompletion->DoCompletion(Command == mcCompleteIdentifier ? cmIdentifiers : cmTemplates);
  Complete();
}

bool TCustomMemoEx::CompletionKeyDown(uint16_t Key) {
  // True means the list took the key. With no list shown, any key down cancels a pending automatic
  // opening.
  if (FCompletion->ListShown()) return FCompletion->ListKeyDown(Key);
  FCompletion->ShowTimer().SetEnabled(false);
  return false;
}

void TCustomMemoEx::CompletionKeyPressed(char Ch) { FCompletion->KeyPressed(Ch); }

void TCustomMemoEx::DoCompletionIdentifier(bool& Cancel) {
  // The hook runs first, so the event handler sees its decision and can overrule it.
  CompletionIdentifierHook(Cancel);
  if (OnCompletionIdentifer) OnCompletionIdentifer(this, Cancel);
}

void TCustomMemoEx::DoCompletionTemplate(bool& Cancel) {
  CompletionTemplateHook(Cancel);
  if (OnCompletionTemplate) OnCompletionTemplate(this, Cancel);
}

std::string TCustomMemoEx::PreprocessCompletion(const std::string& ID, const std::string& Text) {
  if (OnPreprocessCompletion) return OnPreprocessCompletion(this, ID, Text);
  return Text;
}

std::string TCustomMemoEx::CompletionCase(const std::string& Text) { return ConvertCase(Text, 1); }
