// The one-pass intake of outside text against its rules applied one after another.
#include "editor/edit/text_intake.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The rules as written, each its own pass: the text up to its NUL, then the control
// characters made blanks, then the line breaks made CR LF (a lead byte takes its trail).
std::string OneRuleAtATime(std::string text, const TTextIntake& how) {
  if (how.StopAtNul) text = text.substr(0, text.find('\0'));
  if (how.BlankControls)
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') c = ' ';
  if (!how.NormalizeBreaks) return text;
  CPINFO info{};
  const bool wide = GetCPInfo(how.CodePage, &info) && info.MaxCharSize > 1;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else if (wide && IsDBCSLeadByteEx(how.CodePage, static_cast<BYTE>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Take(const std::string& text, const TTextIntake& how) {
  std::string out;
  EXPECT_TRUE(TakeText(text, how, out, false));
  return out;
}

TEST(TextIntake, OnePassGivesWhatTheRulesGiveOneAfterAnother) {
  // Bytes that matter to some rule, in long random texts (so that the eight-byte steps
  // meet them at every place in a word), and in every treatment, in a single-byte and a
  // double-byte code page.
  const std::string alphabet = std::string("ab \r\n\t\x01\x1f\x81\x82\xe0\xff", 12) + std::string(1, '\0');
  std::mt19937 random(7);
  std::vector<std::string> texts = {"",         "plain text", "a\r",           "\r\r\n\n",
                                    "\x81\n\n", "\x81",       "\x81\x01x\r\n", std::string("\x81\0\n", 3)};
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Mostly plain letters, as a real text is.
      text += random() % 3 ? 'x' : alphabet[random() % alphabet.size()];
    }
    texts.push_back(text);
  }
  for (UINT codePage : {1251u, 932u})
    for (int flags = 0; flags < 8; ++flags) {
      TTextIntake how;
      how.StopAtNul = flags & 1;
      how.BlankControls = flags & 2;
      how.NormalizeBreaks = flags & 4;
      how.CodePage = codePage;
      for (const std::string& text : texts)
        ASSERT_EQ(Take(text, how), OneRuleAtATime(text, how))
            << "code page " << codePage << ", treatment " << flags << ", text of " << text.size();
    }
}

TEST(TextIntake, AnUnchangedTextIsLeftToTheCaller) {
  TTextIntake how;
  how.StopAtNul = how.BlankControls = how.NormalizeBreaks = true;
  std::string out = "old";
  EXPECT_FALSE(TakeText("one\r\ntwo", how, out, true));
  EXPECT_EQ(out, "");
  for (const std::string& changed : {std::string("one\ntwo"), std::string("a\tb"), std::string("ab\0c", 4)}) {
    EXPECT_TRUE(TakeText(changed, how, out, true)) << changed;
    EXPECT_EQ(out, OneRuleAtATime(changed, how));
  }
}

}  // namespace
