#pragma once
// The word rules shared by word moves, word selection, the word under the mouse and
// completion (defined in text/words.cpp).
#include <string>

// The characters that end words: 0, LF, CR, blank, ! " % ( ) * + , - . / : ; = @ [ \ ] { | }.
// Everything else, tab and the characters from 128 up included, belongs to words.
bool IsWordDelimiter(unsigned char C);

// The word at the 1-based position Pos of Text; WordStart and WordEnd are 1-based, WordEnd
// the position after the word. A position just behind a word finds that word; a delimiter
// between delimiters gives itself as the word. Pos outside Text gives an empty word with
// WordStart and WordEnd 0.
struct TWordAt {
  int WordStart = 0;
  std::string Word;
  int WordEnd = 0;
};
TWordAt GetWordAt(const std::string& Text, int Pos);
