// Word wrap: cutting a paragraph into pieces of at most RightMargin + 1
// characters, at the last blank when there is one.
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/editor_strings.h"

// A negative RightMargin cuts nothing: every paragraph stays one piece, as with WordWrap
// off (the scan cannot advance with such a margin, and a margin below 0 asks for
// no sensible cut). A margin of 0 cuts after every character (two when the second is a
// blank), as the cutting rule gives.
void TEditorStrings::WrapParagraph(int Index) {
  TParagraph& p = Items[Index];
  const int margin = RightMargin();
  FVisualLineCount -= p.PieceCount;
  p.FirstLine = 0;

  if (!WordWrap() || margin < 0) {
    if (p.Pieces.Length() > 1) p.Pieces.AssignOne(p.Pieces.Join());
    p.PieceCount = 1;
    FVisualLineCount += p.PieceCount;
    return;
  }

  size_t length = 0;
  for (const std::string& piece : p.Pieces) length += piece.size();
  const size_t m = static_cast<size_t>(margin);
  if (length <= m) {
    // A short paragraph that is already one piece is left as it is (no copy).
    if (p.Pieces.Length() > 1) p.Pieces.AssignOne(p.Pieces.Join());
    p.PieceCount = 1;
    FVisualLineCount += p.PieceCount;
    return;
  }

  // The text to cut: the one piece itself, or the pieces joined.
  std::string joined;
  const bool single = p.Pieces.Length() == 1;
  if (!single) joined = p.Pieces.Join();
  const std::string& text = single ? p.Pieces[0] : joined;

  ScanCuts(text, m);
  // One piece (of M + 1 characters) cut from the one piece: the text stays as it is.
  if (!(FCuts.size() == 1 && single)) MakePieces(p, text);
  p.PieceCount = static_cast<int>(FCuts.size());
  FVisualLineCount += p.PieceCount;
}

// The scan, collecting the end (exclusive) of every piece; the pieces are then made
// with their final array length (rather than growing the array by 10 while scanning and
// trimming it after: the same pieces, fewer reallocations).
void TEditorStrings::ScanCuts(std::string_view text, size_t m) {
  FCuts.clear();
  const size_t n = text.size();
  if (m > 0) {
    // With M >= 1 the scan cuts a piece starting at s, when more than M characters follow
    // from s, at the last blank among s + 1 .. s + M, else after s + M. Looking for that
    // blank backwards from s + M finds the same cut without scanning the piece forwards.
    size_t start = 0;
    while (n - start > m) {
      size_t cut = start + m;
      for (size_t k = start + m; k > start; --k)
        if (text[k] == ' ') {
          cut = k;
          break;
        }
      FCuts.push_back(static_cast<int>(cut + 1));
      start = cut + 1;
    }
    if (start < n) FCuts.push_back(static_cast<int>(n));
    return;
  }
  // M = 0: the scan as the rule states it (a piece after the first one takes the next
  // character too when that is a blank).
  size_t start = 0;
  size_t lastBlank = start;
  size_t pos = 0;
  while (pos < n) {
    if (text[pos] == ' ') lastBlank = pos;
    if (pos - start < m) {
      ++pos;
      continue;
    }
    const size_t cut = lastBlank == start ? start + m : lastBlank;
    FCuts.push_back(static_cast<int>(cut + 1));
    start = cut + 1;
    lastBlank = start;
    if (start == n) break;
    pos = start + 1;
  }
  if (start < n) FCuts.push_back(static_cast<int>(n));
}

void TEditorStrings::MakePieces(TParagraph& p, std::string_view text) {
  std::vector<std::string> pieces;
  pieces.reserve(FCuts.size());
  size_t from = 0;
  for (int end : FCuts) {
    pieces.emplace_back(text.substr(from, static_cast<size_t>(end) - from));
    from = static_cast<size_t>(end);
  }
  p.Pieces.AssignMany(std::move(pieces));
}

void TEditorStrings::WrapAll() {
  for (int i = 0; i < FCount; ++i) WrapParagraph(i);
  RenumberLines(0);
  Changed();
}
