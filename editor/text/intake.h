#pragma once
// The one pass that puts right a text coming into the editor (cut at its NUL, control
// characters made blanks, line breaks made CR LF), free of any code page service: the
// caller gives the code page's lead bytes as a table (edit/text_intake.h reads them from
// the system).
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Lead[c]: byte c starts a double-byte character.
using TLeadBytes = std::array<bool, 256>;

struct TIntakeRules {
  bool StopAtNul = false;        // the text ends before its first NUL
  bool BlankControls = false;    // every character from 1 to 31 but CR and LF becomes a blank
  bool NormalizeBreaks = false;  // a CR LF stays; every other CR and every LF becomes CR LF
};

// Out becomes Source so treated; true. With NormalizeBreaks and LeadBytes (null for a
// single-byte code page) a lead byte's trail byte is never taken for a line break, whatever
// its value. With KeepUnchanged, when the treatment changes nothing, Out stays empty and
// the result is false: the caller keeps Source as it is.
bool TakeText(std::string_view Source, const TIntakeRules& How, const TLeadBytes* LeadBytes, std::string& Out,
              bool KeepUnchanged);

// A text coming in, put right by the rules of TakeText (How.StopAtNul aside: the caller cuts
// the text first) while it is read, part by part, so that a block of megabytes goes into the
// store without a whole copy of it put right first. The parts are the text between its line
// breaks once put right: with NormalizeBreaks every CR LF, lone CR and lone LF ends one;
// without, only a CR LF pair. A part that the rules leave as it is is a view of Source; one
// they change is made in a scratch of the reader. Source and LeadBytes must outlive it.
class TIncomingText {
 public:
  TIncomingText(std::string_view Source, const TIntakeRules& How, const TLeadBytes* LeadBytes);
  TIncomingText(const TIncomingText&) = delete;
  TIncomingText& operator=(const TIncomingText&) = delete;

  // The text put right: its length, its line breaks (each CR LF), whether it holds a CR.
  size_t Length() const { return FLength; }
  size_t Breaks() const { return FBreaks; }
  bool HasCR() const { return FHasCR; }
  // Whether the rules change nothing: the text is Source as it is.
  bool Unchanged() const { return FUnchanged; }
  std::string_view Source() const { return FSource; }
  // The whole text put right, as a copy (Source itself when Unchanged).
  std::string Text() const;

  // The parts in order (Breaks() + 1 of them, the last one empty when the text ends with a
  // break), from the first on. A part stays valid until ReleaseParts; the newest one given
  // also after it.
  std::string_view NextPart();
  void ReleaseParts();
  // The last part alone, as a copy (it may be read before the parts that come before it).
  std::string LastPart() const;

 private:
  struct TScan {
    const char* End;     // the part's end (its line break, or the text's end)
    size_t BreakLength;  // the bytes of its line break in Source: 0 at the text's end
    bool Changes;        // the rules change one of its bytes
  };
  // The part of Source that starts at P.
  TScan ScanPart(const char* P) const;
  // The part [P, End) put right (its bytes blanked where the rules say so), into Out.
  void PutRight(const char* P, const char* End, char* Out) const;

  std::string_view FSource;
  TIntakeRules FHow;
  TLeadBytes FLead{};
  bool FWide = false;
  size_t FLength = 0, FBreaks = 0;
  bool FHasCR = false, FUnchanged = true;
  const char* FLastPart = nullptr;  // where the last part starts in Source
  const char* FNext = nullptr;      // the next part's start; null after the last part
  // Parts the rules changed, in chunks that stay where they are until released; released
  // chunks are kept for the parts to come (a paste of megabytes needs a few chunks in all).
  struct TChunk {
    std::unique_ptr<char[]> Data;
    size_t Size;
  };
  std::vector<TChunk> FChunks, FSpare;
  size_t FChunkUsed = 0;
};
