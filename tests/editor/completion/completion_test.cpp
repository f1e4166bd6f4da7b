// The completion engine on a real editor window: its settings, the auto-change pairs, the
// identifier and template completion and the replacement.
#include "editor/completion/completion.h"

#include <gtest/gtest.h>

#include "editor/completion/completion_list.h"
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "platform/controls.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/key_input.h"

namespace {
// Drives the completion engine of a live editor, partly through direct calls and partly through
// keys sent to its window, and checks the text, caret, selection and undo records that result. The
// first tests start from empty lists and cover the defaults and the auto-change pairs. The later
// fixture adds identifier and template lines and a way to place text and caret in one step. Its
// tests mostly follow one path: place the text, open the list in a mode, move or filter the
// selection, then accept or cancel. All state hangs on the fixture's editor, so the order of steps
// within a test matters.
class CompletionTest : public EditorFixture {
 protected:
  TCompletion& completion() { return memo->Completion(); }
};
}  // namespace

TEST_F(CompletionTest, DefaultsAtConstruction) {
  TCompletion& c = completion();
  EXPECT_EQ(c.DropDownCount, 6);
  EXPECT_EQ(c.DropDownWidth, 300);
  EXPECT_FALSE(c.Enabled);
  EXPECT_EQ(c.Separator, "=");
  EXPECT_EQ(c.Identifers().Count(), 0);
  EXPECT_EQ(c.Templates().Count(), 0);
  EXPECT_EQ(c.AutoChange().Count(), 0);
  EXPECT_EQ(c.ItemHeight, 13);
  EXPECT_EQ(c.Interval(), 800u);
  // The delay is read from the engine and from its timer, because the two have to agree even
  // before anyone sets an interval.
  EXPECT_EQ(c.ShowTimer().Interval(), 800u);
  EXPECT_FALSE(c.ShowTimer().Enabled());
  EXPECT_EQ(c.ListBoxStyle, TListBoxStyle::lbStandard);
  EXPECT_EQ(c.CaretChar, '|');
  EXPECT_EQ(c.CRLF, "/n");
  EXPECT_FALSE(c.ListShown());
  EXPECT_EQ(c.Mode(), cmIdentifiers);
  EXPECT_EQ(c.CurrentIndex(), -1);
  // The list exists, hidden, owned by the editor and far to the left.
  EXPECT_FALSE(c.List().Visible());
  EXPECT_EQ(c.List().Owner(), memo.get());
  EXPECT_EQ(c.List().Left(), -1000);
  EXPECT_EQ(c.List().ItemHeight(), 13);
}

TEST_F(CompletionTest, AutoChangeIsParsedOnEveryChange) {
  TStringList lines;
  lines.Add("becuase=because");
  lines.Add("Teh=the");
  lines.Add("=skipped");
  lines.Add("alone");
  completion().SetAutoChange(lines);
  const auto& words = completion().AutoChangeWords();
  // Four lines give three pairs, since the one that starts with the separator has no word to
  // replace. Sorted by length they run teh (3), alone (5), becuase (7), whatever the order of the
  // lines.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].From, "teh");  // the lower-case conversion, shortest first
  EXPECT_EQ(words[0].To, "the");
  EXPECT_EQ(words[1].From, "alone");
  EXPECT_EQ(words[1].To, "");
  EXPECT_EQ(words[2].From, "becuase");

  // Changing the list itself, one line or the whole text, rebuilds the pairs.
  completion().AutoChange().Add("(c)=\xA9");
  // The pairs are fetched anew after each change instead of through words, which may refer to
  // storage that the rebuild has replaced.
  ASSERT_EQ(completion().AutoChangeWords().size(), 4u);
  // Only the length is checked: "(c)" and "teh" both have three characters, so either may stand at
  // index 1. The longer words keep fixed places after them, alone at 2 and becuase at 3.
  EXPECT_EQ(completion().AutoChangeWords()[1].From.size(), 3u);  // "(c)" beside "teh"
  EXPECT_EQ(completion().AutoChangeWords()[3].From, "becuase");
  completion().AutoChange().Delete(0);
  EXPECT_EQ(completion().AutoChangeWords().size(), 3u);
  completion().AutoChange().SetText("x=y\r\nabc=d\r\n");
  ASSERT_EQ(completion().AutoChangeWords().size(), 2u);
  EXPECT_EQ(completion().AutoChangeWords()[0].From, "x");
  EXPECT_EQ(completion().AutoChangeWords()[1].To, "d");
  completion().AutoChange().Clear();
  EXPECT_TRUE(completion().AutoChangeWords().empty());
}

TEST_F(CompletionTest, AutoChangeUsesTheHostsCaseConversion) {
  // The handler has to be in place before the line is added, because the pairs are built at that
  // moment. It marks only conversion 1, so the brackets in the result show both which conversion
  // was requested and that the host's answer is used as it comes.
  memo->OnCaseConversion = [](TObject*, uint8_t conversion, const std::string& text) {
    return conversion == 1 ? "<" + text + ">" : text;
  };
  completion().AutoChange().Add("Word=replacement");
  ASSERT_EQ(completion().AutoChangeWords().size(), 1u);
  EXPECT_EQ(completion().AutoChangeWords()[0].From, "<Word>");
}

TEST_F(CompletionTest, LoadedParsesThePairsWithTheLoadedSeparator) {
  // Loading sets the lines before the separator: the pairs are built again at the end.
  completion().AutoChange().Add("teh->the");
  // With "=" still in force the line holds no separator, so the whole of it becomes the word to
  // replace.
  ASSERT_EQ(completion().AutoChangeWords()[0].From, "teh->the");
  completion().Separator = "->";
  // Loaded comes after the new separator is assigned, so the same unchanged line is now cut into
  // teh and the.
  memo->Loaded();
  ASSERT_EQ(completion().AutoChangeWords().size(), 1u);
  EXPECT_EQ(completion().AutoChangeWords()[0].From, "teh");
  EXPECT_EQ(completion().AutoChangeWords()[0].To, "the");
}

TEST_F(CompletionTest, ClosingAHiddenListChangesNothing) {
  // The word fits the identifier added next, so a completion that ran by mistake would show in the
  // text.
  memo->SetText("alp");
  completion().Identifers().Add("alpha");
  completion().CloseList(false);
  completion().CloseList(true);  // nothing chosen: nothing completed
  EXPECT_FALSE(completion().ListShown());
  // Text ends the last line with a line break even though SetText was given none; the expected
  // texts below all include it.
  EXPECT_EQ(memo->Text(), "alp\r\n");
}

namespace {
// An editor holding a few identifier and template lines, focused, its caret placed by
// the text: a '#' in it marks the caret and is removed.
class CompletionFlowTest : public CompletionTest {
 protected:
  // The base set-up runs first because it provides the editor used here. Tests refer to the lines
  // by position, so their order counts: alpha 0, alphabet 1, beta 2, gamma 3, and likewise begin,
  // if, ifelse, while.
  void SetUp() override {
    CompletionTest::SetUp();
    // Keys sent by the tests must reach this editor, and the automatic list needs the focus too.
    // Pumping lets the focus change settle before a test begins.
    memo->SetFocus();
    Pump();
    TStringList ids;
    ids.Add("alpha=Alpha first");
    ids.Add("alphabet=Alphabet second");
    ids.Add("beta=Beta third");
    ids.Add("gamma");
    completion().SetIdentifers(ids);
    // A template line has three fields: name, description and body. In the body "/n" stands for a
    // line break and '|' for the caret, matching the engine's defaults.
    TStringList templates;
    templates.Add("begin=block=begin/n  |/nend");
    templates.Add("if=condition=if | then");
    templates.Add("ifelse=two ways=if | then/nelse");
    templates.Add("while=loop=while | do");
    completion().SetTemplates(templates);
  }
  void SetTextAndCaret(const std::string& text) {
    std::string plain;
    int x = 0, y = 0;
    for (size_t i = 0, line = 0, column = 0; i < text.size(); ++i) {
      if (text[i] == '#') {
        x = static_cast<int>(column);
        y = static_cast<int>(line);
        continue;
      }
      plain += text[i];
      if (text[i] == '\n') {
        ++line;
        column = 0;
      } else if (text[i] != '\r') {
        ++column;
      }
    }
    memo->SetText(plain);
    // The caret is placed after the text, since its position refers to the new lines.
    memo->PlaceCaret(x, y);
  }
  // Pumps after sending, so that a check on the next line already sees what the keys did.
  void Keys(KeyInput& keys) {
    keys.Send();
    Pump();
  }
  void Key(WORD key) {
    KeyInput keys;
    keys.Tap(key);
    Keys(keys);
  }
  TMemoExCompletionList& list() { return completion().List(); }
};
}  // namespace

TEST_F(CompletionFlowTest, IdentifierListStartsAtTheFirstLineThatFits) {
  struct Case {
    const char* text;
    int selected;
  } cases[] = {
      {"x := alp#", 0},
      {"x := alphab#", 1},
      {"x := ALPHA#", 0},
      {"x := b#", 2},
      {"x := alpx#", -1},
      {"x := #", -1},
      {"#", -1},
      {"x := alp# + 1", 0},
      {"x := al#pha", 0},  // a word running on
                           // past the caret
      {"g#", 3},
  };
  for (const Case& c : cases) {
    SetTextAndCaret(c.text);
    completion().DoCompletion(cmIdentifiers);
    EXPECT_TRUE(completion().ListShown()) << c.text;  // always shown when asked for
    // Identifier mode offers all four lines whatever the word is; only the selection depends on
    // it. Template mode narrows its candidates instead.
    EXPECT_EQ(completion().Candidates().Count(), 4) << c.text;
    EXPECT_EQ(completion().CurrentIndex(), c.selected) << c.text;
    EXPECT_EQ(list().ItemIndex(), c.selected) << c.text;
    EXPECT_TRUE(list().Showing()) << c.text;
    EXPECT_EQ(GetFocus(), memo->Handle()) << c.text << ": the list never takes the focus";
    completion().CloseList(false);
    EXPECT_FALSE(list().Showing()) << c.text;
  }
}

TEST_F(CompletionFlowTest, EnterAcceptsWithoutBreakingTheLine) {
  SetTextAndCaret("x := alp#\r\nnext");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_TRUE(completion().ListShown());
  Key(VK_RETURN);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_FALSE(list().Showing());
  // The second line shows that Enter was consumed: had the editor received it as well, there would
  // be an extra line break after alpha.
  EXPECT_EQ(memo->Text(), "x := alpha\r\nnext\r\n");
  EXPECT_EQ(memo->CaretX, 10);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(CompletionFlowTest, EscapeCancels) {
  SetTextAndCaret("x := alp#");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_TRUE(completion().ListShown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "x := alp\r\n");
  EXPECT_EQ(memo->CaretX, 8);
}

TEST_F(CompletionFlowTest, UpAndDownMoveInTheListNotTheCaret) {
  SetTextAndCaret("first\r\nx := alp#\r\nlast");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_EQ(completion().CurrentIndex(), 0);
  struct Step {
    WORD key;
    // Page Down from 1 stops at the last line, 3, and Page Up returns to 0: a page of six rows is
    // longer than the four lines, so both moves end at the edge of the list.
    int index;
  } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_NEXT, 3}, {VK_PRIOR, 0}, {VK_DOWN, 1}};
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(completion().CurrentIndex(), step.index) << "after key " << step.key;
    EXPECT_EQ(memo->CaretX, 8);
    EXPECT_EQ(memo->CaretY, 1);
  }
  Key(VK_RETURN);
  EXPECT_EQ(memo->Text(), "first\r\nx := alphabet\r\nlast\r\n");
  // The caret ends behind the inserted word: 5 columns of "x := " plus the 8 of alphabet.
  EXPECT_EQ(memo->CaretX, 13);
  EXPECT_EQ(memo->CaretY, 1);
}

// Ctrl+Space with each of its allocations failing in turn: either the list is shown and
// takes Up and Down, or nothing is shown, nothing counts as shown, and the keys move the
// caret as before; the text never changes.
TEST_F(CompletionFlowTest, ShowingTheListIsAllOrNothingWhenMemoryRunsOut) {
  for (TCompletionMode mode : {cmIdentifiers, cmTemplates}) {
    SCOPED_TRACE(mode == cmIdentifiers ? "identifiers" : "templates");
    SetTextAndCaret(mode == cmIdentifiers ? "first\r\nx := alp#\r\nlast" : "first\r\nx := i#\r\nlast");
    const std::string text = memo->Text();
    const TEditCommand command = mode == cmIdentifiers ? mcCompleteIdentifier : mcCompleteTemplate;
    // The text's index is built first (a lookup that finds no memory for it does without),
    // and the list's window is made again while the list is shown, as at its first showing.
    memo->Lines().GetLineText(1);
    list().DestroyHandle();
    const long ranThrough =
        failing_allocator::UntilItRunsThrough([&] { memo->ExecuteCommand(command); },
                                              [&](long n) {
                                                SCOPED_TRACE(n);
                                                EXPECT_FALSE(completion().ListShown());
                                                EXPECT_FALSE(list().Visible());
                                                EXPECT_EQ(memo->Text(), text);
                                                Key(VK_DOWN);
                                                EXPECT_EQ(memo->CaretY, 2) << "Down moves the caret";
                                                Key(VK_UP);
                                                EXPECT_EQ(memo->CaretY, 1);
                                                memo->PlaceCaret(mode == cmIdentifiers ? 8 : 6, 1);
                                                return !HasFailure();
                                              });
    ASSERT_GT(ranThrough, 1) << "showing the list allocates";
    ASSERT_TRUE(completion().ListShown());
    EXPECT_TRUE(list().Showing());
    const int index = completion().CurrentIndex();
    Key(VK_DOWN);
    EXPECT_EQ(completion().CurrentIndex(), index + 1) << "the shown list takes Down";
    EXPECT_EQ(memo->CaretY, 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(completion().ListShown());
  }
}

// ListKeyDown answers true when the list used the key and false when the editor should still
// handle it. Escape comes last because it closes the list that the other checks need.
TEST_F(CompletionFlowTest, OtherKeysGoOnToTheEditorWhileTheListIsShown) {
  SetTextAndCaret("x := alp#");
  completion().DoCompletion(cmIdentifiers);
  EXPECT_FALSE(completion().ListKeyDown(VK_LEFT));
  EXPECT_FALSE(completion().ListKeyDown('A'));
  EXPECT_TRUE(completion().ListShown());
  EXPECT_TRUE(completion().ListKeyDown(VK_DOWN));
  EXPECT_TRUE(completion().ListKeyDown(VK_ESCAPE));
  EXPECT_FALSE(completion().ListShown());
}

TEST_F(CompletionFlowTest, TypedCharactersFilterOrAccept) {
  SetTextAndCaret("x := a#");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_EQ(completion().CurrentIndex(), 0);
  // An identifier character after it was typed: the selection follows the word.
  SetTextAndCaret("x := b#");
  // KeyPressed inserts nothing. For a word character the text must already contain it, since the
  // selection follows the word read from the editor; that is why each text here is set before the
  // call.
  completion().KeyPressed('b');
  EXPECT_TRUE(completion().ListShown());
  EXPECT_EQ(completion().CurrentIndex(), 2);
  SetTextAndCaret("x := alphab#");
  completion().KeyPressed('b');
  EXPECT_EQ(completion().CurrentIndex(), 1);
  SetTextAndCaret("x := alpq#");
  completion().KeyPressed('q');
  EXPECT_EQ(completion().CurrentIndex(), -1);
  EXPECT_TRUE(completion().ListShown());
  // Backspace filters again.
  SetTextAndCaret("x := alp#");
  completion().KeyPressed('\b');
  EXPECT_EQ(completion().CurrentIndex(), 0);
  // Another character, before it is typed, accepts the chosen line.
  completion().KeyPressed(' ');
  EXPECT_FALSE(completion().ListShown());
  // No blank follows alpha because only the engine was told of it. The next test sends a real key
  // and gets the blank too.
  EXPECT_EQ(memo->Text(), "x := alpha\r\n");
  EXPECT_EQ(memo->CaretX, 10);
}

TEST_F(CompletionFlowTest, KeysTypedIntoTheShownListFilterItAndABlankAccepts) {
  SetTextAndCaret("x := alphab#");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_EQ(completion().CurrentIndex(), 1);
  struct Step {
    // The steps build on one another, each starting from the text the last one left. Letter keys
    // are given by their virtual key codes, which are the capitals; without Shift they type small
    // letters.
    WORD key;
    const char* text;
    int index;
  } steps[] = {
      {VK_BACK, "x := alpha\r\n", 0},  // Backspace deletes and filters again
      {VK_BACK, "x := alph\r\n", 0},
      {'Q', "x := alphq\r\n", -1},  // nothing fits: nothing chosen, the list stays
      {VK_BACK, "x := alph\r\n", 0},
      {'A', "x := alpha\r\n", 0},
      {'B', "x := alphab\r\n", 1},  // the selection follows the word
  };
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_TRUE(completion().ListShown()) << step.text;
    EXPECT_EQ(memo->Text(), step.text);
    EXPECT_EQ(completion().CurrentIndex(), step.index) << step.text;
    EXPECT_EQ(completion().Candidates().Count(), 4) << "the candidates are not refilled";
  }
  // A blank completes the chosen line first and then follows it.
  Key(VK_SPACE);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "x := alphabet \r\n");
  // Five columns, eight for alphabet and one for the blank, which is typed after the replacement
  // has moved the caret.
  EXPECT_EQ(memo->CaretX, 14);
}

TEST_F(CompletionFlowTest, AcceptingWithNothingChosenCompletesNothing) {
  SetTextAndCaret("x := zz#");
  completion().DoCompletion(cmIdentifiers);
  ASSERT_EQ(completion().CurrentIndex(), -1);
  Key(VK_RETURN);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "x := zz\r\n");
}

TEST_F(CompletionFlowTest, NoWordBeforeTheCaretInsertsAtTheCaret) {
  const char* cases[] = {"#rest", "x := #rest", "x := alp #", "foo(#)"};
  const char* expected[] = {"alpharest\r\n", "x := alpharest\r\n", "x := alp alpha\r\n", "foo(alpha)\r\n"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SetTextAndCaret(cases[i]);
    completion().DoCompletion(cmIdentifiers);
    // With no word to match, nothing is selected on opening, and accepting would then change
    // nothing, so a line has to be chosen by hand.
    completion().SetCurrentIndex(0);
    completion().CloseList(true);
    // In "x := #rest" the word starts at the caret instead of reaching it from the left, so it is
    // kept and alpha goes in front of it.
    EXPECT_EQ(memo->Text(), expected[i]) << cases[i];
  }
}

TEST_F(CompletionFlowTest, TheWholeWordAtTheCaretIsReplaced) {
  struct Case {
    const char* text;
    const char* expected;
    int caretX;
  } cases[] = {
      {"x := al#pha + 1", "x := alpha + 1\r\n", 10},  // the word runs on past the caret
      {"x := alp#,y", "x := alpha,y\r\n", 10},
      {"(alp#)", "(alpha)\r\n", 6},
      {"  Alp#", "  alpha\r\n", 7},
  };
  for (const Case& c : cases) {
    SetTextAndCaret(c.text);
    completion().DoCompletion(cmIdentifiers);
    // For "al#pha" the match uses the part behind the caret as well. Replacing only "al" would
    // leave "alphapha".
    ASSERT_EQ(completion().CurrentIndex(), 0) << c.text;
    Key(VK_RETURN);
    EXPECT_EQ(memo->Text(), c.expected) << c.text;
    // The caret goes to the end of the inserted word, not the end of the line: in "(alp#)" that is
    // 1 + 5 = 6, before the closing bracket.
    EXPECT_EQ(memo->CaretX, c.caretX) << c.text;
  }
}

TEST_F(CompletionFlowTest, ControlCharactersAroundTheWordStay) {
  // A tab belongs to words but is no part of the word being completed: it stays, and the
  // template's lines are indented to where the word itself starts.
  struct Case {
    TCompletionMode mode;
    const char* text;
    const char* expected;
    int caretX, caretY;
  } cases[] = {
      {cmIdentifiers, "\talp#", "\talpha\r\n", 6, 0},
      {cmIdentifiers, "x := \talp# + 1", "x := \talpha + 1\r\n", 11, 0},
      {cmTemplates, "\tbegi#", "\tbegin\r\n   \r\n end\r\n", 3, 1},
  };
  for (const Case& c : cases) {
    SetTextAndCaret(c.text);
    completion().DoCompletion(c.mode);
    // The template case uses "begi", not the full name, because an exact name would complete at
    // once and leave no list to choose from.
    ASSERT_TRUE(completion().ListShown()) << c.text;
    completion().SetCurrentIndex(0);
    completion().CloseList(true);
    EXPECT_EQ(memo->Text(), c.expected) << c.text;
    // For the template the word starts at column 1, just after the tab. The second line thus gets
    // one blank of indentation and the two of the body, which puts the caret at column 3.
    EXPECT_EQ(memo->CaretX, c.caretX) << c.text;
    EXPECT_EQ(memo->CaretY, c.caretY) << c.text;
    // A single undo must bring back the tab and the partial word together. The marker is taken out
    // of the expected text because it never reached the editor.
    memo->UndoBuffer().Undo();
    std::string original = c.text;
    original.erase(original.find('#'), 1);
    EXPECT_EQ(memo->Text(), original + "\r\n") << c.text;
  }
}

TEST_F(CompletionFlowTest, TheCompletionIsUndoneInOneStep) {
  SetTextAndCaret("x := alp# + 1");
  completion().DoCompletion(cmIdentifiers);
  Key(VK_DOWN);
  Key(VK_RETURN);
  ASSERT_EQ(memo->Text(), "x := alphabet + 1\r\n");
  // The old word's removal and the new one's insertion have to form one undo record; otherwise
  // this single step would leave a half-finished line. The caret returns to column 8, where it
  // stood before.
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Text(), "x := alp + 1\r\n");
  EXPECT_EQ(memo->CaretX, 8);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(CompletionFlowTest, TemplateOverSeveralLinesIndentedLikeItsLine) {
  // The word starts at column 4: the body's lines are indented by four blanks.
  SetTextAndCaret("    begin#\r\nafter");
  completion().DoCompletion(cmTemplates);
  EXPECT_FALSE(completion().ListShown());  // an exact name completes at once
  EXPECT_EQ(memo->Text(), "    begin\r\n      \r\n    end\r\nafter\r\n");
  // Four blanks of indentation plus the two that precede the caret marker in the body.
  EXPECT_EQ(memo->CaretX, 6);
  EXPECT_EQ(memo->CaretY, 1);
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Text(), "    begin\r\nafter\r\n");
  EXPECT_EQ(memo->CaretX, 9);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(CompletionFlowTest, TemplateListOffersTheFittingTemplates) {
  struct Case {
    const char* text;
    int candidates;
    int selected;
  } cases[] = {
      {"x#", 4, -1},   // nothing fits: all of them, nothing chosen
      {"i#", 2, 0},    // if and ifelse
      {"whi#", 1, 0},  // while
      {"#", 4, -1},
  };
  for (const Case& c : cases) {
    SetTextAndCaret(c.text);
    completion().DoCompletion(cmTemplates);
    EXPECT_TRUE(completion().ListShown()) << c.text;
    EXPECT_EQ(completion().Mode(), cmTemplates);
    // The candidates are narrowed only if something fits. A word that fits no template, or no word
    // at all, offers all four with none selected.
    EXPECT_EQ(completion().Candidates().Count(), c.candidates) << c.text;
    EXPECT_EQ(completion().CurrentIndex(), c.selected) << c.text;
    completion().CloseList(false);
  }
  SetTextAndCaret("  i#");
  completion().DoCompletion(cmTemplates);
  Key(VK_DOWN);
  Key(VK_RETURN);
  // Both blanks around the removed caret marker stay, hence the gap before then. The caret stands
  // between them, at 2 + 3 = 5.
  EXPECT_EQ(memo->Text(), "  if  then\r\n  else\r\n");
  EXPECT_EQ(memo->CaretX, 5);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(CompletionFlowTest, LettersOfTheCodePageMatchWithoutRegardToCase) {
  // A host conversion that leaves the case alone: the Cyrillic letters still match in
  // either case (the text is Windows-1251).
  memo->OnCaseConversion = [](TObject*, uint8_t, const std::string& text) { return text; };
  TStringList ids;
  ids.Add("beta");
  ids.Add("\xC0\xEB\xFC\xF4\xE0=Alpha");  // Alpha in capitals and small letters
  completion().SetIdentifers(ids);
  TStringList templates;
  templates.Add("\xCD\xE0\xF7\xE0\xEB\xEE=start=body");  // Start, likewise
  completion().SetTemplates(templates);

  SetTextAndCaret("\xE0\xCB\xFC#");
  completion().DoCompletion(cmIdentifiers);
  // With beta in front, the expected index is 1, which neither a failed match (-1) nor a plain
  // default of 0 could produce.
  EXPECT_EQ(completion().CurrentIndex(), 1);
  completion().CloseList(false);
  // The same word in other cases is the template's name: completed at once.
  SetTextAndCaret("x \xED\xC0\xD7\xC0\xCB\xCE#");
  completion().DoCompletion(cmTemplates);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "x body\r\n");
}

TEST_F(CompletionFlowTest, HandlersCancelOrRewrite) {
  int asked = 0;
  bool cancel = true;
  // The handler reads cancel by reference, so changing the variable later changes its answer
  // without installing it again. The sender is the editor, not the engine.
  memo->OnCompletionIdentifer = [&](TObject* sender, bool& Cancel) {
    EXPECT_EQ(sender, memo.get());
    ++asked;
    Cancel = cancel;
  };
  SetTextAndCaret("alp#");
  completion().DoCompletion(cmIdentifiers);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(completion().ListShown());
  cancel = false;
  completion().DoCompletion(cmIdentifiers);
  EXPECT_TRUE(completion().ListShown());
  // A handler that cancels while the list is shown closes it on the next typed character.
  cancel = true;
  completion().KeyPressed('a');
  EXPECT_FALSE(completion().ListShown());
  // The text is still as placed: closing by the handler accepts nothing, and KeyPressed itself
  // adds no character.
  EXPECT_EQ(memo->Text(), "alp\r\n");

  cancel = false;
  std::string id, text;
  // The handler receives the word being replaced and the chosen text, here alp and alpha, and what
  // it returns is inserted. The caret follows the returned text, so it lands at 7, not 5.
  memo->OnPreprocessCompletion = [&](TObject*, const std::string& ID, const std::string& Text) {
    id = ID;
    text = Text;
    return Text + "()";
  };
  completion().DoCompletion(cmIdentifiers);
  Key(VK_RETURN);
  EXPECT_EQ(id, "alp");
  EXPECT_EQ(text, "alpha");
  EXPECT_EQ(memo->Text(), "alpha()\r\n");
  EXPECT_EQ(memo->CaretX, 7);
}

TEST_F(CompletionFlowTest, NothingInAReadOnlyEditorOrFromEmptyLists) {
  SetTextAndCaret("alp#");
  memo->SetReadOnly(true);
  completion().DoCompletion(cmIdentifiers);
  completion().DoCompletion(cmTemplates);
  EXPECT_FALSE(completion().ListShown());
  // Writing is allowed again so that the empty lists alone keep the second half from opening
  // anything. Empty lists differ from a word without a match, which still shows the list.
  memo->SetReadOnly(false);
  completion().Identifers().Clear();
  completion().Templates().Clear();
  completion().DoCompletion(cmIdentifiers);
  completion().DoCompletion(cmTemplates);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "alp\r\n");
}

TEST_F(CompletionFlowTest, TemplateAfterABlankIsIndentedToTheCaret) {
  struct Case {
    const char* text;
    const char* expected;
    int caretX, caretY;
  } cases[] = {
      {"ab #", "ab begin\r\n     \r\n   end\r\n", 5, 1},
      {"ab #\r\nnext", "ab begin\r\n     \r\n   end\r\nnext\r\n", 5, 1},
      {"#", "begin\r\n  \r\nend\r\n", 2, 1},
  };
  for (const Case& c : cases) {
    SetTextAndCaret(c.text);
    completion().DoCompletion(cmTemplates);
    ASSERT_TRUE(completion().ListShown()) << c.text;
    completion().SetCurrentIndex(0);  // begin
    completion().CloseList(true);
    // The body is indented to the caret's column, 3 after "ab ", not to the start of the line. The
    // middle line therefore has 3 + 2 blanks and end has 3.
    EXPECT_EQ(memo->Text(), c.expected) << c.text;
    EXPECT_EQ(memo->CaretX, c.caretX) << c.text;
    EXPECT_EQ(memo->CaretY, c.caretY) << c.text;
  }
}

TEST_F(CompletionFlowTest, ReadOnlyEditorNeverCompletes) {
  completion().Enabled = true;
  // Enabled and a short interval rule out the other reasons for the timer to stay off, which
  // leaves only the read-only state.
  completion().SetInterval(20);
  // Backspace in a read-only editor deletes nothing and arms no timer.
  SetTextAndCaret("alp#");
  memo->SetReadOnly(true);
  Key(VK_BACK);
  EXPECT_FALSE(completion().ShowTimer().Enabled());
  // Even when asked by the timer, no list opens.
  completion().ShowList(cmIdentifiers, true);
  EXPECT_FALSE(completion().ListShown());
  // A list shown before the editor became read-only completes nothing.
  memo->SetReadOnly(false);
  completion().DoCompletion(cmIdentifiers);
  ASSERT_TRUE(completion().ListShown());
  memo->SetReadOnly(true);
  Key(VK_RETURN);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "alp\r\n");
  // The count covers the whole test: neither the refused Backspace nor the refused completion may
  // leave a record to undo.
  EXPECT_EQ(memo->UndoBuffer().Count(), 0);
}

TEST_F(CompletionFlowTest, InvalidModeRaisesAndLeavesEverything) {
  SetTextAndCaret("alp#");
  completion().SetMode(static_cast<TCompletionMode>(7));
  const int updateCount = memo->UpdateCount();
  const int records = memo->UndoBuffer().Count();
  try {
    completion().CompleteWith("alpha");
    FAIL() << "no error";
  } catch (const EMemoExError& e) {
    EXPECT_STREQ(e.what(), "Invalid MemoEx Completion Mode");
  }
  EXPECT_EQ(memo->Text(), "alp\r\n");
  EXPECT_EQ(memo->UpdateCount(), updateCount);
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
}

TEST_F(CompletionFlowTest, TimerOpensTheIdentifierListAfterTyping) {
  completion().SetInterval(30);
  // Polls for up to 100 rounds of 10 ms, about a second, and stops as soon as the list appears.
  // Pumping in each round gives the timer its chance to fire.
  auto waitForList = [&] {
    for (int i = 0; i < 100 && !completion().ListShown(); ++i) {
      Sleep(10);
      Pump();
    }
  };
  // Disabled: a typed character never arms it.
  SetTextAndCaret("alp#");
  completion().KeyPressed('p');
  EXPECT_FALSE(completion().ShowTimer().Enabled());
  // Here the wait is expected to run its full length, far beyond the 30 ms interval, so the
  // absence of a list means more than a late timer.
  waitForList();
  EXPECT_FALSE(completion().ListShown());

  completion().Enabled = true;
  // The template mode of the last completion does not carry over: the timer lists
  // identifiers.
  SetTextAndCaret("whi#");
  completion().DoCompletion(cmTemplates);
  completion().CloseList(false);
  SetTextAndCaret("alp#");
  completion().KeyPressed('p');
  EXPECT_TRUE(completion().ShowTimer().Enabled());
  waitForList();
  EXPECT_TRUE(completion().ListShown());
  EXPECT_EQ(completion().Mode(), cmIdentifiers);
  EXPECT_EQ(completion().CurrentIndex(), 0);
  EXPECT_FALSE(completion().ShowTimer().Enabled());  // one attempt per arming
  completion().CloseList(false);

  // Unasked, the list opens only for a word that fits a line without matching it.
  for (const char* text : {"alpha#", "zzz#", "x #"}) {
    // The three texts cover the three refusals: alpha is already a complete name, zzz fits no
    // line, and after "x " there is no word before the caret.
    SetTextAndCaret(text);
    completion().KeyPressed('a');
    // A fixed wait of about 200 ms, several times the interval, because there is no event to wait
    // for when nothing should open.
    for (int i = 0; i < 20; ++i) {
      Sleep(10);
      Pump();
    }
    EXPECT_FALSE(completion().ListShown()) << text;
    // The timer is off even though it opened nothing, so a refused attempt is not repeated until
    // another character is typed.
    EXPECT_FALSE(completion().ShowTimer().Enabled()) << text;
  }
}

TEST_F(CompletionFlowTest, NoAutomaticListOnceTheEditorLostTheFocus) {
  completion().SetInterval(30);
  completion().Enabled = true;
  SetTextAndCaret("alp#");
  completion().KeyPressed('p');
  ASSERT_TRUE(completion().ShowTimer().Enabled());
  // The focus is taken away only after the timer was armed, so the focus must still count when the
  // delay ends, not just when the character is typed.
  SetFocus(nullptr);
  Pump();
  for (int i = 0; i < 20; ++i) {
    Sleep(10);
    Pump();
  }
  EXPECT_FALSE(completion().ListShown());
  // This holds whether losing the focus stops the timer or the timer fires once and gives up.
  EXPECT_FALSE(completion().ShowTimer().Enabled());
}

// The interval keeps its default of 800 ms, long enough that the timer should not run out by
// itself before the check. Left types no character, so nothing arms it again after the key has
// stopped it.
TEST_F(CompletionFlowTest, AKeyDownStopsTheDelay) {
  completion().Enabled = true;
  SetTextAndCaret("alp#");
  completion().KeyPressed('p');
  ASSERT_TRUE(completion().ShowTimer().Enabled());
  Key(VK_LEFT);
  EXPECT_FALSE(completion().ShowTimer().Enabled());
}
