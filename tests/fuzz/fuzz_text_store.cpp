// libFuzzer target: the line store and the document layer's replace, range text and
// offsets, driven by an operation sequence decoded from the input,
// checked after every operation against the plain reference of the model-based test.
// A mismatch or a broken invariant aborts with a message; range errors must leave the store
// unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/text/document.h"
#include "editor/text/editor_strings.h"
#include "platform/sysutils.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

namespace {

// The two numbers are printed for any failure and read as 0 where the caller has none to give.
// abort ends the process, which libFuzzer reports as a crash of the current input.
[[noreturn]] void Fail(const char* what, int a = 0, int b = 0) {
  std::fprintf(stderr, "fuzz_text_store: %s (%d, %d)\n", what, a, b);
  std::abort();
}

// The arguments are evaluated before the test, so they must be valid to compute even when the
// condition holds.
void Require(bool ok, const char* what, int a = 0, int b = 0) {
  if (!ok) Fail(what, a, b);
}

// Reads the input byte by byte; past its end every read gives 0.
class TInput {
 public:
  // Keeps a pointer into the caller's buffer and copies nothing, so the buffer must outlive the
  // reader.
  TInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool Empty() const { return FPos >= FSize; }
  int Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // A number in lo .. hi.
  int Range(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
  // The first byte sets the length: 50 gives 50 % 48 = 2 characters, 0xF2 gives (0xF2 - 0xF0) * 40
  // = 80, and 0xF0 gives an empty string. The result is shorter when the input runs out first.
  std::string String() {
    int length = Byte();
    if (length >= 0xF0)
      length = (length - 0xF0) * 40;  // now and then a long one
    else
      length %= 48;
    // Stopping at the end of the input matters: Byte would go on giving 0, and each 0 would add an
    // 'a'.
    std::string s;
    for (int i = 0; i < length && !Empty(); ++i) {
      // Below 0x60 the low four bits pick one of 16 characters, so 0x2E (14) gives a CR; from 0x60
      // up the byte is taken as it is.
      const int b = Byte();
      // Mostly letters and blanks, so that wrapping has words to cut; any byte may come.
      s += b < 0x60 ? "abcdefgh    \t.\r\n"[b % 16] : static_cast<char>(b);
    }
    return s;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

void Check(TRecordingEditor& ed, const Reference& ref) {
  const TEditorStrings& store = ed.Lines;
  const int count = static_cast<int>(ref.paragraphs.size());
  Require(ed.GetUpdateCount() == 0, "update counter not restored", ed.GetUpdateCount());
  Require(store.Count() == count, "Count", store.Count(), count);
  Require(store.Text() == ref.Text(), "Text");
  Require(store.GetTextLength() == static_cast<int>(ref.Text().size()), "GetTextLength");
  const std::vector<Reference::Line> lines = ref.Lines();
  const int lineCount = static_cast<int>(lines.size());
  Require(store.VisualLineCount() == lineCount, "VisualLineCount", store.VisualLineCount(), lineCount);
  int firstLine = 0;
  for (int i = 0; i < count; ++i) {
    const TParagraph& p = store.GetParagraph(i);
    Require(p.FirstLine == firstLine, "FirstLine", i, p.FirstLine);
    Require(p.PieceCount >= 1 && p.PieceCount == p.Pieces.Length(), "PieceCount", i, p.PieceCount);
    Require(p.Data == ref.objects[static_cast<size_t>(i)], "Objects", i);
    firstLine += p.PieceCount;
  }
  for (int y = 0; y < lineCount; ++y) {
    const Reference::Line& line = lines[static_cast<size_t>(y)];
    Require(store.GetLineText(y) == line.text, "GetLineText", y);
    const TLineLocation at = store.LocateLine(y);
    Require(at.Paragraph == line.paragraph && at.Piece == line.piece, "LocateLine", y);
    // Position round trips cost a walk over the paragraph's pieces: a sample of lines.
    if (y % (lineCount / 32 + 1) != 0) continue;
    const int length = static_cast<int>(line.text.size());
    for (int x : {0, length / 2, length}) {
      const TParagraphPos pos = store.CaretToParagraphPos(x, y);
      Require(pos.Paragraph == line.paragraph && pos.X == line.start + x, "CaretToParagraphPos", x, y);
      // Back again; a position at a cut belongs to the end of the upper piece.
      const bool atCut = x == 0 && line.piece > 0;
      const int wantY = atCut ? y - 1 : y;
      const int wantX = atCut ? static_cast<int>(lines[static_cast<size_t>(y - 1)].text.size()) : x;
      const TCaretPos back = store.ParagraphPosToCaret(pos.Paragraph, pos.X);
      Require(back.X == wantX && back.Y == wantY, "ParagraphPosToCaret", x, y);
    }
  }
}

// Runs F, which must raise the index error with Number and change nothing.
template <class F>
void ExpectIndexError(TRecordingEditor& ed, F&& f, int number) {
  // Only the text is compared here; objects and line layout are left to the Check that ends the
  // step.
  const std::string before = ed.Lines.Text();
  try {
    f();
  } catch (const EStringListError& e) {
    Require(e.Message() == FormatInt(SListIndexError, number), "index error number", number);
    Require(ed.Lines.Text() == before, "changed by a failing call", number);
    return;
  }
  // Reached only when the call returned normally. An exception of another type is not caught and
  // ends the run as well.
  Fail("no index error", number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  TRecordingEditor ed;
  Reference ref;
  TObject object;
  ed.RightMargin = ref.margin = in.Range(-3, 30);
  // Most inputs run over blocks of a few paragraphs and bytes, so that short inputs cross
  // block edges; the sizes come from the input's length, so no byte changes its meaning.
  if (size % 4 != 0)
    ed.Lines.SetBlockLimits(1 + static_cast<int>(size % 6), 1 + static_cast<int>(size / 6 % 32));
  for (int step = 0; step < 200 && !in.Empty(); ++step) {
    const int count = static_cast<int>(ref.paragraphs.size());
    const int lineCount = static_cast<int>(ref.Lines().size());
    switch (in.Byte() % 14) {
      case 0: {
        std::string s = in.String();
        Require(ed.Lines.Add(s) == count, "Add result");
        ref.paragraphs.push_back(s);
        ref.objects.push_back(nullptr);
        break;
      }
      case 1: {
        const int index = in.Range(-1, count + 1);
        std::string s = in.String();
        if (index < 0 || index > count) {
          ExpectIndexError(
              ed, [&] { ed.Lines.Insert(index, s); }, index);
          break;
        }
        ed.Lines.Insert(index, s);
        ref.paragraphs.insert(ref.paragraphs.begin() + index, s);
        ref.objects.insert(ref.objects.begin() + index, nullptr);
        break;
      }
      case 2: {
        const int index = in.Range(-1, count);
        if (index < 0 || index >= count) {
          ExpectIndexError(
              ed, [&] { ed.Lines.Delete(index); }, index);
          break;
        }
        ed.Lines.Delete(index);
        ref.paragraphs.erase(ref.paragraphs.begin() + index);
        ref.objects.erase(ref.objects.begin() + index);
        break;
      }
      case 3: {
        const int index = in.Range(-1, count);
        std::string s = in.String();
        if (index < 0 || index >= count) {
          ExpectIndexError(
              ed, [&] { ed.Lines.PutQuiet(index, s); }, index);
          break;
        }
        ed.Lines.Put(index, s);
        ref.paragraphs[static_cast<size_t>(index)] = s;
        ref.objects[static_cast<size_t>(index)] = nullptr;
        break;
      }
      case 4:
      case 5: {
        const int y = in.Range(-1, lineCount);
        std::string s = in.String();
        if (y < 0 || y >= lineCount) {
          ExpectIndexError(
              ed, [&] { ed.Lines.PutLineText(y, s); }, y);
          break;
        }
        const Reference::Line line = ref.Lines()[static_cast<size_t>(y)];
        std::string& p = ref.paragraphs[static_cast<size_t>(line.paragraph)];
        p = p.substr(0, static_cast<size_t>(line.start)) + s +
            p.substr(static_cast<size_t>(line.start) + line.text.size());
        if (!ref.wordWrap) ref.objects[static_cast<size_t>(line.paragraph)] = nullptr;
        ed.Lines.PutLineTextQuiet(y, s);
        break;
      }
      case 6: {
        std::string text = in.String() + "\r\n" + in.String() + "\n" + in.String();
        const bool quiet = in.Byte() % 2 == 0;
        if (!quiet)
          ed.Lines.SetTextStr(text);
        else
          ed.Lines.SetTextQuiet(text);
        ref.SetText(text, quiet);
        break;
      }
      case 7:
        ed.WordWrap = ref.wordWrap = !ed.WordWrap;
        ed.Lines.WrapAll();
        break;
      case 8:
        ed.RightMargin = ref.margin = in.Range(-3, 30);
        ed.Lines.WrapAll();
        break;
      case 9:
        ed.Lines.Clear();
        ref.paragraphs.clear();
        ref.objects.clear();
        break;
      case 10: {
        const int index = in.Range(0, count);
        if (index < count) {
          ed.Lines.PutObject(index, &object);
          ref.objects[static_cast<size_t>(index)] = &object;
        }
        break;
      }
      case 11: {
        ed.CaretY = in.Range(0, lineCount + 3);
        ed.CaretX = in.Range(0, 60);
        ed.Lines.ExtendToCaret();
        while (static_cast<int>(ref.Lines().size()) <= ed.CaretY) {
          ref.paragraphs.push_back("");
          ref.objects.push_back(nullptr);
        }
        const Reference::Line line = ref.Lines()[static_cast<size_t>(ed.CaretY)];
        if (static_cast<int>(line.text.size()) < ed.CaretX) {
          std::string& p = ref.paragraphs[static_cast<size_t>(line.paragraph)];
          p.insert(static_cast<size_t>(line.start) + line.text.size(),
                   static_cast<size_t>(ed.CaretX) - line.text.size(), ' ');
          if (!ref.wordWrap) ref.objects[static_cast<size_t>(line.paragraph)] = nullptr;
        }
        break;
      }
      case 13: {
        // The document layer's replace, with the updates held as the editor holds them;
        // objects are not modelled through it.
        const int length = static_cast<int>(ref.Text().size());
        const int offset = in.Range(-2, length + 2);
        const int removed = in.Byte() % 2 ? in.Range(-1, 12) : in.Range(-2, length + 2);
        std::string text = in.String();
        if (in.Byte() % 2) text += "\r\n" + in.String();
        for (int i = 0; i < count; ++i) ed.Lines.PutObject(i, nullptr);
        // Now and then a paste's insertion instead: the text put right on its way in must
        // give what the replace of the text put right first gives.
        const uint8_t rules = in.Byte();
        const bool incoming = rules % 3 == 0;
        ++ed.UpdateCount;
        if (incoming) {
          TIntakeRules how;
          how.BlankControls = rules & 8;
          how.NormalizeBreaks = rules & 16;
          TLeadBytes lead{};
          for (int c = 0x81; c < 0x90; ++c) lead[static_cast<size_t>(c)] = true;
          const TLeadBytes* leadBytes = rules & 32 ? &lead : nullptr;
          const std::string raw = text;
          if (!TakeText(raw, how, leadBytes, text, true)) text = raw;
          TIncomingText put(raw, how, leadBytes);
          Require(put.Length() == text.size(), "the incoming text's length", offset, 0);
          InsertIncomingText(ed.Lines, offset, put);
        } else {
          ReplaceText(ed.Lines, offset, removed, text);
        }
        --ed.UpdateCount;
        // A paragraph may hold a CR LF pair of its own (Add and Put take any text); the
        // replace cuts only the paragraphs it touches, so then only the text is compared,
        // and the reference takes the store's paragraphs.
        const bool cut = std::none_of(ref.paragraphs.begin(), ref.paragraphs.end(), [](const std::string& p) {
          return p.find("\r\n") != std::string::npos;
        });
        ref.Replace(offset, incoming ? 0 : removed, text);
        if (!cut) {
          Require(ed.Lines.Text() == ref.Text(), "ReplaceText's text", offset, removed);
          ref.paragraphs.clear();
          for (int i = 0; i < ed.Lines.Count(); ++i) ref.paragraphs.push_back(ed.Lines.Get(i));
          ref.objects.assign(ref.paragraphs.size(), nullptr);
        }
        // Range text and offsets over the edited text.
        const std::string whole = ref.Text();
        const int newLength = static_cast<int>(whole.size());
        const int from = in.Range(-2, newLength + 2), to = in.Range(-2, newLength + 2);
        const int a = std::clamp(from, 0, newLength), b = std::clamp(to, a, newLength);
        Require(
            TextRange(ed.Lines, from, to) == whole.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)),
            "TextRange", from, to);
        if (newLength > 0) {
          const int at = in.Range(0, newLength - 2);
          const TCaretPos pos = OffsetToCaret(ed.Lines, at);
          Require(CaretToOffset(ed.Lines, pos.X, pos.Y) == at, "OffsetToCaret and back", at, pos.Y);
        }
        break;
      }
      case 12: {
        const int what = in.Byte() % 4;
        if (what == 1 && count > 0 && in.Byte() % 2 == 1) {
          // A few characters of a paragraph replaced where they lie (positions outside it too).
          const int index = in.Range(0, count - 1);
          std::string& p = ref.paragraphs[static_cast<size_t>(index)];
          const int size = static_cast<int>(p.size());
          const int from = in.Range(-2, size + 2);
          const int n = in.Range(-1, 5);
          const std::string s = in.String();
          ed.Lines.ReplaceInParagraphQuiet(index, from, n, s);
          const size_t at = static_cast<size_t>(std::clamp(from, 0, size));
          p.replace(at, static_cast<size_t>(std::clamp(n, 0, size - static_cast<int>(at))), s);
          ref.objects[static_cast<size_t>(index)] = nullptr;
          break;
        }
        if (what == 1) goto lookups;
        if (what >= 2) {
          // A split where Enter makes one (a position anywhere, outside the paragraph too),
          // or a join as Backspace makes one.
          const int index = in.Range(-1, count);
          if (index < 0 || index >= count || (what == 3 && index + 1 >= count)) {
            ExpectIndexError(
                ed,
                [&] {
                  if (what == 2)
                    ed.Lines.SplitParagraph(index, 0);
                  else
                    ed.Lines.JoinWithNext(index);
                },
                index < 0 || index >= count ? index : index + 1);
            break;
          }
          std::string& p = ref.paragraphs[static_cast<size_t>(index)];
          ref.objects[static_cast<size_t>(index)] = nullptr;
          if (what == 2) {
            const int at = in.Range(-2, static_cast<int>(p.size()) + 2);
            ed.Lines.SplitParagraph(index, at);
            const size_t cut = static_cast<size_t>(std::clamp(at, 0, static_cast<int>(p.size())));
            const std::string tail = p.substr(cut);
            p.resize(cut);
            ref.paragraphs.insert(ref.paragraphs.begin() + index + 1, tail);
            ref.objects.insert(ref.objects.begin() + index + 1, nullptr);
          } else {
            ed.Lines.JoinWithNext(index);
            p += ref.paragraphs[static_cast<size_t>(index) + 1];
            ref.paragraphs.erase(ref.paragraphs.begin() + index + 1);
            ref.objects.erase(ref.objects.begin() + index + 1);
          }
          break;
        }
        // A paragraph of many pieces: words, or no blank at all (its cuts stand at fixed
        // places: a re-cut after an edit never meets an old cut again), or words of one
        // length (an edit moves every later cut by the same step until a blank lines up).
        const int kind = in.Byte() % 3;
        const int word = in.Range(1, 12);
        const int length = 100 + in.Byte() * 16 + in.Byte() % 16;
        std::string s;
        for (int i = 0; static_cast<int>(s.size()) < length; ++i) {
          if (kind == 1)
            s += static_cast<char>('a' + i % 7);
          else
            s.append(static_cast<size_t>(kind == 0 ? 1 + i * 7 % 9 : word), 'w').push_back(' ');
        }
        s.resize(static_cast<size_t>(length));
        const int index = in.Range(0, count);
        ed.Lines.Insert(index, s);
        ref.paragraphs.insert(ref.paragraphs.begin() + index, s);
        ref.objects.insert(ref.objects.begin() + index, nullptr);
        break;
      }
      default:
      lookups : {
        // Lookups with any arguments: no crash, and the same answer as the reference.
        const int p = in.Range(-3, count + 3), px = in.Range(0, 255) - 8;
        int x = 0, y = 0;
        Reference::PosToCaret(ref.Lines(), p, px, x, y);
        const TCaretPos at = ed.Lines.ParagraphPosToCaret(p, px);
        Require(at.X == x && at.Y == y, "ParagraphPosToCaret with any arguments", p, px);
        const int line = in.Range(0, 255) - 8;
        const TLineLocation loc = ed.Lines.LocateLine(line);
        const bool direct = !ref.wordWrap || lineCount == count;
        int want = -1;
        if (direct)
          want = (line < 0 || count == 0) ? -1 : std::min(line, count - 1);
        else if (line >= 0 && line < lineCount)
          want = ref.Lines()[static_cast<size_t>(line)].paragraph;
        Require(loc.Paragraph == want, "LocateLine", line, loc.Paragraph);
        try {
          ed.Lines.CaretToParagraphPos(in.Range(0, 90), line);
        } catch (const EStringListError&) {
        }
        ed.Lines.ParagraphStartOffset(in.Range(-2, count + 2));
        break;
      }
    }
    Check(ed, ref);
  }
  return 0;
}
