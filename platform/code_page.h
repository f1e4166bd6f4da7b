#pragma once
// Text kept as bytes of one code page, turned into UTF-16 and back. The editor keeps its
// text in the document's code page, which need not be the system's: everything that
// turns its bytes into characters (painting, measuring, the clipboard, letter case,
// assistive technology) and characters into bytes (typing, pasting) goes through one of
// these. A single-byte code page converts through tables made once; a double-byte one
// through the system's conversion.
#include "platform/windows_api.h"

#include <array>
#include <climits>
#include <new>
#include <string>
#include <string_view>

class TCodePage {
 public:
  // CP_ACP (or 0) stands for the system's ANSI code page, resolved now.
  explicit TCodePage(UINT CodePage = CP_ACP);

  UINT Id() const { return FId; }
  // True when this is the system's ANSI code page, in which the ANSI calls read the bytes.
  bool IsSystem() const { return FId == GetACP(); }
  bool IsDoubleByte() const { return FDoubleByte; }
  bool IsLeadByte(unsigned char C) const { return FDoubleByte && FLead[C]; }
  // A locale whose ANSI code page this is (the clipboard's CF_LOCALE tells readers the
  // code page of its ANSI text by it); the system's own locale for the system's page.
  LCID Locale() const;

  // The bytes as UTF-16 (a byte the code page leaves undefined becomes its own code point
  // for a single-byte page, as the system does for control characters).
  std::wstring ToWide(std::string_view Bytes) const;
  // Appends the UTF-16 of Bytes to Out; returns the number of UTF-16 units appended.
  size_t AppendWide(std::string_view Bytes, std::wstring& Out) const;
  // One byte of a single-byte page as UTF-16 (a lead byte of a double-byte page: 0).
  wchar_t WideOf(unsigned char C) const { return FWide[C]; }

  // Characters into bytes. Exact: false, and Out untouched, when a character has no byte
  // of its own in the code page (no best fit, no default character slipped in).
  bool FromWideExact(std::wstring_view Wide, std::string& Out) const;
  // Characters the code page cannot hold become its default character, as the system's
  // own conversion does (no best fit).
  std::string FromWide(std::wstring_view Wide) const;

  // Letter case by the code page's own letters, one byte for one byte (a double-byte page
  // converts only its single-byte letters). For the system's code page these are exactly
  // the system's ANSI case calls; for another, a letter whose other case the code page
  // lacks stays as it is. IsUpper/IsLower: the character is an upper/lower case letter.
  char Upper(char C) const { return static_cast<char>(FUpper[static_cast<unsigned char>(C)]); }
  char Lower(char C) const { return static_cast<char>(FLower[static_cast<unsigned char>(C)]); }
  bool IsUpper(char C) const { return FIsUpper[static_cast<unsigned char>(C)]; }
  bool IsLower(char C) const { return FIsLower[static_cast<unsigned char>(C)]; }
  void UpperInPlace(std::string& Text) const;
  void LowerInPlace(std::string& Text) const;

 private:
  UINT FId;
  bool FDoubleByte = false;
  std::array<bool, 256> FLead{};
  std::array<wchar_t, 256> FWide{};
  std::array<unsigned char, 256> FUpper{};
  std::array<unsigned char, 256> FLower{};
  std::array<bool, 256> FIsUpper{};
  std::array<bool, 256> FIsLower{};
};
