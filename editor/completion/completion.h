#pragma once
// The completion engine: identifier, template and auto-change lists. It offers the lines
// of a list that fit the word before the caret in a drop-down list and replaces that word
// by the chosen one; identifier completion may also open by itself a moment after typing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// windows.h first, so that its renamed entry points are seen alike everywhere.
#include "platform/list_box.h"

#include "editor/text/completion_rules.h"
#include "platform/strings.h"

class TCustomMemoEx;
class TMemoExCompletionList;
class TTimer;

enum TCompletionMode : uint8_t { cmIdentifiers = 0, cmTemplates = 1 };

inline constexpr const char* SInvalidCompletionMode = "Invalid MemoEx Completion Mode";

class TCompletion : public TObject {
 public:
  explicit TCompletion(TCustomMemoEx* editor);
  ~TCompletion() override;

  // ---- published properties
  int DropDownCount = 6;
  int DropDownWidth = 300;  // 0: the editor's width plus two border widths
  bool Enabled = false;     // typing arms ShowTimer
  std::string Separator = "=";
  int ItemHeight = 13;
  TListBoxStyle ListBoxStyle = TListBoxStyle::lbStandard;
  char CaretChar = '|';
  std::string CRLF = "/n";
  // The lists; assigning copies the lines. Identifier lines: name=display text; template
  // lines: name=description=body; auto-change lines: word=replacement.
  TStrings& Identifers() { return *FIdentifers; }
  void SetIdentifers(const TStrings& value);
  TStrings& Templates() { return *FTemplates; }
  void SetTemplates(const TStrings& value);
  TStrings& AutoChange() { return *FAutoChange; }
  void SetAutoChange(const TStrings& value);
  unsigned Interval() const;
  void SetInterval(unsigned value);

  // ---- state the editor reads
  bool ListShown() const { return FListShown; }
  TCompletionMode Mode() const { return FMode; }
  // The auto-change pairs, sorted by the length of From.
  const std::vector<TAutoChangeWord>& AutoChangeWords() const { return FAutoChangeWords; }
  // The lines offered in the list.
  const TStrings& Candidates() const { return *FCandidates; }
  TTimer& ShowTimer() { return *FShowTimer; }
  TMemoExCompletionList& List() { return *FList; }

  // ---- operations
  // Starts a completion (mcCompleteIdentifier, mcCompleteTemplate); nothing when read-only.
  void DoCompletion(TCompletionMode Mode);
  // Fills, selects and shows the list; without Force only when the word fits a line
  // without matching it exactly.
  void ShowList(TCompletionMode Mode, bool Force);
  // Hides the list; completes with the chosen line when accepting.
  void CloseList(bool Accept);
  // A typed character: filters or closes a shown list, or arms ShowTimer.
  void KeyPressed(char Ch);
  // A key while the list is shown: Enter, Escape, Page Up/Down and Up/Down; true when taken.
  bool ListKeyDown(uint16_t Key);
  // Replaces the word at the caret by Text (an identifier, or a template body), as one
  // undo step. EMemoExError "Invalid MemoEx Completion Mode" for a mode of neither kind.
  void CompleteWith(const std::string& Text);
  // Rebuilds AutoChangeWords from AutoChange.
  void ParseAutoChange();
  int CurrentIndex() const;
  void SetCurrentIndex(int i);
  // Sets the mode directly (the list's drawing and CompleteWith follow it).
  void SetMode(TCompletionMode value) { FMode = value; }

 private:
  TStrings& SourceList();
  TCaseConverter Converter() const;       // the editor's lower-case conversion
  TCaseConverter MatchConverter() const;  // the same, then folded for matching
  std::string WordBeforeCaret() const;
  void FillCandidates();
  bool SelectMatch();
  void RefreshSelection();
  bool AskCancel(TCompletionMode mode);

  TCustomMemoEx* Editor;
  std::unique_ptr<TMemoExCompletionList> FList;
  std::unique_ptr<TNotifyStringList> FIdentifers;
  std::unique_ptr<TNotifyStringList> FTemplates;
  std::unique_ptr<TNotifyStringList> FAutoChange;
  std::unique_ptr<TStringList> FCandidates;
  std::vector<TAutoChangeWord> FAutoChangeWords;
  TCompletionMode FMode = cmIdentifiers;
  TCompletionMode AutoMode = cmIdentifiers;
  bool FListShown = false;
  int SavedIndex = -1;
  std::unique_ptr<TTimer> FShowTimer;
};
