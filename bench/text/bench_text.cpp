// Benchmark of the text model against plain-vector baselines measured in the same run on
// the same deterministic text. Prints one line per figure:
//   name: ours=VALUE baseline=VALUE ratio=OURS/BASELINE
// Times are medians of several runs in milliseconds; memory is bytes live after the load,
// counted by the replaced global operator new/delete of this program.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/text/text_generator.h"
#include "editor/text/editor_strings.h"
#include "editor/text/store_editor.h"
#include "platform/classes.h"

// ---- Allocation counting: every block carries its size in a header ----

namespace {
size_t gLiveBytes = 0;
constexpr size_t kHeader = 16;

void* CountedAlloc(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<size_t*>(block) = size;
  gLiveBytes += size;
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  gLiveBytes -= *static_cast<size_t*>(block);
  std::free(block);
}
}  // namespace

void* operator new(size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

using bench::MakeText;
using bench::TRandom;

// ---- An editor that holds what the store reads and ignores what it is told ----

class TBenchEditor : public TObject, public TStoreEditor {
 public:
  bool WordWrap = true;
  int RightMargin = 80;
  int UpdateCount = 0;  // the editor's update lock, as a test sets it
  THoldCount Holds;     // the quiet holds the store takes
  int ColumnCapacity = 512;
  bool GetWordWrap() const override { return WordWrap; }
  int GetRightMargin() const override { return RightMargin; }
  int GetUpdateCount() const override { return UpdateCount + Holds.Value(); }
  THoldCount& QuietHolds() override { return Holds; }
  int GetCaretX() const override { return 0; }
  int GetCaretY() const override { return 0; }
  bool IsLoading() const override { return false; }
  void LinesChanged() override {}
  void FireChange(TObject*) override {}
  void MoveCaret(int, int) override {}
  void PlaceCaret(int, int) override {}
  void ClearUndo() override {}
  int GetColumnCapacity() const override { return ColumnCapacity; }
  void SetColumnCapacity(int value) override { ColumnCapacity = value; }
  void AddReLineUndo(int, int, const std::string&) override {}
  TObject* AsSender() override { return this; }
};

// ---- The baselines ----

std::vector<std::string> CutIntoVector(const std::string& text) {
  std::vector<std::string> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* start = p;
    while (p != end && *p != '\r' && *p != '\n') ++p;
    lines.emplace_back(start, p);
    if (p != end) {
      if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
      ++p;
    }
  }
  return lines;
}

std::string JoinWithCrLf(const std::vector<std::string>& lines) {
  size_t length = 0;
  for (const std::string& line : lines) length += line.size() + 2;
  std::string text;
  text.reserve(length);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// Every paragraph cut at margin m into new strings, by the same rule as the store's.
std::vector<std::string> CutAtMargin(const std::vector<std::string>& lines, size_t m) {
  std::vector<std::string> pieces;
  for (const std::string& t : lines) {
    const size_t n = t.size();
    if (n <= m) {
      pieces.push_back(t);
      continue;
    }
    size_t s = 0;
    while (s < n) {
      size_t last = n - 1;
      if (n - s > m) {
        last = s + m;
        for (size_t k = s + m; k > s; --k)
          if (t[k] == ' ') {
            last = k;
            break;
          }
      }
      pieces.emplace_back(t, s, last - s + 1);
      s = last + 1;
    }
  }
  return pieces;
}

// ---- Measuring ----

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* name, double ours, double baseline, const char* unit) {
  const int decimals = unit[0] == 'B' ? 0 : 3;
  std::printf("%s: ours=%.*f%s baseline=%.*f%s ratio=%.2f\n", name, decimals, ours, unit, decimals, baseline,
              unit, baseline > 0 ? ours / baseline : 0.0);
  std::fflush(stdout);
}

volatile size_t gSink = 0;  // keeps results alive

// Lets the heap finish with what was freed before a timed load (merging a million freed
// small blocks happens on the next larger request), so that neither side pays for the
// other's clean-up.
void SettleHeap() {
  std::vector<char> block(64 * 1024, 1);
  gSink = gSink + static_cast<size_t>(block[block.size() / 2]);
}

int Runs() {
  const char* value = std::getenv("BENCH_RUNS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 5;
}

// The load, memory, whole-text and re-cut figures (at the full size).
void BenchBulk(const std::string& text, int runs) {
  std::vector<double> oursLoad, baseLoad, oursGet, baseGet, oursWrap, baseWrap;
  size_t oursMemory = 0, baseMemory = 0;
  // One more run than timed: the first one of each side touches the process's memory for
  // the first time (and the heap gives memory back to the system between runs unevenly),
  // so it is left out of the medians.
  for (int run = 0; run <= runs; ++run) {
    {
      SettleHeap();
      const size_t before = gLiveBytes;
      auto t0 = Clock::now();
      std::vector<std::string> lines = CutIntoVector(text);
      auto t1 = Clock::now();
      baseLoad.push_back(Milliseconds(t0, t1));
      baseMemory = gLiveBytes - before;
      t0 = Clock::now();
      std::string joined = JoinWithCrLf(lines);
      t1 = Clock::now();
      baseGet.push_back(Milliseconds(t0, t1));
      gSink = gSink + joined.size();
      joined = std::string();
      t0 = Clock::now();
      std::vector<std::string> pieces = CutAtMargin(lines, 100);
      t1 = Clock::now();
      baseWrap.push_back(Milliseconds(t0, t1));
      gSink = gSink + pieces.size();
    }
    {
      TBenchEditor editor;
      TEditorStrings store;
      store.Editor = &editor;
      SettleHeap();
      const size_t before = gLiveBytes;
      auto t0 = Clock::now();
      store.SetTextStr(text);
      auto t1 = Clock::now();
      oursLoad.push_back(Milliseconds(t0, t1));
      oursMemory = gLiveBytes - before;
      t0 = Clock::now();
      std::string joined = store.GetTextStr();
      t1 = Clock::now();
      oursGet.push_back(Milliseconds(t0, t1));
      if (joined != text) {
        std::fprintf(stderr, "bench_text: GetTextStr differs from the text\n");
        std::exit(1);
      }
      joined = std::string();
      editor.RightMargin = 100;
      t0 = Clock::now();
      store.WrapAll();
      t1 = Clock::now();
      oursWrap.push_back(Milliseconds(t0, t1));
      gSink = gSink + static_cast<size_t>(store.VisualLineCount());
    }
  }
  for (std::vector<double>* times : {&oursLoad, &baseLoad, &oursGet, &baseGet, &oursWrap, &baseWrap})
    times->erase(times->begin());
  Report("text.load.time", Median(oursLoad), Median(baseLoad), "ms");
  Report("text.load.memory", static_cast<double>(oursMemory), static_cast<double>(baseMemory), "B");
  Report("text.gettext.time", Median(oursGet), Median(baseGet), "ms");
  Report("text.wrapall.time", Median(oursWrap), Median(baseWrap), "ms");
}

// One paragraph of 50 MB of prose loaded and cut at column 80, against the same words as
// lines of about 60 characters.
void BenchLongParagraphLoad(int runs) {
  const std::string lines = bench::MakeProse(50000000, 60);
  const std::string paragraph = bench::MakeProse(50000000);
  auto load = [](const std::string& text) {
    TBenchEditor editor;
    TEditorStrings store;
    store.Editor = &editor;
    SettleHeap();
    const auto t0 = Clock::now();
    store.SetTextStr(text);
    const auto t1 = Clock::now();
    gSink = gSink + static_cast<size_t>(store.VisualLineCount());
    return Milliseconds(t0, t1);
  };
  std::vector<double> ours, base;
  // The first run of each touches the memory for the first time and is left out.
  for (int run = 0; run <= runs; ++run) {
    base.push_back(load(lines));
    ours.push_back(load(paragraph));
  }
  base.erase(base.begin());
  ours.erase(ours.begin());
  Report("text.load.time.one_paragraph_50MB_vs_lines", Median(ours), Median(base), "ms");
}

// The edit and lookup times of one text, a value per run.
struct TEditAndLookupTimes {
  std::vector<double> OursEdit, BaseEdit, OursLookup, BaseLookup, OursLocate;
};

// One run of the edits and lookups on Text (Run seeds the positions), added to Times.
void RunEditAndLookup(const std::string& text, int run, TEditAndLookupTimes& times) {
  const int edits = 10000;
  const int lookups = 1000000;
  {
    std::vector<std::string> lines = CutIntoVector(text);
    const int count = static_cast<int>(lines.size());
    TRandom rng(7 + static_cast<uint64_t>(run));
    auto t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
      const int index = rng.Below(count);
      std::string s = lines[static_cast<size_t>(index)];
      s.insert(static_cast<size_t>(rng.Below(static_cast<int>(s.size()) + 1)), 1, 'x');
      lines[static_cast<size_t>(index)] = s;
    }
    auto t1 = Clock::now();
    times.BaseEdit.push_back(Milliseconds(t0, t1));

    // Prefix sums of the pieces at margin 80, searched for the paragraph of a line.
    std::vector<int> firstLine;
    firstLine.reserve(lines.size() + 1);
    int total = 0;
    for (const std::string& line : lines) {
      firstLine.push_back(total);
      total += std::max<int>(1, static_cast<int>(CutAtMargin({line}, 80).size()));
    }
    firstLine.push_back(total);
    TRandom look(11 + static_cast<uint64_t>(run));
    size_t sum = 0;
    t0 = Clock::now();
    for (int i = 0; i < lookups; ++i) {
      const int y = look.Below(total);
      sum += static_cast<size_t>(std::upper_bound(firstLine.begin(), firstLine.end(), y) - firstLine.begin());
    }
    t1 = Clock::now();
    times.BaseLookup.push_back(Milliseconds(t0, t1));
    gSink = gSink + sum;
  }
  {
    TBenchEditor editor;
    TEditorStrings store;
    store.Editor = &editor;
    store.SetTextStr(text);
    TRandom rng(7 + static_cast<uint64_t>(run));
    auto t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
      const int y = rng.Below(store.VisualLineCount());
      std::string s = store.GetLineText(y);
      s.insert(static_cast<size_t>(rng.Below(static_cast<int>(s.size()) + 1)), 1, 'x');
      store.PutLineText(y, s);
    }
    auto t1 = Clock::now();
    times.OursEdit.push_back(Milliseconds(t0, t1));

    TRandom look(11 + static_cast<uint64_t>(run));
    const int lineCount = store.VisualLineCount();
    size_t sum = 0;
    t0 = Clock::now();
    for (int i = 0; i < lookups; ++i) {
      const int y = look.Below(lineCount);
      const TLineLocation at = store.LocateLine(y);
      const TCaretPos caret = store.ParagraphPosToCaret(at.Paragraph, look.Below(100));
      sum += static_cast<size_t>(at.Piece + caret.X + caret.Y);
    }
    t1 = Clock::now();
    times.OursLookup.push_back(Milliseconds(t0, t1));

    // The same lines located alone: the part of the figure that the baseline's search does.
    TRandom alone(11 + static_cast<uint64_t>(run));
    t0 = Clock::now();
    for (int i = 0; i < lookups; ++i) {
      const TLineLocation at = store.LocateLine(alone.Below(lineCount));
      sum += static_cast<size_t>(at.Paragraph + at.Piece + alone.Below(100));
    }
    t1 = Clock::now();
    times.OursLocate.push_back(Milliseconds(t0, t1));
    gSink = gSink + sum;
  }
}

// The edit and lookup figures of one text; Suffix names its size.
void ReportEditAndLookup(const TEditAndLookupTimes& times, const std::string& suffix) {
  std::fprintf(stderr, "bench_text: text.lookup.time%s: LocateLine alone %.3f ms of ours\n", suffix.c_str(),
               Median(times.OursLocate));
  Report(("text.edit.time" + suffix).c_str(), Median(times.OursEdit), Median(times.BaseEdit), "ms");
  Report(("text.lookup.time" + suffix).c_str(), Median(times.OursLookup), Median(times.BaseLookup), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  // An optional argument sets the number of paragraphs (default 1,000,000).
  const int paragraphs = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = Runs();
  const std::string text = MakeText(paragraphs);
  {
    std::vector<std::string> lines = CutIntoVector(text);
    size_t over80 = 0;
    for (const std::string& line : lines) over80 += line.size() > 80;
    std::fprintf(stderr, "bench_text: %d paragraphs, %.1f MB, %.1f%% over 80 characters, %d runs\n",
                 paragraphs, static_cast<double>(text.size()) / 1e6,
                 100.0 * static_cast<double>(over80) / static_cast<double>(lines.size()), runs);
  }
  BenchBulk(text, runs);
  BenchLongParagraphLoad(runs);
  // The whole text and a tenth of it take turns run by run, so that a machine that is busier
  // for a while slows both sizes alike instead of skewing their ratio.
  const std::string small = MakeText(paragraphs / 10);
  TEditAndLookupTimes large, tenth;
  for (int run = 0; run < runs; ++run) {
    RunEditAndLookup(text, run, large);
    RunEditAndLookup(small, run, tenth);
  }
  ReportEditAndLookup(large, "");
  ReportEditAndLookup(tenth, ".100k");
  // How the same number of edits and lookups grows from a tenth of the text to all of it.
  Report("text.edit.time.1M_vs_100k", Median(large.OursEdit), Median(tenth.OursEdit), "ms");
  Report("text.lookup.time.1M_vs_100k", Median(large.OursLookup), Median(tenth.OursLookup), "ms");
  return 0;
}
