#pragma once
// Word wrap after an edit of a long paragraph: its cuts found again from the edit on, not
// from the paragraph's start. The cut rule is greedy from the start, so an edit moves cuts
// only from the piece whose scan first reads an edited character; once a new cut falls
// where an old one fell (shifted by the edit's length), every later cut is the old one
// shifted, and the scan stops there.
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
TRecut RecutWindow(std::string_view Old, const uint32_t* OldCuts, size_t OldCount, const TTextEdit& Edit,
                   size_t M, std::vector<uint32_t>& Window);
