// Typed characters in insert and overwrite mode, case conversion, automatic word replacement.
#include <algorithm>
#include <array>

#include "editor/completion/completion.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"
#include "editor/text/completion_rules.h"
#include "platform/scope_guard.h"

namespace {
constexpr std::array<bool, 256> MakeAutoChangeDelimiters() {
  std::array<bool, 256> set{};
  for (int c = 32; c <= 47; ++c) set[c] = true;
  for (int c = 58; c <= 64; ++c) set[c] = true;
  for (int c : {91, 93, 94, 95, 96, 123, 125, 126}) set[c] = true;
  return set;
}
// The characters that end a word for auto-change: blank and most punctuation, not the
// backslash, the vertical bar, digits, letters or the characters from 128 up.
constexpr std::array<bool, 256> AutoChangeDelimiters = MakeAutoChangeDelimiters();

bool IsAutoChangeDelimiter(char c) { return AutoChangeDelimiters[static_cast<unsigned char>(c)]; }

// Makes the caret position exist (ExtendToCaret) with a selection kept on the text it
// holds. The blanks go in at the end of the caret's visual line; on a wrapped paragraph
// they wrap the lines after them again, which moves the text under the selection's caret
// coordinates (typing would then delete other text than the selected). So the selection's
// ends and its anchor are held as text offsets across the filling, and a record of the
// selection before it, in one group with the filling, gives both back on undo as they were.
void FillToCaret(TCustomMemoEx& memo) {
  const TEditorStrings& lines = memo.Lines();
  const int caretX = memo.CaretX, caretY = memo.CaretY;
  const bool onText = caretY < lines.VisualLineCount();
  const int length = onText ? static_cast<int>(lines.GetLineText(caretY).size()) : 0;
  const bool fills = !onText || length < caretX;
  if (!fills || !memo.HasSelection || !memo.IsLineValid(memo.SelBegY) || !memo.IsLineValid(memo.SelEndY)) {
    memo.ExtendToCaret();
    return;
  }
  // The offset (X, Y) has once the blanks are in: a position beyond the end of the caret's
  // line lies among them, a later line's text moves by their number. Below the text the
  // filling only adds at the end, after every position on a line.
  const int at = memo.CaretToOffset(length, caretY);
  const auto offsetAfter = [&](int x, int y) {
    if (y == caretY && x > length) return at + std::min(x, caretX) - length;
    const int offset = memo.CaretToOffset(memo.ClampToLineEnd(x, y), y);
    return y > caretY ? offset + caretX - length : offset;
  };
  const int begin = offsetAfter(memo.SelBegX, memo.SelBegY);
  const int end = offsetAfter(memo.SelEndX, memo.SelEndY);
  const bool anchored = memo.IsLineValid(memo.SelAnchorY);
  const int anchor = anchored ? offsetAfter(memo.SelAnchorX, memo.SelAnchorY) : 0;

  TCustomMemoEx::TEditTransaction step(memo, TCustomMemoEx::TEditTransaction::UndoStep);
  AddUndo<TSelectUndo>(&memo, caretX, caretY, memo.Selection());
  memo.ExtendToCaret();
  const TCaretPos b = memo.OffsetToCaret(begin), e = memo.OffsetToCaret(end);
  memo.SetSelectionRange(b.X, b.Y, e.X, e.Y);
  if (anchored) {
    const TCaretPos a = memo.OffsetToCaret(anchor);
    memo.SetSelectionAnchor(a.X, a.Y);
  }
}
}  // namespace

// ---- the character handler and the character commands

void TCustomMemoEx::KeyPress(char& Key) {
  // The key map took the key that led to this character.
  if (KeyHandled) {
    FKeyState.CharacterDropped();
    return;
  }
  if (FReadOnly) return;
  UpdateCaret(false);
  auto showCaret = Finally([this] { UpdateCaret(true); });
  TCustomControl::KeyPress(Key);  // OnKeyPress may change the character
  ExecuteCommand(static_cast<unsigned char>(Key));
}

void TCustomMemoEx::CharacterRefused() {
  if (KeyHandled) {
    FKeyState.CharacterDropped();  // the character of a bound key goes unseen, as any other would
    return;
  }
  if (!FReadOnly) MessageBeep(MB_OK);
}

void TCustomMemoEx::PerformCharCommand(TEditCommand Command, TCommandState&) {
  InsertChar(static_cast<char>(Command));
  Complete();  // InsertChar placed the caret
}

void TCustomMemoEx::InsertChar(char Ch) {
  const bool typed = static_cast<unsigned char>(Ch) >= 32;
  // The selection and the character that replaces it are one undo step, together with the
  // blanks that first make the caret position exist.
  const bool replacing = typed && HasSelection && (SelBegX != SelEndX || SelBegY != SelEndY);
  {
    TEditTransaction step(*this, replacing ? TEditTransaction::UndoStep : 0);
    FillToCaret(*this);
    if (!typed) return;
    // A shown list is completed before a character that ends the word is typed after it.
    if (!IsIdentifierChar(Ch)) CompletionKeyPressed(Ch);
    DeleteSelection();
    TypeAtCaret(Ch);
  }
  // A shown list is filtered by a character of the word once it stands in the text.
  if (IsIdentifierChar(Ch)) CompletionKeyPressed(Ch);
}

void TCustomMemoEx::TypeAtCaret(char Ch) {
  // No snapshot: a keystroke stays cheap, and lines below a rewrapped paragraph are painted.
  TEditTransaction edit(*this, TEditTransaction::Keystroke);
  std::string line = FLines->GetLineText(CaretY);
  // The caret stands inside its line or at its end, but past the right margin of a wrapped
  // paragraph the padding wraps away from it: there the character goes to the line's end.
  const int column = std::min(CaretX, static_cast<int>(line.size()));
  const TParagraphPos pos = FLines->CaretToParagraphPos(column, CaretY);
  const int paragraph = pos.Paragraph;
  int px = pos.X;
  int oldPieces = 0;
  TRewrittenPieces rewritten;

  // The paragraph is read in place: a typed character copies its visual line only.
  const TAutoChange change = FindAutoChange(FLines->GetParagraph(paragraph).Pieces.Text(), px, Ch);
  if (change.Accepted) {
    // The word (and in overwrite mode the character at the caret) gives way to the
    // replacement, as one undo step. The deletion is made before the insertion is
    // recorded: with word wrap the shorter paragraph may wrap differently, and each record
    // must hold its position in the text its undo finds.
    const int n = change.WordLength + (FInsertMode ? 0 : 1);
    const int removed = std::min(n, FLines->ParagraphLength(paragraph) - change.Start);
    oldPieces = FLines->GetParagraph(paragraph).PieceCount;
    const int start = FLines->ParagraphStartOffset(paragraph) + change.Start;
    TEditTransaction step(*this, TEditTransaction::UndoStep);
    AddUndo<TCaretUndo>(this, CaretX, CaretY);
    if (removed > 0) {
      const std::string gone = FLines->GetParagraph(paragraph).Pieces.Slice(static_cast<size_t>(change.Start),
                                                                            static_cast<size_t>(removed));
      step.Paired(start, removed, 0, [&] {
        TDeleteUndo* record = AddUndo<TDeleteUndo>(this, gone, 0, 0);
        FLines->ReplaceInParagraphQuiet(paragraph, change.Start, removed, {});
        const TCaretPos at = FLines->ParagraphPosToCaret(paragraph, change.Start);
        if (record) record->MoveTo(at.X, at.Y);
      });
    }
    if (!change.Replacement.empty()) {
      const TCaretPos at = FLines->ParagraphPosToCaret(paragraph, change.Start);
      step.Paired(start, 0, static_cast<int>(change.Replacement.size()), [&] {
        AddUndo<TInsertUndo>(this, change.Replacement, at.X, at.Y);
        FLines->ReplaceInParagraphQuiet(paragraph, change.Start, 0, change.Replacement);
      });
    }
    px = change.Start + static_cast<int>(change.Replacement.size());
  } else {
    const size_t at = static_cast<size_t>(column);
    std::string old;
    if (FInsertMode) {
      line.insert(at, 1, Ch);
    } else if (at < line.size()) {
      old = line.substr(at, 1);
      line[at] = Ch;
    } else {
      line += Ch;
    }
    oldPieces = FLines->GetParagraph(paragraph).PieceCount;
    const int offset = CaretToOffset(column, CaretY);
    edit.Paired(offset, static_cast<int>(old.size()), 1, [&] {
      if (FInsertMode)
        AddUndo<TInsertUndo>(this, std::string_view(&Ch, 1), column, CaretY);
      else
        AddUndo<TOverwriteUndo>(this, column, CaretY, old, std::string(1, Ch));
      FLines->PutLineTextQuiet(CaretY, line);
    });
    rewritten = FLines->LastRewrittenPieces();
    ++px;
  }

  edit.Paragraph(CaretY, paragraph, oldPieces, rewritten);
  // The caret follows the text, onto the next visual line when the paragraph rewrapped.
  const TCaretPos caret = FLines->ParagraphPosToCaret(paragraph, px);
  PlaceCaret(caret.X, caret.Y);
}

// ---- auto-change

const std::string* TCustomMemoEx::LookupAutoChange(const std::string& Word) {
  const std::string converted = ConvertCase(Word, 1);
  for (const TAutoChangeWord& entry : Completion().AutoChangeWords()) {
    if (entry.From.size() > converted.size()) break;  // sorted by length: nothing longer fits
    if (entry.From == converted) return &entry.To;
  }
  return nullptr;
}

TCustomMemoEx::TAutoChange TCustomMemoEx::FindAutoChange(const TParagraphText& Text, int PX, char Ch) {
  TAutoChange change;
  const auto& words = Completion().AutoChangeWords();
  if (!IsAutoChangeDelimiter(Ch) || words.empty()) return change;
  const int minLength = static_cast<int>(words.front().From.size());
  const int maxLength = static_cast<int>(words.back().From.size());
  const std::string typed(1, Ch);
  // The shortest word before the caret that is a whole word (at the paragraph start or
  // after a delimiter) and matches, alone or with the typed character.
  for (int b = PX - 1; b >= 0 && PX - b <= maxLength; --b) {
    std::string word;
    Text.AppendTo(word, static_cast<size_t>(b), static_cast<size_t>(PX - b));
    if (static_cast<int>(word.size()) < minLength) continue;
    bool withTyped = false;
    const std::string* to = LookupAutoChange(word);
    if (!to) {
      to = LookupAutoChange(word + typed);
      withTyped = to != nullptr;
    }
    if (!to || (b > 0 && !IsAutoChangeDelimiter(Text[static_cast<size_t>(b - 1)]))) continue;
    change.Accepted = true;
    change.Start = b;
    change.WordLength = PX - b;
    change.Replacement = *to;
    if (!withTyped) {
      // The typed character still follows, itself replaced when it has an entry.
      const std::string* typedTo = LookupAutoChange(typed);
      change.Replacement += typedTo ? *typedTo : typed;
    }
    return change;
  }
  if (const std::string* typedTo = LookupAutoChange(typed)) {
    change.Accepted = true;
    change.Start = PX;
    change.Replacement = *typedTo;
  }
  return change;
}

// ---- case conversion

std::string TCustomMemoEx::ConvertCase(const std::string& Text, uint8_t Conversion) {
  if (OnCaseConversion) return OnCaseConversion(this, Conversion, Text);
  if (Conversion > 1) return ToggleCase(Text);
  // The code page's tables: on the system's own code page they are its ANSI case calls.
  std::string result = Text;
  if (Conversion == 0)
    FCodePage.UpperInPlace(result);
  else
    FCodePage.LowerInPlace(result);
  return result;
}

std::string TCustomMemoEx::ToggleCase(const std::string& Text) const {
  // Letters of the document's code page swap case by its rules, as the upper and lower
  // case conversions do; one byte stays one byte. A letter whose other case does not come
  // back to it (the code page lacks it) stays as it is. A double-byte character is left
  // whole.
  std::string result = Text;
  for (size_t i = 0; i < result.size(); ++i) {
    char& c = result[i];
    if (FCodePage.IsLeadByte(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    const bool lower = FCodePage.IsLower(c);
    if (!lower && !FCodePage.IsUpper(c)) continue;
    const char toggled = lower ? FCodePage.Upper(c) : FCodePage.Lower(c);
    const char back = lower ? FCodePage.Lower(toggled) : FCodePage.Upper(toggled);
    if (back == c) c = toggled;
  }
  return result;
}
