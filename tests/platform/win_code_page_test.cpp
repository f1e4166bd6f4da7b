// The code page converter: a code page's bytes to UTF-16 and back, whatever the system's
// code page (these tests run under 1251 and 1252), and its letter case.
#include <gtest/gtest.h>

#include "platform/windows_api.h"

#include <string>

#include "platform/code_page.h"

namespace {

// Windows-1251 from 0x80 to 0xBF (0x98 has no character; the system keeps it as U+0098).
// Below 0x80 ASCII; from 0xC0 the alphabet, U+0410 to U+044F in order.
const wchar_t Upper1251[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

wchar_t Expected1251(int b) {
  return b < 0x80   ? static_cast<wchar_t>(b)
         : b < 0xC0 ? Upper1251[b - 0x80]
                    : static_cast<wchar_t>(0x0410 + b - 0xC0);
}

std::string AllBytes(int from = 0) {
  std::string bytes;
  for (int b = from; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(CodePage, Windows1251ConvertsEveryByteBothWaysOnAnySystem) {
  const TCodePage cp(1251);
  EXPECT_EQ(cp.Id(), 1251u);
  EXPECT_EQ(cp.IsSystem(), GetACP() == 1251);
  const std::string bytes = AllBytes();
  const std::wstring wide = cp.ToWide(bytes);
  ASSERT_EQ(wide.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(wide[b], Expected1251(b)) << "byte " << b;
    EXPECT_EQ(cp.WideOf(static_cast<unsigned char>(b)), Expected1251(b)) << "byte " << b;
  }
  std::string back = "untouched";
  ASSERT_TRUE(cp.FromWideExact(wide, back));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(cp.FromWide(wide), bytes);
}

TEST(CodePage, ACharacterTheCodePageLacksIsRefusedOrBecomesTheDefaultCharacter) {
  const TCodePage cp(1251);
  // "a", Latin small a with grave (not in 1251), Cyrillic zhe, a CJK ideograph.
  const std::wstring mixed = L"a\u00E0\u0436\u4E2D";
  std::string out = "untouched";
  EXPECT_FALSE(cp.FromWideExact(mixed, out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(cp.FromWideExact(L"\u00E0", out)) << "no best fit to a plain a";
  EXPECT_EQ(cp.FromWide(mixed), "a?\xE6?");
}

// On the system's own code page the letter case is exactly the system's ANSI calls.
TEST(CodePage, OnTheSystemsCodePageLetterCaseIsTheAnsiCalls) {
  const TCodePage system;
  EXPECT_TRUE(system.IsSystem());
  const std::string bytes = AllBytes(1);
  std::string upper = bytes, lower = bytes, ansiUpper = bytes, ansiLower = bytes;
  system.UpperInPlace(upper);
  system.LowerInPlace(lower);
  CharUpperBuffA(ansiUpper.data(), static_cast<DWORD>(ansiUpper.size()));
  CharLowerBuffA(ansiLower.data(), static_cast<DWORD>(ansiLower.size()));
  EXPECT_EQ(upper, ansiUpper);
  EXPECT_EQ(lower, ansiLower);
  for (char c : bytes) {
    EXPECT_EQ(system.IsUpper(c), IsCharUpperA(c) != 0) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(system.IsLower(c), IsCharLowerA(c) != 0) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

TEST(CodePage, ALocaleOfTheCodePageNamesItForAnsiReaders) {
  for (UINT id : {1251u, 1252u, 1253u, 932u}) {
    char digits[8] = {};
    ASSERT_TRUE(GetLocaleInfoA(TCodePage(id).Locale(), LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits));
    EXPECT_EQ(std::stoul(digits), id);
  }
}

}  // namespace
