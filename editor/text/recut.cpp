// Word wrap after an edit: the scan from the first piece the edit can move, stopped where
// the new cuts meet the old ones again.
#include "editor/text/recut.h"

#include <algorithm>

TRecut RecutWindow(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                   size_t M, std::vector<uint32_t>& Window) {
  const size_t from = Edit.From, inserted = Edit.Inserted.size();
  const size_t n = Old.size() - Edit.Removed + inserted;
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
  const size_t keep =
      from > W ? static_cast<size_t>(std::lower_bound(OldCuts, OldCuts + OldCount, from - W) - OldCuts) : 0;
  result.Keep = keep;
  size_t start = keep == 0 ? 0 : OldCuts[keep - 1];
  size_t next = keep;  // the old cut to meet next
  while (start < n) {
    size_t end;  // the piece's last character
    if (M == 0) {
      end = start > 0 && start + 1 < n && at(start + 1) == ' ' ? start + 1 : start;
    } else if (n - start <= M) {
      return result;  // the last piece
    } else {
      end = start + M;
      for (size_t k = start + M; k > start; --k)
        if (at(k) == ' ') {
          end = k;
          break;
        }
    }
    const size_t cut = end + 1;
    if (cut >= n) return result;  // (M = 0: the last piece)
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

void RecutAfterEdit(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                    size_t M, std::vector<uint32_t>& Cuts) {
  std::vector<uint32_t> window;
  const TRecut change = RecutWindow(Old, OldCuts, OldCount, Edit, M, window);
  Cuts.assign(OldCuts, OldCuts + change.Keep);
  Cuts.insert(Cuts.end(), window.begin(), window.end());
  Cuts.reserve(Cuts.size() + OldCount - change.OldEnd);
  for (size_t j = change.OldEnd; j < OldCount; ++j) Cuts.push_back(OldCuts[j] + change.Shift);
}
