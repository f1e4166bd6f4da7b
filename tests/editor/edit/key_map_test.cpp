// The key map: the default bindings entry by entry, exact shift-state lookups, list order,
// and README.md's table of default keys.
#include "editor/edit/key_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editor/edit/commands.h"
#include "tests/editor/edit/key_table.h"

namespace {

// The default bindings as the editor documents them, in the order they are added.
const std::vector<std::pair<std::string, std::string>> kDefaultBindings = {
    {"Left", "mcLeft"},
    {"Right", "mcRight"},
    {"Up", "mcUp"},
    {"Down", "mcDown"},
    {"Shift+Left", "mcSelLeft"},
    {"Shift+Right", "mcSelRight"},
    {"Shift+Up", "mcSelUp"},
    {"Shift+Down", "mcSelDown"},
    {"Home", "mcLineStart"},
    {"Shift+Home", "mcSelLineStart"},
    {"Ctrl+Home", "mcEditorTop"},
    {"Ctrl+Shift+Home", "mcSelEditorTop"},
    {"End", "mcLineEnd"},
    {"Shift+End", "mcSelLineEnd"},
    {"Ctrl+End", "mcEditorBottom"},
    {"Ctrl+Shift+End", "mcSelEditorBottom"},
    {"Ctrl+Left", "mcWordLeft"},
    {"Ctrl+Right", "mcWordRight"},
    {"Ctrl+Shift+Left", "mcSelWordLeft"},
    {"Ctrl+Shift+Right", "mcSelWordRight"},
    {"Ctrl+A", "mcSelectAll"},
    {"Ctrl+Page Up", "mcWindowTop"},
    {"Ctrl+Page Down", "mcWindowBottom"},
    {"Page Up", "mcPageUp"},
    {"Page Down", "mcPageDown"},
    {"Shift+Page Up", "mcSelPageUp"},
    {"Shift+Page Down", "mcSelPageDown"},
    {"Ctrl+Up", "mcScrollUp"},
    {"Ctrl+Down", "mcScrollDown"},
    {"Insert", "mcToggleInsert"},
    {"Enter", "mcBreakLine"},
    {"Backspace", "mcBackspace"},
    {"Shift+Backspace", "mcBackspace"},
    {"Ctrl+Backspace", "mcDeleteWordLeft"},
    {"Delete", "mcDelete"},
    {"Tab", "mcTab"},
    {"Shift+Tab", "mcBackTab"},
    {"Ctrl+Delete", "mcDeleteSelection"},
    {"Ctrl+Insert", "mcCopy"},
    {"Shift+Delete", "mcCut"},
    {"Shift+Insert", "mcPaste"},
    {"Ctrl+C", "mcCopy"},
    {"Ctrl+X", "mcCut"},
    {"Ctrl+V", "mcPaste"},
    {"Ctrl+Shift+0", "mcSetBookmark0"},
    {"Ctrl+Shift+1", "mcSetBookmark1"},
    {"Ctrl+Shift+2", "mcSetBookmark2"},
    {"Ctrl+Shift+3", "mcSetBookmark3"},
    {"Ctrl+Shift+4", "mcSetBookmark4"},
    {"Ctrl+Shift+5", "mcSetBookmark5"},
    {"Ctrl+Shift+6", "mcSetBookmark6"},
    {"Ctrl+Shift+7", "mcSetBookmark7"},
    {"Ctrl+Shift+8", "mcSetBookmark8"},
    {"Ctrl+Shift+9", "mcSetBookmark9"},
    {"Ctrl+0", "mcGotoBookmark0"},
    {"Ctrl+1", "mcGotoBookmark1"},
    {"Ctrl+2", "mcGotoBookmark2"},
    {"Ctrl+3", "mcGotoBookmark3"},
    {"Ctrl+4", "mcGotoBookmark4"},
    {"Ctrl+5", "mcGotoBookmark5"},
    {"Ctrl+6", "mcGotoBookmark6"},
    {"Ctrl+7", "mcGotoBookmark7"},
    {"Ctrl+8", "mcGotoBookmark8"},
    {"Ctrl+9", "mcGotoBookmark9"},
    {"Ctrl+K, 0", "mcSetBookmark0"},
    {"Ctrl+K, Ctrl+0", "mcSetBookmark0"},
    {"Ctrl+K, 1", "mcSetBookmark1"},
    {"Ctrl+K, Ctrl+1", "mcSetBookmark1"},
    {"Ctrl+K, 2", "mcSetBookmark2"},
    {"Ctrl+K, Ctrl+2", "mcSetBookmark2"},
    {"Ctrl+K, 3", "mcSetBookmark3"},
    {"Ctrl+K, Ctrl+3", "mcSetBookmark3"},
    {"Ctrl+K, 4", "mcSetBookmark4"},
    {"Ctrl+K, Ctrl+4", "mcSetBookmark4"},
    {"Ctrl+K, 5", "mcSetBookmark5"},
    {"Ctrl+K, Ctrl+5", "mcSetBookmark5"},
    {"Ctrl+K, 6", "mcSetBookmark6"},
    {"Ctrl+K, Ctrl+6", "mcSetBookmark6"},
    {"Ctrl+K, 7", "mcSetBookmark7"},
    {"Ctrl+K, Ctrl+7", "mcSetBookmark7"},
    {"Ctrl+K, 8", "mcSetBookmark8"},
    {"Ctrl+K, Ctrl+8", "mcSetBookmark8"},
    {"Ctrl+K, 9", "mcSetBookmark9"},
    {"Ctrl+K, Ctrl+9", "mcSetBookmark9"},
    {"Ctrl+Q, 0", "mcGotoBookmark0"},
    {"Ctrl+Q, Ctrl+0", "mcGotoBookmark0"},
    {"Ctrl+Q, 1", "mcGotoBookmark1"},
    {"Ctrl+Q, Ctrl+1", "mcGotoBookmark1"},
    {"Ctrl+Q, 2", "mcGotoBookmark2"},
    {"Ctrl+Q, Ctrl+2", "mcGotoBookmark2"},
    {"Ctrl+Q, 3", "mcGotoBookmark3"},
    {"Ctrl+Q, Ctrl+3", "mcGotoBookmark3"},
    {"Ctrl+Q, 4", "mcGotoBookmark4"},
    {"Ctrl+Q, Ctrl+4", "mcGotoBookmark4"},
    {"Ctrl+Q, 5", "mcGotoBookmark5"},
    {"Ctrl+Q, Ctrl+5", "mcGotoBookmark5"},
    {"Ctrl+Q, 6", "mcGotoBookmark6"},
    {"Ctrl+Q, Ctrl+6", "mcGotoBookmark6"},
    {"Ctrl+Q, 7", "mcGotoBookmark7"},
    {"Ctrl+Q, Ctrl+7", "mcGotoBookmark7"},
    {"Ctrl+Q, 8", "mcGotoBookmark8"},
    {"Ctrl+Q, Ctrl+8", "mcGotoBookmark8"},
    {"Ctrl+Q, 9", "mcGotoBookmark9"},
    {"Ctrl+Q, Ctrl+9", "mcGotoBookmark9"},
    {"Ctrl+Z", "mcUndo"},
    {"Alt+Backspace", "mcUndo"},
    {"Ctrl+Space", "mcCompleteIdentifier"},
    {"Ctrl+J", "mcCompleteTemplate"},
    {"Ctrl+Q, R", "mcEditorTop"},
    {"Ctrl+Q, C", "mcEditorBottom"},
    {"Ctrl+Q, S", "mcLineStart"},
    {"Ctrl+Q, D", "mcLineEnd"},
    {"Ctrl+Q, E", "mcWindowTop"},
    {"Ctrl+Q, X", "mcWindowBottom"},
    {"Ctrl+Q, T", "mcWindowTop"},
    {"Ctrl+Q, U", "mcWindowBottom"},
    {"Ctrl+T", "mcDeleteWord"},
    {"Ctrl+N", "mcBreakLine"},
    {"Ctrl+Y", "mcDeleteLine"},
    {"Ctrl+K, Ctrl+T", "mcSelectWord"},
    {"Ctrl+K, Ctrl+O", "mcUpperCaseBlock"},
    {"Ctrl+K, Ctrl+N", "mcLowerCaseBlock"},
    {"Ctrl+O, Ctrl+U", "mcToggleCaseBlock"},
    {"Ctrl+K, Ctrl+R", "mcInsertBlock"},
    {"Ctrl+K, Ctrl+W", "mcSaveBlock"},
    {"Ctrl+Shift+R", "mcRecordMacro"},
    {"Ctrl+P", "mcPlayMacro"},
};

// Rows are compared by index, so a binding that moves fails just like one that changes. The
// comparison runs on the text of BindingKeys and CommandText, so a change in how either prints a
// key or command shows up here too.
TEST(KeyMapTest, DefaultBindingsAreTheDocumentedOnesInOrder) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  const auto& bindings = keyboard.Bindings();
  // Has to be an ASSERT: the loop indexes kDefaultBindings with positions of the keyboard's list,
  // and a longer list would read past the table's end.
  ASSERT_EQ(bindings.size(), kDefaultBindings.size());
  int singles = 0, chords = 0;
  for (size_t i = 0; i < bindings.size(); ++i) {
    // Counts from 1, so a failure names the same row number that the raw-field test below passes
    // to its fields helper.
    SCOPED_TRACE("binding " + std::to_string(i + 1));
    EXPECT_EQ(BindingKeys(*bindings[i]), kDefaultBindings[i].first);
    EXPECT_EQ(CommandText(bindings[i]->Command), kDefaultBindings[i].second);
    // A SecondKey of 0 marks a single key. Its second shift state must then be ksNone, which is
    // checked on the raw field rather than left to the printed text.
    if (bindings[i]->SecondKey == 0) {
      EXPECT_EQ(bindings[i]->SecondShift, ksNone);
      ++singles;
    } else {
      ++chords;
    }
  }
  // The two counts add up to 127, the size LoadDefaultKeysReplacesWhatWasThere expects, so a new
  // default binding changes the table, one of these counts and that size.
  EXPECT_EQ(singles, 73);
  // 40 of these are the digit chords: ten digits, after Ctrl+K and after Ctrl+Q, each with and
  // without Ctrl on the digit. The other 14 are eight letters after Ctrl+Q, five after Ctrl+K, and
  // Ctrl+O, Ctrl+U.
  EXPECT_EQ(chords, 54);
}

// The raw fields behind a few of the rows above: key codes, shift bits and command numbers.
TEST(KeyMapTest, BindingsCarryKeyCodesShiftBitsAndCommandNumbers) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  const auto& b = keyboard.Bindings();
  using Fields = std::tuple<int, int, int, int, int>;  // command, key 1, shift 1, key 2, shift 2
  // Rows count from 1, so fields(12) reads b[11]. The index is not checked, so a row must lie
  // between 1 and the number of bindings.
  auto fields = [&](int row) {
    const TEditKey& k = *b[row - 1];
    return Fields{k.Command, k.FirstKey, k.FirstShift, k.SecondKey, k.SecondShift};
  };
  // The rows are positions in the default list: a binding inserted ahead of one of them shifts it
  // and every later row used here. In the shift columns 1 is Shift, 2 is Alt and 4 is Ctrl, added
  // together, so Ctrl+Shift is 5.
  EXPECT_EQ(fields(1), (Fields{257, 37, 0, 0, 0}));     // Left
  EXPECT_EQ(fields(12), (Fields{286, 36, 5, 0, 0}));    // Ctrl+Shift+Home
  EXPECT_EQ(fields(22), (Fields{274, 33, 4, 0, 0}));    // Ctrl+Page Up
  EXPECT_EQ(fields(31), (Fields{357, 13, 0, 0, 0}));    // Enter
  EXPECT_EQ(fields(48), (Fields{385, 51, 5, 0, 0}));    // Ctrl+Shift+3
  // Letters and digits are stored as their character codes: 'K' is 75 and '3' is 51. This row and
  // the next carry the same command and differ only in the second shift state, 0 against 4.
  EXPECT_EQ(fields(71), (Fields{385, 75, 4, 51, 0}));   // Ctrl+K, 3
  EXPECT_EQ(fields(72), (Fields{385, 75, 4, 51, 4}));   // Ctrl+K, Ctrl+3
  EXPECT_EQ(fields(106), (Fields{376, 8, 2, 0, 0}));    // Alt+Backspace
  EXPECT_EQ(fields(107), (Fields{402, 32, 4, 0, 0}));   // Ctrl+Space
  EXPECT_EQ(fields(120), (Fields{273, 75, 4, 84, 4}));  // Ctrl+K, Ctrl+T
  EXPECT_EQ(fields(126), (Fields{404, 82, 5, 0, 0}));   // Ctrl+Shift+R
}

// Shift states compare for exact equality; a chord's first key answers mcChordPrefix.
TEST(KeyMapTest, FindCommandMatchesTheExactShiftState) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  // An expected value of 0 means that nothing is bound to the key in that shift state.
  struct Case {
    uint16_t key;
    TKeyShift shift;
    uint16_t expected;
  };
  // Most bound keys stand beside near misses. Ctrl+X cuts, but X with Ctrl+Shift or alone finds
  // nothing, and R is bound with Ctrl+Shift but not with Ctrl. The bookmark commands are numbered
  // in a row, so digit 3 is the command for digit 0 plus 3. The last row asks for key 0, the value
  // that marks an absent second key, and it must match no binding.
  const Case cases[] = {
      {vkLeft, ksNone, mcLeft},
      {vkLeft, ksCtrl, mcWordLeft},
      {vkLeft, ksCtrl | ksShift, mcSelWordLeft},
      {vkLeft, ksAlt, 0},
      {'X', ksCtrl, mcCut},
      {'X', ksCtrl | ksShift, 0},
      {'X', ksNone, 0},
      {'R', ksCtrl | ksShift, mcRecordMacro},
      {'R', ksCtrl, 0},
      {'3', ksCtrl, mcGotoBookmark0 + 3},
      {'3', ksCtrl | ksShift, mcSetBookmark0 + 3},
      {'3', ksNone, 0},
      {vkBack, ksAlt, mcUndo},
      {vkBack, ksShift, mcBackspace},
      {vkBack, ksCtrl | ksAlt, 0},
      {vkTab, ksCtrl, 0},
      {vkReturn, ksNone, mcBreakLine},
      {'K', ksCtrl, mcChordPrefix},
      {'Q', ksCtrl, mcChordPrefix},
      {'O', ksCtrl, mcChordPrefix},
      {'K', ksNone, 0},
      {'K', ksCtrl | ksShift, 0},
      {0, ksNone, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyboard.FindCommand(c.key, c.shift), c.expected) << KeyText(c.key, c.shift);
}

// The second key's shift state is as strict as the first's: Ctrl+K, Ctrl+T is a chord, while
// Ctrl+K, T is not.
TEST(KeyMapTest, FindChordCommandMatchesAllFourFields) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  struct Case {
    uint16_t key1;
    TKeyShift shift1;
    uint16_t key2;
    TKeyShift shift2;
    uint16_t expected;
  };
  // Digit chords answer with or without Ctrl on the digit because each form has its own binding,
  // not because the lookup is lenient; with Shift on the digit it finds nothing. The last row gets
  // the second key right and drops Ctrl from the first.
  const Case cases[] = {
      {'K', ksCtrl, 'T', ksCtrl, mcSelectWord},
      {'K', ksCtrl, 'T', ksNone, 0},
      {'K', ksCtrl, 'T', ksCtrl | ksShift, 0},
      {'Q', ksCtrl, 'R', ksNone, mcEditorTop},
      {'Q', ksCtrl, 'R', ksCtrl, 0},
      {'K', ksCtrl, '3', ksNone, mcSetBookmark0 + 3},
      {'K', ksCtrl, '3', ksCtrl, mcSetBookmark0 + 3},
      {'K', ksCtrl, '3', ksShift, 0},
      {'Q', ksCtrl, '9', ksCtrl, mcGotoBookmark0 + 9},
      {'O', ksCtrl, 'U', ksCtrl, mcToggleCaseBlock},
      {'O', ksCtrl, 'U', ksNone, 0},
      {'K', ksCtrl, vkEscape, ksNone, 0},
      {'K', ksCtrl, 17, ksCtrl, 0},  // Ctrl pressed again on its own
      {'K', ksNone, 'T', ksCtrl, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyboard.FindChordCommand(c.key1, c.shift1, c.key2, c.shift2), c.expected)
        << KeyText(c.key1, c.shift1) << ", " << KeyText(c.key2, c.shift2);
}

// Single keys and chords share one list: whichever binding of a key came first decides.
TEST(KeyMapTest, TheFirstBindingOfAKeyDecides) {
  // Relies on a new TKeyboard holding no default bindings: they give Ctrl+A to mcSelectAll, which
  // would come first and hide mcLeft.
  TKeyboard keyboard;
  keyboard.AddKey(mcLeft, 'A', ksCtrl);
  keyboard.AddChord(mcSelectAll, 'A', ksCtrl, 'B', ksNone);
  keyboard.AddKey(mcRight, 'A', ksCtrl);
  // The later mcRight on the same key does not replace mcLeft, nor does the chord that starts with
  // Ctrl+A turn the answer into mcChordPrefix.
  EXPECT_EQ(keyboard.FindCommand('A', ksCtrl), mcLeft);
  // The chord lookup passes over the single-key bindings of Ctrl+A, so the chord is still found
  // behind one.
  EXPECT_EQ(keyboard.FindChordCommand('A', ksCtrl, 'B', ksNone), mcSelectAll);

  keyboard.ClearKeys();
  EXPECT_TRUE(keyboard.Bindings().empty());
  EXPECT_EQ(keyboard.FindCommand('A', ksCtrl), 0);
  // The same key with the order turned round: now the chord comes first, and Ctrl+A answers as a
  // prefix although mcLeft is bound to it as well.
  keyboard.AddChord(mcSelectAll, 'A', ksCtrl, 'B', ksNone);
  keyboard.AddKey(mcLeft, 'A', ksCtrl);
  EXPECT_EQ(keyboard.FindCommand('A', ksCtrl), mcChordPrefix);
  keyboard.AddChord(mcUndo, 'A', ksCtrl, 'B', ksNone);
  EXPECT_EQ(keyboard.FindChordCommand('A', ksCtrl, 'B', ksNone), mcSelectAll);
}

TEST(KeyMapTest, LoadDefaultKeysReplacesWhatWasThere) {
  TKeyboard keyboard;
  // Plain A has no default binding, so finding this one after the load would mean the old list had
  // survived.
  keyboard.AddKey(mcUndo, 'A', ksNone);
  keyboard.LoadDefaultKeys();
  // A second load that appended instead of replacing would leave 254 bindings.
  keyboard.LoadDefaultKeys();
  EXPECT_EQ(keyboard.Bindings().size(), 127u);
  EXPECT_EQ(keyboard.FindCommand('A', ksNone), 0);
}

// The key state through key sequences: the first key of a chord waits for the second, the
// next key ends the chord whatever it is, and the character of every key the map took is
// dropped, that of an unbound key not.
TEST(KeyMapTest, KeyStateFollowsChordsAndHandledKeys) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  struct TKey {
    uint16_t Key;
    TKeyShift Shift;
  };
  struct Case {
    const char* name;
    std::vector<TKey> keys;
    uint16_t command;  // of the last key
    // handled tells whether the map took the last key, so that its character is to be dropped;
    // pending tells whether a chord still waits for its second key.
    bool handled, pending;
  };
  // Command 0 alone does not tell whether a key was taken: an unbound A gives 0 and keeps its
  // character, while T after Ctrl+K gives 0 and loses it. In the last case Escape ends the chord,
  // so A is looked up as a first key again and must come out unhandled.
  const Case cases[] = {
      {"a bound key", {{vkLeft, ksNone}}, mcLeft, true, false},
      {"an unbound key", {{'A', ksNone}}, 0, false, false},
      {"a chord's first key", {{'K', ksCtrl}}, mcChordPrefix, true, true},
      {"Ctrl+K, Ctrl+T", {{'K', ksCtrl}, {'T', ksCtrl}}, mcSelectWord, true, false},
      {"Ctrl+K, T: no chord, dropped", {{'K', ksCtrl}, {'T', ksNone}}, 0, true, false},
      {"Ctrl+Q, R", {{'Q', ksCtrl}, {'R', ksNone}}, mcEditorTop, true, false},
      {"a key after a dropped chord", {{'K', ksCtrl}, {vkEscape, ksNone}, {'A', ksNone}}, 0, false, false},
  };
  for (const Case& c : cases) {
    TKeyState state;
    uint16_t command = 0;
    // The caller chooses the lookup: while ChordPending is set the key goes to SecondKey,
    // otherwise to FirstKey. No character is reported between the keys, so each call has to set
    // KeyHandled afresh for its own key.
    for (const TKey& k : c.keys)
      command = state.ChordPending ? state.SecondKey(keyboard, k.Key, k.Shift)
                                   : state.FirstKey(keyboard, k.Key, k.Shift);
    EXPECT_EQ(command, c.command) << c.name;
    EXPECT_EQ(state.KeyHandled, c.handled) << c.name;
    EXPECT_EQ(state.ChordPending, c.pending) << c.name;
    // Only KeyHandled is cleared. The character of a chord's first key can arrive before the
    // second key is pressed, and clearing ChordPending with it would lose the chord.
    state.CharacterDropped();
    EXPECT_FALSE(state.KeyHandled) << c.name << ": its character came";
    EXPECT_EQ(state.ChordPending, c.pending) << c.name << ": a character leaves the chord waiting";
  }
  // A chord's second key looks the chord up by the first key's code and shift state.
  TKeyState state;
  // FirstKey stores the key and its shift state, since SecondKey is given only the second key and
  // needs all four values for FindChordCommand.
  state.FirstKey(keyboard, 'O', ksCtrl);
  EXPECT_EQ(state.ChordKey, 'O');
  EXPECT_EQ(state.ChordShift, ksCtrl);
  EXPECT_EQ(state.SecondKey(keyboard, 'U', ksCtrl), mcToggleCaseBlock);
  state.TakeKey();
  EXPECT_TRUE(state.KeyHandled) << "a key the handler took itself";
}

// No two bindings share their keys, no key is both bound alone and the start of a chord,
// and the chords start with Ctrl+K, Ctrl+Q or Ctrl+O.
TEST(KeyMapTest, DefaultBindingsAreUnambiguous) {
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  // Insertion into the set fails for a repeated combination of the four fields, and the message
  // then prints the keys of the later binding.
  std::set<std::tuple<int, int, int, int>> seen;
  std::set<std::pair<int, int>> singles, chordStarts;
  for (const auto& b : keyboard.Bindings()) {
    EXPECT_TRUE(seen.insert({b->FirstKey, b->FirstShift, b->SecondKey, b->SecondShift}).second)
        << BindingKeys(*b);
    (b->SecondKey == 0 ? singles : chordStarts).insert({b->FirstKey, b->FirstShift});
  }
  // If a key were in both sets, list order would decide whether it ran its command or began a
  // chord, as TheFirstBindingOfAKeyDecides shows.
  for (const auto& start : chordStarts) EXPECT_EQ(singles.count(start), 0u);
  // The set folds all 54 chords into their distinct first keys, so a chord with a new first key
  // fails here until it is added to the expected set.
  EXPECT_EQ(chordStarts, (std::set<std::pair<int, int>>{{'K', ksCtrl}, {'O', ksCtrl}, {'Q', ksCtrl}}));
}

#ifdef README_PATH
// README.md's "Default keys" section carries the table that the key map itself prints.
TEST(KeyMapTest, ReadmeTableMatchesTheDefaultBindings) {
  std::ifstream readme(README_PATH);
  // Stops here when the file cannot be opened; otherwise the failure would look like an empty,
  // outdated table.
  ASSERT_TRUE(readme) << README_PATH;
  std::string line, table;
  bool inSection = false;
  while (std::getline(readme, line)) {
    // Any second-level heading opens or closes the section, while a "### " heading does not match
    // the prefix and leaves it as it is. The title must match exactly, so even a trailing space
    // would keep the section closed.
    if (line.rfind("## ", 0) == 0) inSection = line == "## Default keys";
    // Every line of the section that starts with a bar is collected, so a second table there would
    // break the comparison. getline strips the newline, which is put back to match the printed
    // table.
    if (inSection && line.rfind("|", 0) == 0) table += line + "\n";
  }
  EXPECT_EQ(table, DefaultKeysTable())
      << "regenerate the table with the print_default_keys program of the native build";
}
#endif

}  // namespace
