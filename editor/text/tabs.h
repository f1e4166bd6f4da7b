#pragma once
// Text functions of tabs and indentation (defined in text/tabs.cpp); ReplaceAll also
// serves completion.
#include <string>

// White space: the characters with codes 0 to 32.
inline bool IsWhiteSpace(char C) { return static_cast<unsigned char>(C) <= 32; }
// Text without its trailing white space.
std::string TrimRightWhite(const std::string& Text);

// The 1-based position of the first occurrence of Sub in Text starting at or after the
// 1-based position From; 0 when there is none, or when Sub or Text is empty.
int PosFrom(const std::string& Sub, const std::string& Text, int From);

// Text with every occurrence of Old replaced by New, left to right: occurrences do not
// overlap and replacements are not searched again.
std::string ReplaceAll(const std::string& Text, const std::string& Old, const std::string& New);
