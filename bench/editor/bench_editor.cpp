// The editor control against the system's multi-line edit control, in one process on one
// window: assigning a large text and its first paint, a full repaint per visual line, and a
// one-line scroll against a full repaint. Prints "name: ours=... baseline=... ratio=...".
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/memo_ex.h"
#include "editor/view/scroll_bar.h"
#include "platform/forms.h"

namespace {

// ---- The text: the same deterministic generator and seed as the text-model benchmark.

class TRandom {
 public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint32_t Next() {
    FState += 0x9E3779B97F4A7C15ULL;
    uint64_t z = FState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  uint64_t FState;
};

std::string MakeText(int paragraphs) {
  TRandom rng(20240601);
  std::string text;
  text.reserve(static_cast<size_t>(paragraphs) * 56);
  for (int i = 0; i < paragraphs; ++i) {
    const int r = rng.Below(1000);
    const int length = r < 800   ? rng.Between(0, 44)
                       : r < 900 ? rng.Between(45, 80)
                       : r < 990 ? rng.Between(81, 250)
                                 : rng.Between(251, 2000);
    const size_t start = text.size();
    while (text.size() - start < static_cast<size_t>(length)) {
      const int word = rng.Between(1, 10);
      for (int k = 0; k < word && text.size() - start < static_cast<size_t>(length); ++k)
        text += static_cast<char>('a' + rng.Below(26));
      if (text.size() - start < static_cast<size_t>(length)) text += rng.Below(40) == 0 ? '\t' : ' ';
    }
    text += "\r\n";
  }
  return text;
}

// ---- Timing

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class F>
double Seconds(F&& f) {
  const double start = Now();
  f();
  return Now() - start;
}

// The fastest of several runs: the machine's other load only ever adds time.
template <class F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, f());
  return best;
}

template <class F>
double Median(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(f());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* name, double ours, double baseline, const char* unit) {
  std::printf("%s: ours=%.6g%s baseline=%.6g%s ratio=%.3f\n", name, ours, unit, baseline, unit,
              ours / baseline);
  std::fflush(stdout);
}

void Pump() { Application->ProcessMessages(); }

// A full repaint of a window: invalidate everything and paint at once.
void FullRepaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

class TBench {
 public:
  TBench() {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1100, 420);
    form->HandleNeeded();
    memo = std::make_unique<TMemoEx>(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(15, 10, 495, 345);
    memo->HandleNeeded();
    // The system's edit control beside it, same size, wrapping at its width, same font.
    edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 550, 10, 495,
                           345, form->Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(memo->Font().Handle()), FALSE);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
    form->Show();
    Pump();
  }
  ~TBench() {
    DestroyWindow(edit);
    memo.reset();
    form.reset();
  }

  double LoadOurs(const std::string& text) {
    memo->SetText("");
    Pump();
    const double t = Seconds([&] {
      memo->SetText(text);
      FullRepaint(memo->Handle());
    });
    return t;
  }
  double LoadEdit(const std::string& text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Pump();
    return Seconds([&] {
      SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      FullRepaint(edit);
    });
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemoEx> memo;
  HWND edit = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  TBench bench;

  // (1) The whole text and its first paint. The sizes grow towards the 50 MB text while the
  // edit control is predicted to take it within a minute; at least 5 MB is measured.
  // An argument limits the number of paragraphs (for a quick look; the default is the whole run).
  const int maxCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::vector<int> counts;
  for (int c : {100000, 200000, 400000, 1000000})
    if (c <= maxCount) counts.push_back(c);
  if (counts.empty()) counts.push_back(maxCount);
  double ours = 0, baseline = 0;
  size_t measuredBytes = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    const std::string text = MakeText(counts[i]);
    // The edit control is measured once when one run takes long.
    double b = bench.LoadEdit(text);
    if (b < 10.0) b = Median(3, [&] { return bench.LoadEdit(text); });
    const int runs = text.size() > 20000000 ? 1 : 3;
    const double o = Median(runs, [&] { return bench.LoadOurs(text); });
    ours = o, baseline = b, measuredBytes = text.size();
    std::fprintf(stderr, "bench_editor: %.1f MB: ours %.3f s, edit control %.3f s\n", text.size() / 1e6, o,
                 b);
    if (i + 1 < counts.size() && b * counts[i + 1] / counts[i] > 60.0) break;
  }
  char name[64];
  std::snprintf(name, sizeof name, "editor.load.%.0fMB.time", measuredBytes / 1e6);
  Report(name, ours, baseline, "s");
  // Ours alone on the whole text when the edit control could not take it in a minute.
  if (counts.back() > 0 && measuredBytes < 40000000 && maxCount >= 1000000) {
    const std::string text = MakeText(1000000);
    const double whole = bench.LoadOurs(text);
    std::fprintf(stderr,
                 "bench_editor: %.1f MB: ours %.3f s (the edit control is not asked: over a minute)\n",
                 text.size() / 1e6, whole);
  }

  // The text stays loaded in both controls for the repaint measurements.
  HWND window = bench.memo->Handle();
  const int lines = bench.memo->VisibleLineCount + 1;
  const int repeats = 50;
  auto repaintOurs = [&] {
    return Seconds([&] {
      for (int i = 0; i < repeats; ++i) FullRepaint(window);
    });
  };
  auto repaintEdit = [&] {
    return Seconds([&] {
      for (int i = 0; i < repeats; ++i) FullRepaint(bench.edit);
    });
  };
  const double repaint = Best(9, repaintOurs);
  const double editRepaint = Best(9, repaintEdit);
  // (2) Per visual line drawn: both controls paint every row of the same window size.
  Report("editor.repaint.per_line.time", repaint / repeats / lines * 1e6, editRepaint / repeats / lines * 1e6,
         "us");

  // (3) The view one line down and back up (pixels moved, the uncovered strip painted),
  // against a full repaint; then the same through ScrollTo, which also moves the window's
  // scroll bar (the system redraws the bar).
  bench.memo->ScrollTo(0, 1000);
  Pump();
  auto scrollBy = [&](auto&& scroll) {
    return Best(9, [&] {
      return Seconds([&] {
        for (int i = 0; i < repeats; ++i) scroll(bench.memo->TopLine + (i % 2 ? -1 : 1));
      });
    });
  };
  const double view = scrollBy([&](int line) { bench.memo->ScrollView(true, line); });
  Report("editor.scroll.one_line_vs_repaint.time", view / repeats * 1e6, repaint / repeats * 1e6, "us");
  const double withBar = scrollBy([&](int line) { bench.memo->ScrollTo(0, line); });
  Report("editor.scroll.one_line_with_bar_vs_repaint.time", withBar / repeats * 1e6, repaint / repeats * 1e6,
         "us");
  return 0;
}
