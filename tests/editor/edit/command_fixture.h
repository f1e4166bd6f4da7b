#pragma once
// A focused editor window driven by real key input and by commands, with the helpers the
// command tests share: the visual lines, a selection, one undo step.
#include <string>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_input.h"
#include "tests/support/selection.h"

class CommandFixture : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetFocus();
    Pump();
    memo->OnChange = [this](TObject*) { ++changes; };
  }
  // Sends the keys to the focused editor and lets it handle them (and what they post).
  void Send(KeyInput& keys) {
    keys.Send();
    Pump();
    Pump();
  }
  void Keys(WORD key, int times = 1, bool ctrl = false, bool shift = false) {
    KeyInput input;
    for (int i = 0; i < times; ++i) input.Press(key, ctrl, false, shift);
    Send(input);
  }
  // Runs a command as a posted one would, then what it posted.
  void Command(TEditCommand command) {
    memo->ExecuteCommand(command);
    Pump();
  }
  void Caret(int x, int y) { memo->PlaceCaret(x, y); }
  void Select(int begX, int begY, int endX, int endY) {
    SetSelection(*memo, begX, begY, endX, endY);
    memo->PlaceCaret(endX, endY);
  }
  std::vector<std::string> VisualLines() {
    std::vector<std::string> lines;
    for (int y = 0; y < memo->Lines().VisualLineCount(); ++y) lines.push_back(memo->Lines().GetLineText(y));
    return lines;
  }
  std::vector<std::string> Paragraphs() {
    std::vector<std::string> lines;
    for (int i = 0; i < memo->Lines().Count(); ++i) lines.push_back(memo->Lines().Get(i));
    return lines;
  }
  using Lines = std::vector<std::string>;
  int changes = 0;
};
