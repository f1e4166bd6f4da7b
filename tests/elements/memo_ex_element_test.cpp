/*
 * Builds an editor element on a form element and checks the real controls behind them: placement,
 * wrapping, destruction, and a key handler that throws. PlaceEditor makes the pair, and the test
 * bodies reach the editor through the element's Memo and the form through its Form. Names are
 * counted per process, so each body runs in its own and can rely on MemoEx1 being free. A failed
 * Check or CheckEq prints and lets the body go on, so later lines must not depend on an earlier
 * check having passed.
 */
#include <memory>
#include <string>
#include <vector>

#include "elements/memo_ex_element.h"
#include "elements/simple_form.h"
#include "own_process.h"
#include "platform/forms.h"
#include "tests/support/key_input.h"

namespace {

// Members are destroyed in reverse order, so the editor element goes before the form element whose
// carrier it was given.
struct TPlaced {
  std::unique_ptr<TZinvoSimpleForm> form;
  std::unique_ptr<TZinvoMemoExVCL> memo;
};

// A form element and an editor element on it, as a schema makes them.
TPlaced PlaceEditor(const std::string& text) {
  ShareInitialization();
  WinVCLInitialization();
  TPlaced placed;
  placed.form = std::make_unique<TZinvoSimpleForm>(nullptr);
  TZinvoSimpleForm& form = *placed.form;
  form.Width = 534;
  form.Height = 412;
  form.Visible = form.Enabled = true;
  form.FontRec = MakeFontRec("MS Sans Serif", 14, 0, 0, 1);
  // The form is initialised before the editor element is constructed, so the carrier passed to it
  // already holds the real form.
  form.Init();
  placed.memo = std::make_unique<TZinvoMemoExVCL>(form.Carrier.get());
  TZinvoMemoExVCL& memo = *placed.memo;
  memo.Left = 15;
  memo.Top = 10;
  // Size and text go in through Properties, while position and anchors are set on the element
  // itself. All of it has to be in place before Init, which makes the editor from it.
  memo.Properties.Width = 495;
  memo.Properties.Height = 345;
  memo.AnchorLeft = memo.AnchorTop = memo.AnchorRight = memo.AnchorBottom = true;
  memo.Visible = memo.Enabled = true;
  memo.Properties.Text = text;
  memo.Init();
  return placed;
}

TEST(MemoExElement, TheFirstEditorIsNamedMemoEx1AndPlacedOnTheParentsControl) {
  IN_OWN_PROCESS([] {
    TPlaced placed = PlaceEditor("one\r\ntwo");
    TMemoEx* memo = placed.memo->Memo.get();
    TForm* form = placed.form->Form;
    CheckEq(memo->Name(), std::string("MemoEx1"), "name");
    int index = ControlList->IndexOf("MemoEx1");
    Check(index >= 0 && ControlList->Objects(index) == memo, "registered as MemoEx1");
    Check(placed.memo->ParentControl == form, "ParentControl is the form");
    Check(memo->Owner() == form && memo->Parent() == form, "owned by and placed on the form");
    Check(placed.memo->Carrier->Control == memo, "the carrier holds the editor");
    Check(placed.memo->WindowHandle == memo->Handle(), "WindowHandle");
    Check(GetParent(memo->Handle()) == form->Handle(), "child window of the form");
    CheckEq(memo->Left(), 15, "left");
    CheckEq(memo->Top(), 10, "top");
    CheckEq(memo->Width(), 495, "width");
    CheckEq(memo->Height(), 345, "height");
    CheckEq(int(memo->Anchors()), int(akLeft | akTop | akRight | akBottom), "anchors");
    CheckEq(memo->Lines().Count(), 2, "paragraphs");
    // The last paragraph went in without a line break but comes back with one.
    CheckEq(memo->Text(), std::string("one\r\ntwo\r\n"), "text");
    // The description defaults.
    Check(memo->WordWrap() && memo->InsertMode() && !memo->ReadOnly(), "wrap on, insert on, not read-only");
    CheckEq(memo->RightMargin(), 80, "right margin");
    CheckEq(memo->RightMarginColor(), clSilver, "right margin colour");
    Check(memo->RightMarginVisible(), "right margin visible");
    CheckEq(memo->Color(), clWindow, "colour");
    CheckEq(memo->GutterColor(), clBtnFace, "gutter colour");
    Check(memo->AutoIndent && memo->SmartTab && memo->WantTabs && memo->CursorBeyondEOL &&
              !memo->CursorBeyondEOF,
          "stored flags");
    Check(memo->TabStop(), "tab stop");
    // ParentFont gives the control's font the form's; the editor paints with its own.
    CheckEq(memo->TControl::Font().Name(), std::string("MS Sans Serif"), "control font");
    // Which name is right depends on the fonts installed on the machine.
    Check(memo->Font().Name() == "Consolas" || memo->Font().Name() == "Courier New", "editor font");

    // Both further elements are declared after placed, so they are destroyed before the form they
    // sit on.
    auto second = std::make_unique<TZinvoMemoExVCL>(placed.form->Carrier.get());
    second->Init();
    CheckEq(second->Memo->Name(), std::string("MemoEx2"), "second name");
    auto named = std::make_unique<TZinvoMemoExVCL>(placed.form->Carrier.get());
    named->Name = "Notes";
    named->Init();
    CheckEq(named->Memo->Name(), std::string("Notes"), "given name");
  });
}

TEST(MemoExElement, TextIsWrappedAtTheRightMarginByTheTimeInitEnds) {
  IN_OWN_PROCESS([] {
    std::string paragraph;
    // Ten words of 6 characters and twenty of 7, spaces included, make 200 characters without a
    // line break. At a right margin of 80 that cannot fit on one visual line.
    for (int i = 0; i < 30; ++i) paragraph += "word" + std::to_string(i) + " ";
    TPlaced placed = PlaceEditor(paragraph);
    TMemoEx* memo = placed.memo->Memo.get();
    CheckEq(memo->Lines().Count(), 1, "paragraphs");
    Check(memo->Lines().VisualLineCount() > 1, "the long paragraph is cut into visual lines");
  });
}

TEST(MemoExElement, DestructorFreesTheEditorAndLeavesTheForm) {
  IN_OWN_PROCESS([] {
    TPlaced placed = PlaceEditor("text");
    // Both values are read before the reset, because placed.memo is null afterwards.
    HWND editor = placed.memo->Memo->Handle();
    TForm* form = placed.form->Form;
    placed.memo.reset();
    Check(!IsWindow(editor), "the editor window is gone");
    CheckEq(form->ComponentCount(), 0, "the form owns nothing any more");
    CheckEq(form->ControlCount(), 0, "the form holds no control");
    Check(IsWindow(form->Handle()) != 0, "the form stays");

    // Its name stays in the control list but leads nowhere: an element that names it as
    // its parent stays where it was placed.
    int index = ControlList->IndexOf("MemoEx1");
    Check(index >= 0 && ControlList->Objects(index) == nullptr, "MemoEx1 is listed without its freed editor");
    auto child = std::make_unique<TZinvoMemoExVCL>(placed.form->Carrier.get());
    child->ParentName = "MemoEx1";
    // The name is found but has no object behind it, so this 5, which would mean client alignment,
    // must not reach AlignCode.
    child->AlignInParent = 5;
    child->Init();
    Check(child->Memo->Parent() == form, "the element naming the freed editor as parent stays on the form");
    CheckEq(int(child->AlignCode), 0, "align code");
  });
}

// An error raised while a key is handled (here by a host's handler of the editor's key
// point) reaches the user as a message; the program goes on with its text intact.
TEST(MemoExElement, AnErrorRaisedByAKeyPressIsShownAndTheEditorGoesOn) {
  IN_OWN_PROCESS([] {
    TPlaced placed = PlaceEditor("one\r\ntwo");
    TMemoEx* memo = placed.memo->Memo.get();
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const std::exception& e) { shown.push_back(e.what()); };
    int keys = 0;
    placed.memo->onKeyDown.Handler = [&](TData&, uint16_t) {
      // The count rises before the throw, so the failing press is counted too: the first throws at
      // 1, the second passes at 2.
      if (++keys == 1) throw EMemoExError(SRedoNotImplemented);
    };
    EnableDispatch();
    placed.form->Form->Show();
    memo->SetFocus();
    // Drains the messages from showing and focusing, so the key arrives at an editor that is ready
    // for it.
    Application->ProcessMessages();
    KeyInput().Tap(VK_F2).Send();
    Application->ProcessMessages();
    CheckEq(shown.size(), size_t{1}, "messages shown");
    // The check above does not stop the body, so an empty list has to be skipped here.
    if (!shown.empty()) CheckEq(shown[0], std::string("Redo not yet implemented"), "message");
    Check(IsWindow(memo->Handle()) != 0, "the editor window stays");
    CheckEq(memo->Text(), std::string("one\r\ntwo\r\n"), "text");
    KeyInput().Tap(VK_F2).Send();
    Application->ProcessMessages();
    CheckEq(keys, 2, "key presses seen");
    CheckEq(shown.size(), size_t{1}, "messages shown after the second key");
    // Dispatch goes off while keys still exists, so the handler that refers to it cannot run
    // during the teardown that follows.
    DisableDispatch();
  });
}

}  // namespace
