// The completion engine on a real editor window: its settings, the auto-change pairs, the
// identifier and template completion and the replacement.
#include "editor/completion/completion.h"

#include <gtest/gtest.h>

#include "editor/completion/completion_list.h"
#include "platform/controls.h"
#include "tests/editor/editor_fixture.h"

namespace {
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
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].From, "teh");  // the lower-case conversion, shortest first
  EXPECT_EQ(words[0].To, "the");
  EXPECT_EQ(words[1].From, "alone");
  EXPECT_EQ(words[1].To, "");
  EXPECT_EQ(words[2].From, "becuase");

  // Changing the list itself, one line or the whole text, rebuilds the pairs.
  completion().AutoChange().Add("(c)=\xA9");
  ASSERT_EQ(completion().AutoChangeWords().size(), 4u);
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
  memo->OnCaseConversion = [](TObject*, uint8_t conversion, const std::string& text) {
    return conversion == 1 ? "<" + text + ">" : text;
  };
  completion().AutoChange().Add("Word=replacement");
  ASSERT_EQ(completion().AutoChangeWords().size(), 1u);
  EXPECT_EQ(completion().AutoChangeWords()[0].From, "<Word>");
}

TEST_F(CompletionTest, ClosingAHiddenListChangesNothing) {
  memo->SetText("alp");
  completion().Identifers().Add("alpha");
  completion().CloseList(false);
  completion().CloseList(true);  // nothing chosen: nothing completed
  EXPECT_FALSE(completion().ListShown());
  EXPECT_EQ(memo->Text(), "alp\r\n");
}
