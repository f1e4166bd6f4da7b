// The store with the upper half of the 32-bit address space in use: the program is linked
// large-address aware, so once the lower 2 GB are taken its memory comes from above them,
// where an address read as a signed number would be negative.
#include "platform/windows_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"
#include "store_check.h"

namespace {

constexpr uintptr_t kTwoGigabytes = 0x80000000u;

bool High(const void* p) { return reinterpret_cast<uintptr_t>(p) >= kTwoGigabytes; }

// Reserves (without committing) every free range of the lower 2 GB down to 64 KB pieces,
// and gives them back when it ends.
class TLowHalfReserved {
 public:
  TLowHalfReserved() {
    for (size_t size = size_t(256) << 20; size >= (size_t(64) << 10); size /= 2) {
      for (;;) {
        void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (p == nullptr) break;
        if (High(p)) {
          FHighSeen = true;
          VirtualFree(p, 0, MEM_RELEASE);
          break;
        }
        FRanges.push_back(p);
      }
    }
  }
  ~TLowHalfReserved() {
    for (void* p : FRanges) VirtualFree(p, 0, MEM_RELEASE);
  }
  // Whether the system handed out a range above 2 GB at all.
  bool HighSeen() const { return FHighSeen; }

 private:
  std::vector<void*> FRanges;
  bool FHighSeen = false;
};

}  // namespace

TEST(HighAddresses, TheStoreWorksWithItsMemoryAboveTwoGigabytes) {
  TLowHalfReserved reserved;
  ASSERT_TRUE(reserved.HighSeen()) << "no memory above 2 GB: the program is not large-address aware";
  TRecordingEditor ed;
  TEditorStrings& store = ed.Lines;
  Reference ref;
  ed.RightMargin = 30;
  ref.margin = 30;
  // A text with paragraphs long enough for blocks of their own (allocated from the system,
  // above 2 GB now), and many short ones.
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += (i % 1000 == 7 ? std::string(700000, 'a') + " b" : "line " + std::to_string(i) + " of the text") +
            "\r\n";
  store.SetTextStr(text);
  ref.SetText(text);
  bool highText = false;
  for (int i = 0; i < store.Count(); ++i) highText = highText || High(store.GetParagraph(i).Pieces[0].data());
  EXPECT_TRUE(highText) << "no paragraph's text lies above 2 GB";
  // Edits, lookups and the whole text over it.
  const std::vector<std::string> pasted(3000, "pasted line with some words in it");
  store.InsertParagraphs(5000, std::vector<std::string_view>(pasted.begin(), pasted.end()));
  ref.paragraphs.insert(ref.paragraphs.begin() + 5000, pasted.begin(), pasted.end());
  store.PutLineText(100, "replaced visual line");
  const std::vector<Reference::Line> lines = ref.Lines();
  std::string& edited = ref.paragraphs[static_cast<size_t>(lines[100].paragraph)];
  edited = edited.substr(0, static_cast<size_t>(lines[100].start)) + "replaced visual line" +
           edited.substr(static_cast<size_t>(lines[100].start) + lines[100].text.size());
  store.DeleteParagraphs(7, 2000);
  ref.paragraphs.erase(ref.paragraphs.begin() + 7, ref.paragraphs.begin() + 2007);
  ed.RightMargin = 12;
  ref.margin = 12;
  store.WrapAll();
  EXPECT_EQ(store.Text(), ref.Text());
  EXPECT_EQ(store.VisualLineCount(), static_cast<int>(ref.Lines().size()));
  EXPECT_TRUE(StoreInvariants(store, true, 12));
  const int last = store.VisualLineCount() - 1;
  EXPECT_EQ(store.GetLineText(last), ref.Lines().back().text);
  const TCaretPos end = store.ParagraphPosToCaret(store.Count() - 1, 1 << 30);
  EXPECT_EQ(end.Y, last);
}
