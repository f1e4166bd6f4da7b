// Word wrap: cutting a paragraph into pieces of at most RightMargin + 1
// characters, at the last blank when there is one.
#include <cstdint>
#include <string_view>

#include "editor/text/editor_strings.h"
#include "editor/text/recut.h"
#include "platform/scope_guard.h"

// A negative RightMargin cuts nothing: every paragraph stays one piece, as with WordWrap
// off (the scan cannot advance with such a margin, and a margin below 0 asks for
// no sensible cut). A margin of 0 cuts after every character (two when the second is a
// blank), as the cutting rule gives. The paragraph's text stays where it is; only its cuts
// are stored anew (a short paragraph of one piece is left untouched).
void TEditorStrings::WrapParagraph(int Index) {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const TBlockSums old = SumsOf(block);
  CutText(block.Text(at.Local));
  block.SetCuts(at.Local, FCuts.data(), static_cast<int>(FCuts.size()));
  ReleaseCuts();
  BlockChanged(at.Block, old);
}

// The scan, collecting the end (exclusive) of every piece (rather than growing a piece
// array by 10 while scanning and trimming it after: the same pieces, no copies).
void TEditorStrings::ScanCuts(std::string_view text, size_t m) {
  FCuts.clear();
  const char* const bytes = text.data();
  const auto at = [bytes](size_t q) { return bytes[q]; };
  for (size_t start = 0, n = text.size(); start < n;) {
    start = PieceEnd(at, start, n, m);
    FCuts.push_back(static_cast<uint32_t>(start));
  }
}

void TEditorStrings::WrapAll() {
  // Every block's new index is made first (the old ones stay in use); only when all of them
  // are there do the blocks take them over, so that a re-cut without memory leaves every cut
  // as it was.
  std::vector<TParagraphBlock::TNewCuts> made;
  {
    auto release = Finally([this] { ReleaseCuts(); });
    made.reserve(FBlocks.size());
    try {
      for (TParagraphBlock& block : FBlocks) {
        FFillWrapped.clear();
        FFillCuts.clear();
        for (int k = 0; k < block.Count(); ++k) CollectCuts(block.Text(k), static_cast<size_t>(k));
        made.push_back(block.MakeAllCuts(FFillWrapped.data(), static_cast<uint32_t>(FFillWrapped.size() / 2),
                                         FFillCuts.data(), static_cast<uint32_t>(FFillCuts.size())));
      }
    } catch (...) {
      for (size_t b = 0; b < made.size(); ++b) FBlocks[b].DropCuts(made[b]);
      throw;
    }
  }
  FVisualLineCount = 0;
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    FBlocks[b].TakeAllCuts(made[b]);
    FVisualLineCount += FBlocks[b].Lines();
  }
  // Every block's lines changed: the tree and the block of the last lookup go with them.
  Restructured();
  RenewIndexesIfWasteful();
  RenumberLines(0);
  Changed();
}

void TEditorStrings::CutAfterEdit(std::string_view Old, const uint32_t* OldCuts, int OldCount,
                                  const TTextEdit& Edit, std::vector<uint32_t>& Cuts) {
  const int margin = RightMargin();
  Cuts.clear();
  if (!WordWrap() || margin < 0) return;
  RecutAfterEdit(Old, OldCuts, static_cast<size_t>(OldCount), Edit, static_cast<size_t>(margin), Cuts);
}

TRecut TEditorStrings::CutWindowAfterEdit(const TTextView& Old, const TCutsView& OldCuts, int OldCount,
                                          const TTextEdit& Edit, std::vector<uint32_t>& Window) {
  const int margin = RightMargin();
  if (!WordWrap() || margin < 0) {
    Window.clear();
    TRecut none;
    none.OldEnd = static_cast<size_t>(OldCount);
    return none;
  }
  return RecutWindow(Old, Old.Length, OldCuts, static_cast<size_t>(OldCount), Edit,
                     static_cast<size_t>(margin), Window);
}
