// Word wrap after an edit: the scan from the first piece the edit can move, stopped where
// the new cuts meet the old ones again.
#include "editor/text/recut.h"

#include <algorithm>

void RecutAfterEdit(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                    size_t M, std::vector<uint32_t>& Cuts) {
  std::vector<uint32_t> window;
  const TRecut change = RecutWindow(Old, OldCuts, OldCount, Edit, M, window);
  Cuts.assign(OldCuts, OldCuts + change.Keep);
  Cuts.insert(Cuts.end(), window.begin(), window.end());
  Cuts.reserve(Cuts.size() + OldCount - change.OldEnd);
  for (size_t j = change.OldEnd; j < OldCount; ++j) Cuts.push_back(OldCuts[j] + change.Shift);
}
