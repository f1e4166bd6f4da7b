// Word wrap after an edit: the scan from the first piece the edit can move, stopped where
// the new cuts meet the old ones again.
#include "editor/text/recut.h"

#include <algorithm>

void RecutAfterEdit(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                    size_t M, std::vector<uint32_t>& Cuts) {
  const size_t from = Edit.From, inserted = Edit.Inserted.size();
  const size_t n = Old.size() - Edit.Removed + inserted;
  const size_t editEnd = from + inserted;  // the first character after the edit, in the new text
  // The new text read in place: the old text before the edit, the inserted bytes, the rest.
  const auto at = [&](size_t q) {
    return q < from ? Old[q] : q < editEnd ? Edit.Inserted[q - from] : Old[q - inserted + Edit.Removed];
  };
  Cuts.clear();
  if (n <= M) return;
  // A piece starting at s is cut by the characters s .. s + W and by whether the text ends
  // within s + M; the pieces whose scan ends before the edit keep their cuts.
  const size_t W = std::max<size_t>(M, 1);
  const size_t keep =
      from > W ? static_cast<size_t>(std::lower_bound(OldCuts, OldCuts + OldCount, from - W) - OldCuts) : 0;
  Cuts.assign(OldCuts, OldCuts + keep);
  size_t start = keep == 0 ? 0 : OldCuts[keep - 1];
  // The old cut to meet next, and the shift of the old cuts after the edit (mod 2^32).
  size_t next = keep;
  const uint32_t shift = static_cast<uint32_t>(inserted - Edit.Removed);
  while (start < n) {
    size_t end;  // the piece's last character
    if (M == 0) {
      end = start > 0 && start + 1 < n && at(start + 1) == ' ' ? start + 1 : start;
    } else if (n - start <= M) {
      return;  // the last piece
    } else {
      end = start + M;
      for (size_t k = start + M; k > start; --k)
        if (at(k) == ' ') {
          end = k;
          break;
        }
    }
    const size_t cut = end + 1;
    if (cut >= n) return;  // (M = 0: the last piece)
    Cuts.push_back(static_cast<uint32_t>(cut));
    start = cut;
    if (cut < editEnd) continue;
    // Past the edit: where an old cut stood at the same place of the text, the rest follows.
    const size_t old = cut - inserted + Edit.Removed;
    while (next < OldCount && OldCuts[next] < old) ++next;
    if (next < OldCount && OldCuts[next] == old) {
      Cuts.reserve(Cuts.size() + OldCount - next - 1);
      for (size_t j = next + 1; j < OldCount; ++j) Cuts.push_back(OldCuts[j] + shift);
      return;
    }
  }
}
