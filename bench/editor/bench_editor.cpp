// The editor control against the system's multi-line edit control, in one process on one
// window: assigning a large text and its first paint, a full repaint per visual line, a
// one-line scroll against a full repaint, and single keystrokes against the same in a small
// text. Prints "name: ours=... baseline=... ratio=...".
#include "platform/windows_api.h"
// (psapi.h below needs windows.h first)
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/text/text_generator.h"
#include "editor/access/editor_provider.h"
#include "editor/edit/clipboard.h"
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"
#include "editor/view/scroll_bar.h"
#include "platform/forms.h"
#include "platform/scope_guard.h"

namespace {

using bench::MakeText;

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

// The characters that follow come without their key-downs: a key-down of an unbound key
// first, so that none of them is dropped as the character of a bound key that came before.
void ForgetBoundKey(TMemoEx& memo) { SendMessageA(memo.Handle(), WM_KEYDOWN, VK_F24, 0); }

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

// ---- Editing keys: the cost of one keystroke (and of its undo) in the middle of a large
// text against the same in a small one, each with its repaint.

struct TKeyCost {
  double Key = 0;   // seconds
  double Undo = 0;  // seconds
};

// Places the caret with Setup, then times Command with the paint it leaves, then its undo.
template <class F>
TKeyCost TimeKey(TMemoEx& memo, TEditCommand Command, F&& Setup) {
  std::vector<double> keys, undos;
  for (int i = 0; i < 15; ++i) {
    Setup();
    Pump();
    keys.push_back(Seconds([&] {
      memo.ExecuteCommand(Command);
      Pump();  // a posted block command runs here
      UpdateWindow(memo.Handle());
    }));
    undos.push_back(Seconds([&] {
      memo.ExecuteCommand(mcUndo);
      UpdateWindow(memo.Handle());
    }));
  }
  std::sort(keys.begin(), keys.end());
  std::sort(undos.begin(), undos.end());
  return {keys[keys.size() / 2], undos[undos.size() / 2]};
}

// The first line of a paragraph in the middle of the text with some text in it, brought
// into view.
int ShowMiddleParagraph(TMemoEx& memo) {
  TEditorStrings& lines = memo.Lines();
  int middle = lines.Count() / 2;
  while (middle + 1 < lines.Count() && lines.Get(middle).size() < 8) ++middle;
  const int y = lines.GetParagraph(middle).FirstLine;
  memo.JumpTo(0, y);
  Pump();
  return y;
}

// The four keys on a text of the given number of paragraphs, word wrap on.
std::vector<TKeyCost> EditingKeyCosts(TMemoEx& memo, int paragraphs) {
  memo.SetWordWrap(true);
  memo.SetText(MakeText(paragraphs));
  Pump();
  const int y = ShowMiddleParagraph(memo);
  std::vector<TKeyCost> costs;
  costs.push_back(TimeKey(memo, mcBreakLine, [&] { memo.PlaceCaret(4, y); }));
  costs.push_back(TimeKey(memo, mcBackspace, [&] { memo.PlaceCaret(0, y); }));
  costs.push_back(TimeKey(memo, mcDelete, [&] { memo.PlaceCaret(2, y); }));
  costs.push_back(TimeKey(memo, mcTab, [&] {
    memo.PlaceCaret(0, y + 100);
    TSelection sel = memo.Selection();
    sel.Active = true;
    sel.AnchorX = sel.BegX = 0, sel.AnchorY = sel.BegY = y;
    sel.EndX = 0, sel.EndY = y + 100;
    memo.PutSelection(sel);
  }));
  TSelection unselected = memo.Selection();
  unselected.Active = false;
  memo.PutSelection(unselected);
  return costs;
}

void BenchEditingKeys(TBench& bench) {
  const std::vector<TKeyCost> small = EditingKeyCosts(*bench.memo, 1000);
  const std::vector<TKeyCost> large = EditingKeyCosts(*bench.memo, 1000000);
  const char* names[] = {"enter", "backspace_join", "delete", "tab_block100"};
  char name[96];
  for (size_t i = 0; i < small.size(); ++i) {
    std::snprintf(name, sizeof name, "editor.key.%s.1M_vs_1k", names[i]);
    Report(name, large[i].Key * 1e6, small[i].Key * 1e6, "us");
  }
  for (size_t i = 0; i < small.size(); ++i) {
    std::snprintf(name, sizeof name, "editor.undo.%s.1M_vs_1k", names[i]);
    Report(name, large[i].Undo * 1e6, small[i].Undo * 1e6, "us");
  }
}

// ---- Keystrokes: one key with its repaint, in the middle of the text

enum class TKeystroke { Insert, Overwrite, Down, Rewrap, LineRepaint };

// The median time of one keystroke (its message handled and every paint it leads to
// done): typed characters at the starts of paragraphs around the middle of the text, or
// the caret moved down from the last visible line so that the view follows each time.
// Rewrap: each character typed into a paragraph that fills the right margin exactly, so
// that its last word goes onto a new visual line and every line below moves. LineRepaint:
// the floor a keystroke stands on, the caret's line repainted alone (its row's rectangle
// invalidated, then UpdateWindow).
double KeystrokeTime(TMemoEx& memo, TKeystroke kind) {
  memo.SetInsertMode(kind != TKeystroke::Overwrite);
  std::string full;
  while (static_cast<int>(full.size()) < memo.RightMargin()) full += "word ";
  full.resize(static_cast<size_t>(memo.RightMargin()));
  if (full.back() == ' ') full.back() = 'x';
  HWND window = memo.Handle();
  const int middle = memo.Lines().Count() / 2;
  std::vector<double> times;
  for (int batch = 0; batch < 12; ++batch) {
    const TCaretPos start = memo.Lines().ParagraphPosToCaret(middle + batch * 7, 0);
    memo.JumpTo(start.X, start.Y);
    if (kind == TKeystroke::Down) memo.PlaceCaret(0, memo.LastVisibleLine);
    // (the moves down before leave the mark of a bound key)
    ForgetBoundKey(memo);
    FullRepaint(window);
    Pump();
    const RECT cell = memo.CellRect(0, memo.CaretY - memo.TopLine);
    const RECT line{cell.left - 1, cell.top, memo.ClientWidth(), cell.bottom};
    for (int i = 0; i < 25; ++i) {
      if (kind == TKeystroke::Rewrap) {
        memo.Lines().Put(middle + batch * 7, full);
        memo.PlaceCaret(start.X, start.Y);
        UpdateWindow(window);
      }
      times.push_back(Seconds([&] {
        if (kind == TKeystroke::LineRepaint) {
          InvalidateRect(window, &line, FALSE);
        } else if (kind == TKeystroke::Down) {
          SendMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
          SendMessageA(window, WM_KEYUP, VK_DOWN, 0);
        } else {
          SendMessageA(window, WM_CHAR, 'a' + i % 26, 0);
        }
        UpdateWindow(window);
      }));
      if (kind == TKeystroke::Rewrap && memo.Lines().GetParagraph(middle + batch * 7).PieceCount < 2)
        std::fprintf(stderr, "bench_editor: the typed character did not rewrap its paragraph\n");
    }
    Pump();
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The same for the system edit control: a character typed in the middle of its text.
double EditKeystrokeTime(HWND edit) {
  const LRESULT length = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
  std::vector<double> times;
  for (int batch = 0; batch < 12; ++batch) {
    const LRESULT at = length / 2 + batch * 997;
    SendMessageA(edit, EM_SETSEL, at, at);
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    FullRepaint(edit);
    Pump();
    for (int i = 0; i < 25; ++i) {
      times.push_back(Seconds([&] {
        SendMessageA(edit, WM_CHAR, 'a' + i % 26, 0);
        UpdateWindow(edit);
      }));
    }
    Pump();
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// ---- Block edits, clipboard and undo on the large text

// A paste of a 5 MB text (many lines) into the middle of the 50 MB text, against loading
// the same 5 MB as the whole text; both with their repaint.
void BenchPaste(TBench& bench, const std::string& large) {
  TMemoEx& memo = *bench.memo;
  const std::string block = MakeText(100000);
  ClipboardPutText(memo.Handle(), block, DEFAULT_CHARSET);
  const double ours = Median(3, [&] {
    memo.SetText(large);
    Pump();
    memo.PlaceCaret(0, memo.Lines().VisualLineCount() / 2);
    return Seconds([&] {
      memo.ClipboardPaste();
      FullRepaint(memo.Handle());
    });
  });
  const double baseline = Median(3, [&] { return bench.LoadOurs(block); });
  Report("editor.paste.5MB_into_50MB.time", ours, baseline, "s");
}

// SelectedText and the clipboard copy of the whole 50 MB text, against GetTextStr.
void BenchCopy(TBench& bench, const std::string& large) {
  TMemoEx& memo = *bench.memo;
  memo.SetText(large);
  Pump();
  const int last = memo.Lines().VisualLineCount() - 1;
  TSelection sel = memo.Selection();
  sel.Active = true;
  sel.BegX = sel.BegY = 0;
  sel.EndX = static_cast<int>(memo.Lines().GetLineText(last).size());
  sel.EndY = last;
  memo.PutSelection(sel);
  // A copy this large makes its block when a reader first asks for it: the first read
  // after each copy, beside it.
  std::vector<double> firstReads;
  const double ours = Median(5, [&] {
    const double copy = Seconds([&] { memo.ClipboardCopy(); });
    firstReads.push_back(Seconds([&] {
      OpenClipboard(nullptr);
      GetClipboardData(CF_TEXT);
      CloseClipboard();
    }));
    return copy;
  });
  std::sort(firstReads.begin(), firstReads.end());
  size_t length = 0;
  const double baseline =
      Median(5, [&] { return Seconds([&] { length += memo.Lines().GetTextStr().size(); }); });
  // Where the time goes: the text taken from the store, and the clipboard's share (its
  // block filled, then the system takes the data over).
  std::string text;
  const double selected = Median(3, [&] { return Seconds([&] { text = memo.SelectedText(); }); });
  const double put =
      Median(3, [&] { return Seconds([&] { ClipboardPutText(memo.Handle(), text, DEFAULT_CHARSET); }); });
  sel.Active = false;
  memo.PutSelection(sel);
  Report("editor.copy.50MB.time", ours, baseline, "s");
  std::fprintf(stderr,
               "bench_editor: copy of %.1f MB: SelectedText %.3f s; the block made on the first read %.3f s; "
               "ClipboardPutText (the block made at once) %.3f s\n",
               text.size() / 1e6, selected, firstReads[firstReads.size() / 2], put);
  if (length == 0) std::fprintf(stderr, "bench_editor: empty text\n");
}

// One undo step of a three-line insert in the middle of the text, with its repaint: the
// insert goes into a paragraph with some text, after its third character.
double UndoInsertTime(TBench& bench, const std::string& text) {
  TMemoEx& memo = *bench.memo;
  memo.SetText(text);
  Pump();
  const int y = ShowMiddleParagraph(memo);
  return Median(21, [&] {
    memo.PlaceCaret(3, y);
    memo.InsertTextAtCaret("first\r\nsecond\r\nthird");
    UpdateWindow(memo.Handle());
    return Seconds([&] {
      memo.UndoBuffer().Undo();
      UpdateWindow(memo.Handle());
    });
  });
}

// The part of an undo step that does not depend on the text: the view brought up to date
// (metrics, scroll bars, gutter) and repainted.
double ViewRefreshTime(TMemoEx& memo) {
  return Median(21, [&] {
    return Seconds([&] {
      memo.RefreshView(false);
      UpdateWindow(memo.Handle());
    });
  });
}

void BenchUndo(TBench& bench, const std::string& large) {
  const double ours = UndoInsertTime(bench, large);
  std::fprintf(stderr, "bench_editor: undo at 1,000,000 paragraphs: the view's refresh alone %.0f us\n",
               ViewRefreshTime(*bench.memo) * 1e6);
  const double baseline = UndoInsertTime(bench, MakeText(1000));
  // In the small text the undo's two lines move the bar's thumb, which is drawn again.
  std::fprintf(stderr, "bench_editor: undo at 1,000 paragraphs: the view's refresh alone %.0f us\n",
               ViewRefreshTime(*bench.memo) * 1e6);
  Report("editor.undo.insert_lines.1M_vs_1k", ours * 1e6, baseline * 1e6, "us");
}

// Paste, copy and undo of block edits on the 1,000,000-paragraph text, word wrap on.
void BenchBlockEdits(TBench& bench) {
  bench.memo->SetWordWrap(true);
  const std::string large = MakeText(1000000);
  BenchCopy(bench, large);
  BenchUndo(bench, large);
  BenchPaste(bench, large);
}

// Keystrokes at 1,000,000 paragraphs (word wrap on) against the same at 1,000: the ratio
// is how the cost of one key grows with the text. Then our typed character against the
// edit control's on the text it holds.
void BenchKeystrokes(TBench& bench) {
  bench.memo->SetWordWrap(true);
  if (bench.memo->Lines().Count() < 1000000) bench.memo->SetText(MakeText(1000000));
  bench.memo->SetFocus();
  Pump();
  const TKeystroke kinds[] = {TKeystroke::Insert, TKeystroke::Overwrite, TKeystroke::Down,
                              TKeystroke::Rewrap};
  double large[4];
  for (int k = 0; k < 4; ++k) large[k] = KeystrokeTime(*bench.memo, kinds[k]);
  const double lineRepaint = KeystrokeTime(*bench.memo, TKeystroke::LineRepaint);
  const double editKey = EditKeystrokeTime(bench.edit);
  bench.memo->SetText(MakeText(1000));
  Pump();
  const char* names[] = {"editor.key.insert.1M_vs_1k", "editor.key.overwrite.1M_vs_1k",
                         "editor.key.down.1M_vs_1k", "editor.key.insert_rewrap.1M_vs_1k"};
  for (int k = 0; k < 4; ++k)
    Report(names[k], large[k] * 1e6, KeystrokeTime(*bench.memo, kinds[k]) * 1e6, "us");
  std::fprintf(stderr, "bench_editor: edit control keystroke on %.1f MB\n",
               SendMessageA(bench.edit, WM_GETTEXTLENGTH, 0, 0) / 1e6);
  Report("editor.key.insert.vs_edit_control", large[0] * 1e6, editKey * 1e6, "us");
  // What a keystroke costs beyond repainting the one line it changes (1,000,000 paragraphs).
  Report("editor.key.insert.vs_line_repaint", large[0] * 1e6, lineRepaint * 1e6, "us");
  Report("editor.key.down.vs_line_repaint", large[2] * 1e6, lineRepaint * 1e6, "us");
}

// ---- The document's code page other than the system's: its bytes drawn (and typed) as
// characters of that code page, through the wide calls, against the same in the system's
// own code page, through the ANSI calls. The text is ASCII, the same glyphs in both. The
// two take turns measurement by measurement (the code page is switched, and the view
// painted, between them, untimed), so that a busier moment of the machine slows both
// alike; each figure is the median.
void BenchOtherCodePage(TBench& bench) {
  TMemoEx& memo = *bench.memo;
  memo.SetWordWrap(true);
  memo.SetInsertMode(true);
  memo.SetText(MakeText(1000));
  memo.SetFocus();
  Pump();
  const UINT codePages[2] = {GetACP(), GetACP() == 1252 ? 1251u : 1252u};  // own, other
  HWND window = memo.Handle();
  auto use = [&](int which) {
    memo.SetCodePage(codePages[which]);
    UpdateWindow(window);
  };
  auto median = [](std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const int lines = memo.VisibleLineCount + 1;
  std::vector<double> repaint[2], key[2];
  for (int i = 0; i < 400; ++i) {
    use(i % 2);
    repaint[i % 2].push_back(Seconds([&] { FullRepaint(window); }));
  }
  const int middle = memo.Lines().Count() / 2;
  for (int batch = 0; batch < 12; ++batch) {
    const TCaretPos start = memo.Lines().ParagraphPosToCaret(middle + batch * 7, 0);
    memo.JumpTo(start.X, start.Y);
    ForgetBoundKey(memo);
    Pump();
    for (int i = 0; i < 50; ++i) {
      use(i % 2);
      key[i % 2].push_back(Seconds([&] {
        SendMessageA(window, WM_CHAR, 'a' + i % 26, 0);
        UpdateWindow(window);
      }));
    }
  }
  use(0);
  Report("editor.repaint.other_code_page_vs_own", median(repaint[1]) / lines * 1e6,
         median(repaint[0]) / lines * 1e6, "us");
  Report("editor.key.insert.other_code_page_vs_own", median(key[1]) * 1e6, median(key[0]) * 1e6, "us");
}

// ---- Long paragraphs: one paragraph of megabytes of prose against the same words as
// ordinary lines of about 60 characters, word wrap at column 80.

enum class TWhere { Start, Middle, End };

// The caret at the start, the middle (a word's start) or the end of the text's middle
// paragraph (the only one for a paragraph of its own), brought into view.
void PlaceInText(TMemoEx& memo, TWhere where) {
  TEditorStrings& lines = memo.Lines();
  const int paragraph = where == TWhere::Start ? 0
                        : where == TWhere::End ? lines.Count() - 1
                                               : lines.Count() / 2;
  const int length = lines.ParagraphLength(paragraph);
  int x = where == TWhere::Start ? 0 : where == TWhere::End ? length : length / 2;
  if (where == TWhere::Middle && lines.Count() == 1) {
    const std::string text = lines.GetParagraph(paragraph).Pieces.Join();
    while (x > 0 && text[static_cast<size_t>(x) - 1] != ' ') --x;
  }
  const TCaretPos at = lines.ParagraphPosToCaret(paragraph, x);
  memo.JumpTo(at.X, at.Y);
  ForgetBoundKey(memo);
  FullRepaint(memo.Handle());
  Pump();
}

// The median of 31 typed characters with their paint, at one place of the loaded text.
double LongKeyTime(TMemoEx& memo, TWhere where) {
  PlaceInText(memo, where);
  HWND window = memo.Handle();
  return Median(31, [&] {
    return Seconds([&] {
      SendMessageA(window, WM_CHAR, 'a', 0);
      UpdateWindow(window);
    });
  });
}

// Enter in the middle of the text's middle paragraph with its paint, Backspace joining the
// two halves again, and the same join by Delete at the end of the first half (medians of 15).
void LongSplitJoinTimes(TMemoEx& memo, double& enter, double& join, double& deleteJoin) {
  std::vector<double> enters, joins, deletes;
  auto timed = [&](TEditCommand command) {
    return Seconds([&] {
      memo.ExecuteCommand(command);
      UpdateWindow(memo.Handle());
    });
  };
  for (int i = 0; i < 15; ++i) {
    PlaceInText(memo, TWhere::Middle);
    const int x = memo.CaretX, y = memo.CaretY;
    enters.push_back(timed(mcBreakLine));
    Pump();
    joins.push_back(timed(mcBackspace));
    Pump();
    // The caret where the break was is the end of the first half once broken again.
    memo.ExecuteCommand(mcBreakLine);
    memo.PlaceCaret(x, y);
    Pump();
    deletes.push_back(timed(mcDelete));
    Pump();
  }
  auto median = [](std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  enter = median(enters);
  join = median(joins);
  deleteJoin = median(deletes);
}

void BenchLongParagraphs(TBench& bench) {
  TMemoEx& memo = *bench.memo;
  // Wide enough for a wrapped line and the characters typed after it: a keystroke that
  // scrolls the view sideways repaints it whole, whatever the text, and would measure that.
  memo.SetBounds(15, 10, 1000, 345);
  auto narrow = Finally([&] { memo.SetBounds(15, 10, 495, 345); });
  memo.SetWordWrap(true);
  memo.SetRightMargin(80);
  memo.SetFocus();
  Pump();
  const std::string lines = bench::MakeProse(4000000, 60);
  const std::string paragraph = bench::MakeProse(4000000);
  const double loadLines = Median(5, [&] { return bench.LoadOurs(lines); });
  const double loadParagraph = Median(5, [&] { return bench.LoadOurs(paragraph); });
  Report("editor.load.long_paragraph.4MB_vs_lines", loadParagraph * 1e3, loadLines * 1e3, "ms");

  const TWhere wheres[] = {TWhere::Start, TWhere::Middle, TWhere::End};
  const char* names[] = {"start", "middle", "end"};
  double base[3], ours[3];
  double baseEnter, baseJoin, baseDelete, oursEnter, oursJoin, oursDelete;
  memo.SetText(lines);
  Pump();
  for (int i = 0; i < 3; ++i) base[i] = LongKeyTime(memo, wheres[i]);
  LongSplitJoinTimes(memo, baseEnter, baseJoin, baseDelete);
  memo.SetText(paragraph);
  Pump();
  for (int i = 0; i < 3; ++i) ours[i] = LongKeyTime(memo, wheres[i]);
  LongSplitJoinTimes(memo, oursEnter, oursJoin, oursDelete);
  char name[96];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "editor.key.long_paragraph.%s.4MB_vs_lines", names[i]);
    Report(name, ours[i] * 1e3, base[i] * 1e3, "ms");
  }
  Report("editor.key.long_paragraph.enter.4MB_vs_lines", oursEnter * 1e3, baseEnter * 1e3, "ms");
  Report("editor.key.long_paragraph.backspace_join.4MB_vs_lines", oursJoin * 1e3, baseJoin * 1e3, "ms");
  Report("editor.key.long_paragraph.delete_join.4MB_vs_lines", oursDelete * 1e3, baseDelete * 1e3, "ms");

  // The middle keystroke again at 64 MB, against the same words as lines.
  {
    const std::string large = bench::MakeProse(64000000, 60);
    memo.SetText(large);
    Pump();
  }
  const double baseLarge = LongKeyTime(memo, TWhere::Middle);
  memo.SetText("");
  {
    const std::string large = bench::MakeProse(64000000);
    memo.SetText(large);
    Pump();
  }
  const double oursLarge = LongKeyTime(memo, TWhere::Middle);
  Report("editor.key.long_paragraph.middle.64MB_vs_lines", oursLarge * 1e3, baseLarge * 1e3, "ms");
  memo.SetText("");
  Pump();
}

// The process's private bytes (committed memory of its own). The system's counter is read
// where it is kept; under Wine it stays 0, and the committed private regions of the
// address space are added up instead (the same quantity).
double PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  if (counters.PrivateUsage != 0) return static_cast<double>(counters.PrivateUsage);
  double committed = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      committed += static_cast<double>(region.RegionSize);
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return committed;
}

// The private bytes that loading the 1,000,000-paragraph text into the editor adds (the
// text string itself exists before and after), against the text's size.
void BenchLoadMemory(TBench& bench) {
  const std::string text = MakeText(1000000);
  bench.memo->SetText("");
  Pump();
  const double before = PrivateBytes();
  bench.memo->SetText(text);
  FullRepaint(bench.memo->Handle());
  Pump();
  const double added = PrivateBytes() - before;
  char name[64];
  std::snprintf(name, sizeof name, "editor.load.%.0fMB.memory", text.size() / 1e6);
  Report(name, added, static_cast<double>(text.size()), "B");
  std::fprintf(stderr, "bench_editor: 52 MB load: +%.1f MB, of which the store %.1f MB\n", added / 1e6,
               static_cast<double>(bench.memo->Lines().StorageBytes()) / 1e6);
  bench.memo->SetText("");
  Pump();
}

// Loading the 1,000,000-paragraph text with its first paint, against what no load can do
// without: a copy of the same bytes and a scan of them for their line breaks.
void BenchLoadVsScan(TBench& bench) {
  const std::string text = MakeText(1000000);
  const double ours = Median(5, [&] { return bench.LoadOurs(text); });
  size_t breaks = 0;
  const double baseline = Median(5, [&] {
    return Seconds([&] {
      std::string copy(text);
      size_t n = 0;
      for (const char c : copy) n += c == '\r' || c == '\n';
      breaks += n + copy.size() % 2;
    });
  });
  bench.memo->SetText("");
  Pump();
  if (breaks == 0) std::fprintf(stderr, "bench_editor: no line break found\n");
  char name[64];
  std::snprintf(name, sizeof name, "editor.load.%.0fMB.vs_scan", text.size() / 1e6);
  Report(name, ours * 1e3, baseline * 1e3, "ms");
}

// The editor given a text of that many paragraphs, the caret in its middle, painted, and
// its Text pattern as a reader gets it (released by the caller).
ITextProvider* OpenTextPattern(TBench& bench, int paragraphs) {
  bench.memo->SetText(MakeText(paragraphs));
  bench.memo->PlaceCaret(3, bench.memo->Lines().VisualLineCount() / 2);
  FullRepaint(bench.memo->Handle());
  Pump();
  SendMessageA(bench.memo->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId));
  IUnknown* pattern = nullptr;
  bench.memo->AccessProvider().GetPatternProvider(UIA_TextPatternId, &pattern);
  ITextProvider* text = nullptr;
  pattern->QueryInterface(IidTextProvider, reinterpret_cast<void**>(&text));
  pattern->Release();
  return text;
}

// What a screen reader asks for most: the text of the caret's line, through the provider's
// Text pattern (the selection's range expanded to its line, then its text), in the
// 1,000,000-paragraph text against the same in 1,000 paragraphs, per request.
void BenchAccessLine(TBench& bench) {
  auto perRequest = [&](int paragraphs) {
    ITextProvider* text = OpenTextPattern(bench, paragraphs);
    size_t read = 0;
    const int requests = 2000;
    const double t = Median(5, [&] {
      return Seconds([&] {
               for (int i = 0; i < requests; ++i) {
                 SAFEARRAY* selection = nullptr;
                 text->GetSelection(&selection);
                 LONG first = 0;
                 IUnknown* item = nullptr;
                 SafeArrayGetElement(selection, &first, &item);
                 ITextRangeProvider* range = nullptr;
                 item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(&range));
                 item->Release();
                 SafeArrayDestroy(selection);
                 range->ExpandToEnclosingUnit(TextUnit_Line);
                 BSTR line = nullptr;
                 range->GetText(-1, &line);
                 read += SysStringLen(line);
                 SysFreeString(line);
                 range->Release();
               }
             }) /
             requests;
    });
    text->Release();
    if (read == 0) std::fprintf(stderr, "bench_editor: the provider read no line\n");
    return t;
  };
  const double small = perRequest(1000);
  const double large = perRequest(1000000);
  Report("access.line_text.1M_vs_1k.time", large * 1e6, small * 1e6, "us");
  bench.memo->SetText("");
  Pump();
}

// A screen reader's character walks over the 50 MB text, through the provider's ranges: a
// range moved by characters to the end (Move(Character, INT_MAX)) and the caret's
// character offset counted (MoveEndpointByUnit(Start, Character, INT_MIN) from the middle),
// against the same walk by lines to the end (goal: under 50 ms, what a line move costs or less);
// and the same walks by words, against the lines (goal: at most what the line walk costs).
void BenchAccessMoveCharacter(TBench& bench) {
  ITextProvider* text = OpenTextPattern(bench, 1000000);
  long long moved = 0;
  auto walk = [&](TextUnit unit) {
    return Median(3, [&] {
      ITextRangeProvider* range = nullptr;
      ITextRangeProvider* caret = nullptr;
      text->get_DocumentRange(&range);
      SAFEARRAY* selection = nullptr;
      text->GetSelection(&selection);
      LONG first = 0;
      IUnknown* item = nullptr;
      SafeArrayGetElement(selection, &first, &item);
      item->QueryInterface(IidTextRangeProvider, reinterpret_cast<void**>(&caret));
      item->Release();
      SafeArrayDestroy(selection);
      range->MoveEndpointByRange(TextPatternRangeEndpoint_End, range, TextPatternRangeEndpoint_Start);
      const double t = Seconds([&] {
        int n = 0;
        range->Move(unit, INT_MAX, &n);
        moved += n;
        caret->MoveEndpointByUnit(TextPatternRangeEndpoint_Start, unit, INT_MIN, &n);
        moved -= n;
      });
      range->Release();
      caret->Release();
      return t;
    });
  };
  const double characters = walk(TextUnit_Character);
  const double words = walk(TextUnit_Word);
  const double lines = walk(TextUnit_Line);
  text->Release();
  if (moved == 0) std::fprintf(stderr, "bench_editor: the walks moved nothing\n");
  Report("access.move_character.50MB", characters * 1e3, lines * 1e3, "ms");
  Report("access.move_word.50MB", words * 1e3, lines * 1e3, "ms");
  bench.memo->SetText("");
  Pump();
}

// The private bytes that one 50 MB paste (1,000,000 paragraphs from the clipboard, at the
// end of an empty text) still holds once it is done: the store's text and the paste's undo
// record, against the 50 MB pasted. The peak while it runs (sampled by a second thread) and
// the store's own share go to stderr. The clipboard's copy is made before the first count.
// It runs in a process of its own ("pastememory", as scripts/bench runs it): after the
// other lines the heap still holds what their texts freed, and the paste would reuse it.
void BenchPasteMemory(TBench& bench) {
  TMemoEx& memo = *bench.memo;
  const std::string block = MakeText(1000000);
  memo.SetText("");
  Pump();
  ClipboardPutText(memo.Handle(), block, DEFAULT_CHARSET);
  // The sampler is running at the first count and still at the last one: its own stack is
  // not the paste's.
  std::atomic<bool> sampling{false}, counting{false}, done{false};
  double peak = 0;
  std::thread sampler([&] {
    sampling = true;
    while (!counting) Sleep(1);
    while (!done) {
      peak = std::max(peak, PrivateBytes());
      Sleep(1);
    }
  });
  while (!sampling) Sleep(1);
  const double before = PrivateBytes();
  peak = before;
  counting = true;
  memo.ClipboardPaste();
  FullRepaint(memo.Handle());
  Pump();
  const double after = PrivateBytes();
  done = true;
  sampler.join();
  peak = std::max(peak, after);
  const double store = static_cast<double>(memo.Lines().StorageBytes());
  Report("editor.paste.50MB.memory", after - before, static_cast<double>(block.size()), "B");
  Report("editor.paste.50MB.peak_vs_text", peak - before, static_cast<double>(block.size()), "B");
  std::fprintf(stderr,
               "bench_editor: 50 MB paste: peak +%.1f MB, after +%.1f MB, of which the store %.1f MB "
               "and the rest (undo record, editor) %.1f MB\n",
               (peak - before) / 1e6, (after - before) / 1e6, store / 1e6, (after - before - store) / 1e6);
  memo.SetText("");
  Pump();
}

}  // namespace

int main(int argc, char** argv) {
  TBench bench;
  // "keys" as the argument: only the editing keys; "edit": only the block edits.
  if (argc > 1 && std::string(argv[1]) == "keys") {
    BenchEditingKeys(bench);
    return 0;
  }
  // "long": only the long paragraphs.
  if (argc > 1 && std::string(argv[1]) == "long") {
    BenchLongParagraphs(bench);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "edit") {
    BenchBlockEdits(bench);
    return 0;
  }
  // "access": only the screen reader's requests (the caret's line, the character walks).
  if (argc > 1 && std::string(argv[1]) == "access") {
    BenchAccessLine(bench);
    BenchAccessMoveCharacter(bench);
    return 0;
  }
  // "loadmemory": the memory of one load of the 52 MB text alone.
  if (argc > 1 && std::string(argv[1]) == "loadmemory") {
    BenchLoadMemory(bench);
    return 0;
  }
  // "pastememory": the memory of one 50 MB paste alone.
  if (argc > 1 && std::string(argv[1]) == "pastememory") {
    BenchPasteMemory(bench);
    return 0;
  }
  // "codepage": only the document's code page against the system's.
  if (argc > 1 && std::string(argv[1]) == "codepage") {
    BenchOtherCodePage(bench);
    return 0;
  }
  // "keystrokes": the typed character and the caret move only, for a quick look; the edit
  // control holds 200,000 paragraphs for its keystroke (the whole run gives it more).
  if (argc > 1 && std::string(argv[1]) == "keystrokes") {
    bench.LoadEdit(MakeText(200000));
    BenchKeystrokes(bench);
    return 0;
  }

  // (1) The whole text and its first paint. The sizes grow towards the 50 MB text while the
  // edit control is predicted to take it within a minute; at least 5 MB is measured.
  // An argument limits the number of paragraphs (for a quick look; the default is the whole
  // run); "load" measures the loads alone, at the full size.
  const bool loadOnly = argc > 1 && std::string(argv[1]) == "load";
  const int maxCount = argc > 1 && !loadOnly ? std::atoi(argv[1]) : 1000000;
  if (maxCount >= 1000000) BenchLoadMemory(bench);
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
  if (maxCount >= 1000000) BenchLoadVsScan(bench);
  if (loadOnly) return 0;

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

  BenchKeystrokes(bench);
  BenchOtherCodePage(bench);
  BenchEditingKeys(bench);
  BenchBlockEdits(bench);
  BenchAccessLine(bench);
  BenchAccessMoveCharacter(bench);
  BenchLongParagraphs(bench);
  return 0;
}
