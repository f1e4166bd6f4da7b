#pragma once
// Word wrap after an edit of a long paragraph: its cuts found again from the edit on, not
// from the paragraph's start. The cut rule is greedy from the start, so an edit moves cuts
// only from the piece whose scan first reads an edited character; once a new cut falls
// where an old one fell (shifted by the edit's length), every later cut is the old one
// shifted, and the scan stops there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// An edit of a paragraph's text: Removed bytes at From replaced by Inserted.
struct TTextEdit {
  size_t From = 0;
  size_t Removed = 0;
  std::string_view Inserted;
};

// The cut rule, greedy from the paragraph's start: the end (exclusive) of the piece that
// starts at Start of a text of N > Start characters read through At, at margin M >= 0 (N
// when it is the last piece). With M >= 1 a piece takes the rest when at most M characters
// are left, else it ends at the last blank among Start + 1 .. Start + M, else after
// Start + M. With M = 0 it is one character, or two when the second is a blank (only for a
// piece after the first). Looking for the blank backwards from Start + M finds the same
// cut as the scan forwards.
template <class TAt>
size_t PieceEnd(const TAt& At, size_t Start, size_t N, size_t M) {
  if (M == 0) return Start > 0 && Start + 1 < N && At(Start + 1) == ' ' ? Start + 2 : Start + 1;
  if (N - Start <= M) return N;
  for (size_t k = Start + M; k > Start; --k)
    if (At(k) == ' ') return k + 1;
  return Start + M + 1;
}

// The inner cuts (the end, exclusive, of every piece but the last) of Old with Edit applied,
// at margin M >= 0, given the inner cuts OldCuts of Old at the same margin; into Cuts. The
// same cuts as a scan of the whole new text, with the scan made only over the pieces the
// edit moves. No cut at all for a new text of at most M characters.
void RecutAfterEdit(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                    size_t M, std::vector<uint32_t>& Cuts);

// The same new cuts as a change of the old ones, so that a long paragraph's cuts are changed
// where they lie: the old cuts 0 .. Keep-1 stay, the old cuts from OldEnd on follow shifted
// by Shift (modulo 2^32), and Window (into which the result is written) stands between. Its
// pieces Keep .. Keep + Window.size() are the only ones whose text may differ from the old
// pieces' (all pieces from Keep on when OldEnd is OldCount and nothing follows).
struct TRecut {
  size_t Keep = 0;
  size_t OldEnd = 0;
  uint32_t Shift = 0;
};
// Old and OldCuts are read through [] (the bytes and the cuts as a store holds them, in
// parts or with a shift still to add).
template <class TText, class TCuts>
TRecut RecutWindow(const TText& Old, size_t OldSize, const TCuts& OldCuts, size_t OldCount,
                   const TTextEdit& Edit, size_t M, std::vector<uint32_t>& Window) {
  const size_t from = Edit.From, inserted = Edit.Inserted.size();
  const size_t n = OldSize - Edit.Removed + inserted;
  const size_t editEnd = from + inserted;  // the first character after the edit, in the new text
  // The new text read in place: the old text before the edit, the inserted bytes, the rest.
  const auto at = [&](size_t q) {
    return q < from ? Old[q] : q < editEnd ? Edit.Inserted[q - from] : Old[q - inserted + Edit.Removed];
  };
  Window.clear();
  TRecut result;
  result.OldEnd = OldCount;
  result.Shift = static_cast<uint32_t>(inserted - Edit.Removed);  // the shift of the old cuts after the edit
  if (n <= M) return result;
  // A piece starting at s is cut by the characters s .. s + W and by whether the text ends
  // within s + M; the pieces whose scan ends before the edit keep their cuts.
  const size_t W = std::max<size_t>(M, 1);
  size_t keep = 0;
  if (from > W) {
    size_t lo = 0, hi = OldCount;  // the first old cut at or after from - W
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (OldCuts[mid] < from - W)
        lo = mid + 1;
      else
        hi = mid;
    }
    keep = lo;
  }
  result.Keep = keep;
  size_t start = keep == 0 ? 0 : OldCuts[keep - 1];
  size_t next = keep;  // the old cut to meet next
  while (start < n) {
    const size_t cut = PieceEnd(at, start, n, M);
    if (cut >= n) return result;  // the last piece
    start = cut;
    if (cut >= editEnd) {
      // Past the edit: where an old cut stood at the same place of the text, the rest follows.
      const size_t old = cut - inserted + Edit.Removed;
      while (next < OldCount && OldCuts[next] < old) ++next;
      if (next < OldCount && OldCuts[next] == old) {
        result.OldEnd = next;
        return result;
      }
    }
    Window.push_back(static_cast<uint32_t>(cut));
  }
  return result;
}
inline TRecut RecutWindow(std::string_view Old, const uint32_t* OldCuts, size_t OldCount,
                          const TTextEdit& Edit, size_t M, std::vector<uint32_t>& Window) {
  return RecutWindow(Old, Old.size(), OldCuts, OldCount, Edit, M, Window);
}
