/*
 * Turns key bindings into readable text and lays the default ones out as a Markdown table.
 * DefaultKeysTable fills a fresh keyboard with the default keys and walks its list once. For each
 * binding, BindingKeys supplies the keys, calling KeyText once or twice, and CommandText supplies
 * the command. The two name maps are function-local statics, built on first use and only read
 * afterwards, so the functions can be called in any order.
 */
#include "tests/editor/edit/key_table.h"

#include <map>

#include "editor/edit/commands.h"

// Modifiers come out in the fixed order Ctrl, Alt, Shift, so equal bindings give equal text: 'K'
// with ksShift and ksCtrl is "Ctrl+Shift+K".
std::string KeyText(uint16_t Key, TKeyShift Shift) {
  static const std::map<uint16_t, std::string> names = {
      {vkBack, "Backspace"}, {vkTab, "Tab"},       {vkReturn, "Enter"},   {vkEscape, "Escape"},
      {vkSpace, "Space"},    {vkPrior, "Page Up"}, {vkNext, "Page Down"}, {vkEnd, "End"},
      {vkHome, "Home"},      {vkLeft, "Left"},     {vkUp, "Up"},          {vkRight, "Right"},
      {vkDown, "Down"},      {vkInsert, "Insert"}, {vkDelete, "Delete"}};
  std::string text;
  if (Shift & ksCtrl) text += "Ctrl+";
  if (Shift & ksAlt) text += "Alt+";
  if (Shift & ksShift) text += "Shift+";
  // The map goes first, then digits and capital letters, whose key codes equal their character
  // codes and can be cast directly. Any other key still gets a distinct text from its code: 112
  // without modifiers gives "#112".
  if (auto name = names.find(Key); name != names.end())
    text += name->second;
  else if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
    text += static_cast<char>(Key);
  else
    text.append("#").append(std::to_string(Key));
  return text;
}

std::string BindingKeys(const TEditKey& Binding) {
  std::string text = KeyText(Binding.FirstKey, Binding.FirstShift);
  // A SecondKey of 0 marks a single-key binding. The second key prints its own shift state, which
  // keeps "Ctrl+K, T" apart from "Ctrl+K, Ctrl+T".
  if (Binding.SecondKey != 0) text.append(", ").append(KeyText(Binding.SecondKey, Binding.SecondShift));
  return text;
}

std::string CommandText(uint16_t Command) {
  // The bookmark commands are left out because their names are computed below. A command added to
  // the editor needs an entry here, or it shows as a bare number.
  static const std::map<uint16_t, std::string> names = {
      {mcLeft, "mcLeft"},
      {mcUp, "mcUp"},
      {mcRight, "mcRight"},
      {mcDown, "mcDown"},
      {mcSelLeft, "mcSelLeft"},
      {mcSelUp, "mcSelUp"},
      {mcSelRight, "mcSelRight"},
      {mcSelDown, "mcSelDown"},
      {mcWordLeft, "mcWordLeft"},
      {mcWordRight, "mcWordRight"},
      {mcSelWordLeft, "mcSelWordLeft"},
      {mcSelWordRight, "mcSelWordRight"},
      {mcSelectWord, "mcSelectWord"},
      {mcWindowTop, "mcWindowTop"},
      {mcWindowBottom, "mcWindowBottom"},
      {mcPageUp, "mcPageUp"},
      {mcPageDown, "mcPageDown"},
      {mcSelPageUp, "mcSelPageUp"},
      {mcSelPageDown, "mcSelPageDown"},
      {mcLineStart, "mcLineStart"},
      {mcLineEnd, "mcLineEnd"},
      {mcEditorTop, "mcEditorTop"},
      {mcEditorBottom, "mcEditorBottom"},
      {mcSelLineStart, "mcSelLineStart"},
      {mcSelLineEnd, "mcSelLineEnd"},
      {mcSelEditorTop, "mcSelEditorTop"},
      {mcSelEditorBottom, "mcSelEditorBottom"},
      {mcSelectAll, "mcSelectAll"},
      {mcScrollUp, "mcScrollUp"},
      {mcScrollDown, "mcScrollDown"},
      {mcBreakLine, "mcBreakLine"},
      {mcBackspace, "mcBackspace"},
      {mcDelete, "mcDelete"},
      {mcToggleInsert, "mcToggleInsert"},
      {mcTab, "mcTab"},
      {mcBackTab, "mcBackTab"},
      {mcIndentBlock, "mcIndentBlock"},
      {mcUnindentBlock, "mcUnindentBlock"},
      {mcDeleteSelection, "mcDeleteSelection"},
      {mcCopy, "mcCopy"},
      {mcCut, "mcCut"},
      {mcPaste, "mcPaste"},
      {mcDeleteLine, "mcDeleteLine"},
      {mcDeleteWord, "mcDeleteWord"},
      {mcUpperCaseBlock, "mcUpperCaseBlock"},
      {mcLowerCaseBlock, "mcLowerCaseBlock"},
      {mcToggleCaseBlock, "mcToggleCaseBlock"},
      {mcUndo, "mcUndo"},
      {mcRedo, "mcRedo"},
      {mcBeginCompound, "mcBeginCompound"},
      {mcEndCompound, "mcEndCompound"},
      {mcBeginUpdate, "mcBeginUpdate"},
      {mcEndUpdate, "mcEndUpdate"},
      {mcCompleteIdentifier, "mcCompleteIdentifier"},
      {mcCompleteTemplate, "mcCompleteTemplate"},
      {mcRecordMacro, "mcRecordMacro"},
      {mcPlayMacro, "mcPlayMacro"},
      {mcSaveBlock, "mcSaveBlock"},
      {mcInsertBlock, "mcInsertBlock"},
      {mcDeleteWordLeft, "mcDeleteWordLeft"},
      {mcScrollPageUp, "mcScrollPageUp"},
      {mcScrollPageDown, "mcScrollPageDown"},
  };
  if (auto name = names.find(Command); name != names.end()) return name->second;
  // Ten consecutive numbers share one name plus the offset: mcSetBookmark0 + 3 gives
  // "mcSetBookmark3". The upper bound is exclusive, so an offset of 10 falls through.
  if (Command >= mcSetBookmark0 && Command < mcSetBookmark0 + 10)
    return std::string("mcSetBookmark").append(std::to_string(Command - mcSetBookmark0));
  if (Command >= mcGotoBookmark0 && Command < mcGotoBookmark0 + 10)
    return std::string("mcGotoBookmark").append(std::to_string(Command - mcGotoBookmark0));
  return std::to_string(Command);
}

std::string DefaultKeysTable() {
  // A keyboard of its own keeps the table to the defaults, whatever bindings an editor holds.
  TKeyboard keyboard;
  keyboard.LoadDefaultKeys();
  std::string table = "| # | Keys | Command | Number |\n|---|---|---|---|\n";
  int row = 0;
  // Cells need no Markdown escaping, since neither the key texts nor the command texts can contain
  // a "|". The row number is incremented before use, so it starts at 1.
  for (const auto& binding : keyboard.Bindings())
    table.append("| ")
        .append(std::to_string(++row))
        .append(" | ")
        .append(BindingKeys(*binding))
        .append(" | `")
        .append(CommandText(binding->Command))
        .append("` | ")
        .append(std::to_string(binding->Command))
        .append(" |\n");
  return table;
}
