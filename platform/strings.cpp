/*
 * Holds lists of strings in two layers: the base builds adding, searching, text conversion and
 * file access on a few virtual operations, and TStringList supplies these over its stored string
 * and object pairs. Incoming text from SetTextStr or LoadFromFile goes through AssignText, which
 * cuts it into lines and hands them to AddLine inside a BeginUpdate/EndUpdate pair. Outgoing text
 * is joined by GetTextStr, whose result SaveToFile writes unchanged.
 */
#include "platform/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/scope_guard.h"
#include "platform/sysutils.h"

namespace {

[[noreturn]] void StringListIndexError(int index) {
  throw EStringListError(FormatInt(SListIndexError, index));
}

// Folds A to Z and leaves other bytes alone, whatever the locale, so accented letters match just
// in the same case.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// "Cannot open file "name". reason": the file's name and what the C library said.
std::string FileMessage(const char* what, const std::string& fileName, int error) {
  std::string message = std::string(what) + " \"" + fileName + "\"";
  if (error != 0) message += std::string(". ") + std::strerror(error);
  return message;
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

}  // namespace

// ---- TStrings ----

int TStrings::Add(const std::string& S) {
  int index = GetCount();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int index = Add(S);
  PutObject(index, AObject);
  return index;
}

int TStrings::IndexOf(const std::string& S) const {
  // SameString is virtual, so TStringList's CaseSensitive decides what matches; the first match
  // wins.
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (SameString(Get(i), S)) return i;
  return -1;
}

bool TStrings::SameString(const std::string& A, const std::string& B) const { return SameTextAscii(A, B); }

void TStrings::BeginUpdate() {
  // Calls nest: just the outermost pair reports a change, true on the step from 0 to 1 and false
  // on the step back to 0.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

std::string TStrings::GetTextStr() const {
  const int count = GetCount();
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    lines.push_back(Get(i));
    // The 2 is for the CR LF added after each line, the last one too: "a" and "bc" give 3 + 4 = 7
    // bytes.
    length += lines.back().size() + 2;
  }
  std::string text;
  text.reserve(length);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStrings::SetTextStr(const std::string& Value) {
  std::string_view value(Value);
  // A NUL byte ends the value (the rule of the class library's text assignment).
  size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  AssignText(value);
}

void TStrings::AssignText(std::string_view Value) {
  BeginUpdate();
  auto endUpdate = Finally([this] { EndUpdate(); });
  // Value must not view text stored in this list, which is emptied before Value is read.
  Clear();
  const char* p = Value.data();
  const char* const end = p + Value.size();
  // The text a CR LF CR LF b LF gives the lines "a", "" and "b": a break at the very end starts no
  // further line, and an empty value leaves the list empty.
  while (p != end) {
    const char* lineStart = p;
    while (p != end && *p != '\r' && *p != '\n') ++p;
    AddLine(std::string_view(lineStart, static_cast<size_t>(p - lineStart)));
    if (p != end) {
      // CR LF is one break; a lone CR or LF is one; LF CR is two.
      if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
      ++p;
    }
  }
}

void TStrings::AddLine(std::string_view S) { Add(std::string(S)); }

void TStrings::LoadFromFile(const std::string& FileName) {
  std::string bytes;
  {
    // Cleared so that the message cannot report an error left over from an earlier call.
    errno = 0;
    TFilePtr file(std::fopen(FileName.c_str(), "rb"));
    if (!file) throw EFOpenError(FileMessage("Cannot open file", FileName, errno));
    char buffer[65536];
    for (;;) {
      size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
      bytes.append(buffer, got);
      if (got < sizeof buffer) break;
    }
    // A short read means end of file or an error. Throwing here, before AssignText, leaves the
    // list as it was.
    if (std::ferror(file.get())) throw EReadError(FileMessage("Cannot read file", FileName, errno));
  }
  // Bypasses SetTextStr, so a NUL byte in the file does not end the text.
  AssignText(bytes);
}

void TStrings::SaveToFile(const std::string& FileName) {
  const std::string text = GetTextStr();
  // Opening fails before anything is truncated, so an unwritable path leaves an existing
  // file as it was.
  errno = 0;
  TFilePtr file(std::fopen(FileName.c_str(), "wb"));
  if (!file) throw EFCreateError(FileMessage("Cannot create file", FileName, errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Buffered bytes may fail to be written until the flush or the close, so all three results
  // count; the call stands before "&& ok" so that it runs even after an earlier failure.
  ok = std::fflush(file.get()) == 0 && ok;
  int error = errno;
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) throw EWriteError(FileMessage("Cannot write file", FileName, error ? error : errno));
}

// ---- TStringList ----

std::string TStringList::Get(int Index) const {
  if (Index < 0 || Index >= GetCount()) StringListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(int Index, const std::string& S) {
  if (Index < 0 || Index >= GetCount()) StringListIndexError(Index);
  FItems[static_cast<size_t>(Index)].FString = S;
}

TObject* TStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= GetCount()) StringListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) StringListIndexError(Index);
  FItems[static_cast<size_t>(Index)].FObject = AObject;
}

void TStringList::Insert(int Index, const std::string& S) {
  // Index may equal the count here, which appends; Add relies on that.
  if (Index < 0 || Index > GetCount()) StringListIndexError(Index);
  FItems.insert(FItems.begin() + Index, TStringItem{S, nullptr});
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) StringListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Clear() { FItems.clear(); }

bool TStringList::SameString(const std::string& A, const std::string& B) const {
  return CaseSensitive ? A == B : TStrings::SameString(A, B);
}

// Appends straight to the storage, so lines split by AssignText bypass Insert and its index check.
void TStringList::AddLine(std::string_view S) { FItems.push_back(TStringItem{std::string(S), nullptr}); }
