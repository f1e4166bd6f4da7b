#pragma once
// The text rules of completion, free of any window: fields of the list lines, the word
// before the caret, prefix matching, the auto-change pairs, template expansion and where
// the drop-down list goes. Case conversion comes from the caller (the editor's ConvertCase
// with the lower-case conversion), so these build and test without an editor.
#include <functional>
#include <string>
#include <vector>

#include "platform/strings.h"

// A string list that reports every change once its updates are over.
class TNotifyStringList : public TStringList {
 public:
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  TNotifyEvent OnChange;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  void Changed();
};

// Converts a text for matching; the editor passes its lower-case conversion.
using TCaseConverter = std::function<std::string(const std::string& Text)>;

// The characters that filter a shown list instead of closing it: backspace (8), the
// digits, the letters A to Z and a to z, and the underscore.
bool IsIdentifierChar(char C);

// Field Index of a list line, fields cut at each Separator (field 0 is before the first).
// Empty for a negative Index, for Index 0 of a line that starts with the separator, for a
// field that does not exist and for a field that begins with the separator. Index 0 of a
// line without separator is the whole line.
std::string GetField(const std::string& Text, int Index, const std::string& Separator);

// The word through 1-based position Column of Line: empty when Column is outside the
// line, the single character when it is a word delimiter. With the caret column it is the
// word that ends at or runs through the caret.
std::string WordAtColumn(const std::string& Line, int Column);

// Text without blanks and control characters at either end.
std::string TrimBlanks(const std::string& Text);

// 0 when Line starts with Word, both converted and compared without regard to case;
// an empty Word matches every line.
int ComparePrefix(const TCaseConverter& Convert, const std::string& Line, const std::string& Word);
bool SameWord(const TCaseConverter& Convert, const std::string& A, const std::string& B);
// The first line of List that starts with Word; -1 when none.
int FindFirstMatch(const TCaseConverter& Convert, const TStrings& List, const std::string& Word);

// One auto-change pair: the typed word (already converted) and its replacement.
struct TAutoChangeWord {
  std::string From;
  std::string To;
};
// The pairs of the auto-change lines (field 0 the word, field 1 the replacement), lines
// with an empty word skipped, sorted by the length of From, shortest first.
std::vector<TAutoChangeWord> ParseAutoChangeLines(const TStrings& Lines, const std::string& Separator,
                                                  const TCaseConverter& Convert);

// A template body made ready to insert: each line-break marker becomes CR LF followed by
// Indent blanks, every caret marker is removed, and CaretOffset is where the first caret
// marker stood in the result (the end of the result when there is none).
struct TExpandedTemplate {
  std::string Text;
  int CaretOffset = 0;
};
TExpandedTemplate ExpandTemplate(const std::string& Body, const std::string& LineBreakMarker,
                                 char CaretMarker, int Indent);

// Where the drop-down list goes: under the caret line, or above it when the list would
// run past the bottom of the screen and fits above.
struct TListPlacementInput {
  int CellLeft = 0, CellTop = 0;  // the cell under the caret, in the editor's client area
  int OriginX = 0, OriginY = 0;   // the editor's client origin on the screen
  int BorderX = 1, BorderY = 1;   // system border width and height
  int ItemCount = 0;
  int DropDownCount = 6;
  int DropDownWidth = 300;  // 0: the editor's width plus two borders
  int ItemHeight = 13;
  int CellHeight = 0;
  int EditorWidth = 0;
  int ScreenHeight = 0;
};
struct TListPlacement {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TListPlacement&) const = default;
};
TListPlacement PlaceCompletionList(const TListPlacementInput& In);
