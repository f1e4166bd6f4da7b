#pragma once
// A stand-in for the editor control: it holds the state the store reads and records every
// call the store makes, in order, as short text lines.
#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "editor/text/store_editor.h"
#include "platform/classes.h"

class TRecordingEditor : public TObject, public TStoreEditor {
 public:
  bool WordWrap = true;
  int RightMargin = 80;
  int UpdateCount = 0;  // the editor's update lock, as a test sets it
  THoldCount Holds;     // the quiet holds the store takes
  int CaretX = 0;
  int CaretY = 0;
  bool Loading = false;
  int ColumnCapacity = 512;
  std::vector<std::string> Calls;

  // A store owned by this editor, as the control owns its Lines.
  TEditorStrings Lines;

  TRecordingEditor() { Lines.Editor = this; }

  bool GetWordWrap() const override { return WordWrap; }
  int GetRightMargin() const override { return RightMargin; }
  int GetUpdateCount() const override { return UpdateCount + Holds.Value(); }
  THoldCount& QuietHolds() override { return Holds; }
  int GetCaretX() const override { return CaretX; }
  int GetCaretY() const override { return CaretY; }
  bool IsLoading() const override { return Loading; }
  void LinesChanged() override { Calls.push_back("LinesChanged"); }
  void FireChange(TObject* sender) override {
    Calls.push_back(sender == &Lines ? "OnChange(Lines)" : "OnChange(?)");
  }
  void MoveCaret(int x, int y) override {
    Calls.push_back("MoveCaret(" + std::to_string(x) + "," + std::to_string(y) + ")");
    CaretX = x;
    CaretY = y;
  }
  void PlaceCaret(int x, int y) override {
    Calls.push_back("PlaceCaret(" + std::to_string(x) + "," + std::to_string(y) + ")");
    CaretX = x;
    CaretY = y;
  }
  void ClearUndo() override { Calls.push_back("ClearUndo"); }
  int GetColumnCapacity() const override { return ColumnCapacity; }
  void SetColumnCapacity(int value) override {
    Calls.push_back("SetColumnCapacity(" + std::to_string(value) + ")");
    ColumnCapacity = value;
  }
  void AddReLineUndo(int x, int y, const std::string& text) override {
    std::string shown = text == "\r\n" ? "CRLF" : std::to_string(text.size()) + " blanks";
    Calls.push_back("ReLineUndo(" + std::to_string(x) + "," + std::to_string(y) + "," + shown + ")");
  }
  TObject* AsSender() override { return this; }

  // The calls recorded since the last TakeCalls.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(Calls);
    return calls;
  }
};
