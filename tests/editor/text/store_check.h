#pragma once
// Checks shared by the store's tests: the store's invariants and a view of the pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/editor_strings.h"

// The pieces of one paragraph as plain strings.
inline std::vector<std::string> PiecesOf(const TEditorStrings& store, int paragraph) {
  const TParagraph& p = store.GetParagraph(paragraph);
  return std::vector<std::string>(p.Pieces.begin(), p.Pieces.end());
}

// The lengths of the pieces of one paragraph.
inline std::vector<int> PieceLengths(const TEditorStrings& store, int paragraph) {
  std::vector<int> lengths;
  for (const std::string& piece : store.GetParagraph(paragraph).Pieces)
    lengths.push_back(static_cast<int>(piece.size()));
  return lengths;
}

// The store's invariants, and (with wrapping on and margin >= 0) the piece size bound of
// the wrap: FirstLine chain, VisualLineCount, PieceCount = number of pieces >= 1, one piece
// per paragraph without wrapping, no piece above margin + 1 characters, no empty piece
// except the one of an empty paragraph.
inline ::testing::AssertionResult StoreInvariants(const TEditorStrings& store, bool wordWrap, int margin) {
  int lines = 0;
  for (int i = 0; i < store.Count(); ++i) {
    const TParagraph& p = store.GetParagraph(i);
    if (p.FirstLine != lines)
      return ::testing::AssertionFailure()
             << "paragraph " << i << ": FirstLine " << p.FirstLine << ", expected " << lines;
    if (p.PieceCount < 1 || p.PieceCount != p.Pieces.Length())
      return ::testing::AssertionFailure()
             << "paragraph " << i << ": PieceCount " << p.PieceCount << ", pieces " << p.Pieces.Length();
    const bool wraps = wordWrap && margin >= 0;
    if (!wraps && p.PieceCount != 1)
      return ::testing::AssertionFailure()
             << "paragraph " << i << " has " << p.PieceCount << " pieces without wrapping";
    for (int j = 0; j < p.PieceCount; ++j) {
      const size_t size = p.Pieces[j].size();
      // M + 1 characters at most; with M = 0 two when the second is a blank.
      const size_t limit = margin == 0 ? 2 : static_cast<size_t>(margin) + 1;
      if (wraps && size > limit)
        return ::testing::AssertionFailure()
               << "paragraph " << i << " piece " << j << " has " << size << " characters";
      if (size == 0 && p.PieceCount > 1)
        return ::testing::AssertionFailure() << "paragraph " << i << " has an empty piece " << j;
    }
    lines += p.PieceCount;
  }
  if (lines != store.VisualLineCount())
    return ::testing::AssertionFailure()
           << "VisualLineCount " << store.VisualLineCount() << ", pieces " << lines;
  return ::testing::AssertionSuccess();
}
