#include "platform/code_page.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {
// One character of CodePage as UTF-16 (0 when the byte is no character on its own).
wchar_t WideOfByte(UINT CodePage, unsigned char C) {
  const char byte = static_cast<char>(C);
  wchar_t wide = 0;
  return MultiByteToWideChar(CodePage, 0, &byte, 1, &wide, 1) == 1 ? wide : 0;
}

// The byte of CodePage for one UTF-16 unit, only when it is that character exactly.
bool ByteOfWide(UINT CodePage, wchar_t Wide, unsigned char& C) {
  char out[2];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, &Wide, 1, out, 2, nullptr, &usedDefault);
  if (n != 1 || usedDefault) return false;
  C = static_cast<unsigned char>(out[0]);
  return true;
}
}  // namespace

TCodePage::TCodePage(UINT CodePage) : FId(CodePage == CP_ACP ? GetACP() : CodePage) {
  CPINFO info{};
  if (!GetCPInfo(FId, &info)) FId = GetACP(), GetCPInfo(FId, &info);
  FDoubleByte = info.MaxCharSize > 1;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    FLead[byte] = FDoubleByte && IsDBCSLeadByteEx(FId, byte);
    FWide[byte] = FLead[byte] ? 0 : WideOfByte(FId, byte);
    FUpper[byte] = FLower[byte] = byte;
  }
  const bool system = IsSystem();
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const wchar_t wide = FWide[byte];
    if (FLead[byte] || wide == 0) continue;
    if (system) {
      // The system's own ANSI calls, so that nothing differs from them on its code page.
      char ch = static_cast<char>(byte);
      FIsUpper[byte] = IsCharUpperA(ch);
      FIsLower[byte] = IsCharLowerA(ch);
      char up = ch, low = ch;
      CharUpperBuffA(&up, 1);
      CharLowerBuffA(&low, 1);
      FUpper[byte] = static_cast<unsigned char>(up);
      FLower[byte] = static_cast<unsigned char>(low);
      continue;
    }
    FIsUpper[byte] = IsCharUpperW(wide);
    FIsLower[byte] = IsCharLowerW(wide);
    wchar_t up = wide, low = wide;
    CharUpperBuffW(&up, 1);
    CharLowerBuffW(&low, 1);
    unsigned char out = 0;
    if (ByteOfWide(FId, up, out)) FUpper[byte] = out;
    if (ByteOfWide(FId, low, out)) FLower[byte] = out;
  }
}

namespace {
UINT LocaleCodePage(LCID Locale) {
  char digits[8] = {};
  if (!GetLocaleInfoA(Locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits)) return 0;
  return static_cast<UINT>(std::strtoul(digits, nullptr, 10));
}

UINT WantedCodePage = 0;
LCID FoundLocale = 0;
BOOL CALLBACK FindLocale(LPSTR Name) {
  const LCID locale = static_cast<LCID>(std::strtoul(Name, nullptr, 16));
  if (LocaleCodePage(locale) != WantedCodePage) return TRUE;
  FoundLocale = locale;
  return FALSE;
}
}  // namespace

LCID TCodePage::Locale() const {
  if (IsSystem()) return GetSystemDefaultLCID();
  // The usual locale of each common code page first, so the choice does not depend on the
  // order the system lists its locales in.
  static const std::pair<UINT, LCID> usual[] = {
      {874, 0x041E},  {932, 0x0411},  {936, 0x0804},  {949, 0x0412},  {950, 0x0404},
      {1250, 0x0405}, {1251, 0x0419}, {1252, 0x0409}, {1253, 0x0408}, {1254, 0x041F},
      {1255, 0x040D}, {1256, 0x0401}, {1257, 0x0425}, {1258, 0x042A}};
  for (const auto& [codePage, locale] : usual)
    if (codePage == FId && LocaleCodePage(locale) == FId) return locale;
  WantedCodePage = FId, FoundLocale = 0;
  EnumSystemLocalesA(FindLocale, LCID_SUPPORTED);
  return FoundLocale ? FoundLocale : GetSystemDefaultLCID();
}

size_t TCodePage::AppendWide(std::string_view Bytes, std::wstring& Out) const {
  if (Bytes.empty()) return 0;
  const size_t start = Out.size();
  if (!FDoubleByte) {
    Out.resize(start + Bytes.size());
    wchar_t* to = Out.data() + start;
    for (char c : Bytes) *to++ = FWide[static_cast<unsigned char>(c)];
    return Bytes.size();
  }
  if (Bytes.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int size = static_cast<int>(Bytes.size());
  const int length = MultiByteToWideChar(FId, 0, Bytes.data(), size, nullptr, 0);
  Out.resize(start + static_cast<size_t>(length));
  MultiByteToWideChar(FId, 0, Bytes.data(), size, Out.data() + start, length);
  return static_cast<size_t>(length);
}

std::wstring TCodePage::ToWide(std::string_view Bytes) const {
  std::wstring wide;
  AppendWide(Bytes, wide);
  return wide;
}

bool TCodePage::FromWideExact(std::wstring_view Wide, std::string& Out) const {
  if (Wide.empty()) return Out.clear(), true;
  if (Wide.size() > static_cast<size_t>(INT_MAX / 2)) throw std::bad_alloc();
  const int length = static_cast<int>(Wide.size());
  BOOL usedDefault = FALSE;
  // UTF-7/UTF-8 pages take no default-character flag; the others say when one was used.
  const bool flags = FId != CP_UTF7 && FId != CP_UTF8;
  const int size = WideCharToMultiByte(FId, flags ? WC_NO_BEST_FIT_CHARS : 0, Wide.data(), length, nullptr, 0,
                                       nullptr, flags ? &usedDefault : nullptr);
  if (size <= 0 || usedDefault) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(FId, flags ? WC_NO_BEST_FIT_CHARS : 0, Wide.data(), length, bytes.data(), size, nullptr,
                      nullptr);
  Out = std::move(bytes);
  return true;
}

std::string TCodePage::FromWide(std::wstring_view Wide) const {
  if (Wide.empty()) return {};
  if (Wide.size() > static_cast<size_t>(INT_MAX / 2)) throw std::bad_alloc();
  const int length = static_cast<int>(Wide.size());
  const DWORD flags = (FId != CP_UTF7 && FId != CP_UTF8) ? WC_NO_BEST_FIT_CHARS : 0;
  const int size = WideCharToMultiByte(FId, flags, Wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(FId, flags, Wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

namespace {
// Each single-byte character of Text through Table; double-byte characters stay.
void MapInPlace(const TCodePage& CodePage, const std::array<unsigned char, 256>& Table, std::string& Text) {
  for (size_t i = 0; i < Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (CodePage.IsLeadByte(c))
      ++i;
    else
      Text[i] = static_cast<char>(Table[c]);
  }
}
}  // namespace

void TCodePage::UpperInPlace(std::string& Text) const { MapInPlace(*this, FUpper, Text); }

void TCodePage::LowerInPlace(std::string& Text) const { MapInPlace(*this, FLower, Text); }
