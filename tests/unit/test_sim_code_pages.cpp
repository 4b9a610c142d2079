// The stand-in's code pages: Windows-1252 both ways for every byte, the look-alikes Windows
// gives unless asked not to and whether the default character was used, and UTF-8 with
// its invalid pieces replaced or refused, with the sizes and errors of the real calls.
#include <string>

#include "platform/win32.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// UTF-16 text as hex units, for failure messages.
std::string Units(const std::u16string& text) {
  std::string out;
  // The longest piece is a space, four digits and the terminator, six chars in all, because a
  // char16_t never needs more than four hex digits.
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

// The length is passed outright, so the count in result has no terminator in it. A failed call
// gives an empty string; pass result to see the 0 itself. Input of up to 64 bytes fits, since
// UTF-8 never gives more units than it has bytes.
std::u16string FromUtf8(const std::string& bytes, DWORD flags, int* result = nullptr) {
  WCHAR wide[64];
  int units =
      MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), wide, 64);
  if (result) *result = units;
  return units > 0 ? std::u16string(wide, static_cast<size_t>(units)) : std::u16string();
}

using SimCodePagesTest = PluginTest;

TEST_F(SimCodePagesTest, EveryAnsiByteComesBackAsItWas) {
  // Byte 0 is left out because the length -1 makes it the terminator. Each count of 2 below is one
  // character and its terminator.
  for (int b = 1; b < 256; ++b) {
    char byte[2] = {static_cast<char>(b), 0};
    WCHAR wide[2] = {0, 0};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, byte, -1, wide, 2), 2) << b;
    char back[2] = {0, 0};
    // Starts as TRUE, so the FALSE expected below can only come from the call.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, back, 2, nullptr, &usedDefault),
        2)
        << b;
    // Without the cast a signed char would turn 0x80 into -128, which does not equal 128.
    EXPECT_EQ(static_cast<unsigned char>(back[0]), b) << "byte " << b << " via " << Units(wide);
    EXPECT_EQ(usedDefault, FALSE) << "byte " << b;
  }
  // The round trip would also pass with another one-to-one table, so one known pair pins the code
  // page: 0x80 must give U+20AC.
  WCHAR euro[2];
  MultiByteToWideChar(CP_ACP, 0, "\x80", -1, euro, 2);
  EXPECT_EQ(euro[0], 0x20AC) << "0x80 is the euro sign";
}

TEST_F(SimCodePagesTest, LookAlikesOnlyWhenAllowed) {
  struct Case {
    const char* name;
    std::u16string wide;
    DWORD flags;
    std::string ansi;
    BOOL usedDefault;
  } cases[] = {
      {"A with macron, best fit", u"\u0100x", 0, "Ax", FALSE},
      {"A with macron, no best fit", u"\u0100x", WC_NO_BEST_FIT_CHARS, "?x", TRUE},
      {"fullwidth backslash, best fit", u"a\uFF3Cb", 0, "a\\b", FALSE},
      {"fullwidth backslash, no best fit", u"a\uFF3Cb", WC_NO_BEST_FIT_CHARS, "a?b", TRUE},
      {"Cyrillic has no look-alike", u"\u0422", 0, "?", TRUE},
  };
  for (const Case& c : cases) {
    char ansi[16] = {};
    // 2 is neither TRUE nor FALSE, so a call that leaves the variable alone fails whichever answer
    // the case expects.
    BOOL used = 2;
    int bytes =
        WideCharToMultiByte(CP_ACP, c.flags, c.wide.c_str(), -1, ansi, sizeof ansi, nullptr, &used);
    // The terminator is counted because the input length is -1: "Ax" makes 3 bytes.
    EXPECT_EQ(bytes, static_cast<int>(c.ansi.size()) + 1) << c.name;
    EXPECT_EQ(std::string(ansi), c.ansi) << c.name;
    EXPECT_EQ(used, c.usedDefault) << c.name;
    used = 2;
    // With no buffer and size 0 the call only measures. It must give the same count as the real
    // conversion, so used is reset first to show that this call sets it as well.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, c.flags, c.wide.c_str(), -1, nullptr, 0, nullptr, &used),
              bytes)
        << c.name << ": the size alone";
    EXPECT_EQ(used, c.usedDefault) << c.name << ": the size alone tells it too";
  }
  char ansi[4];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0x80, u"x", -1, ansi, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS)) << "a flag it does not take";
}

TEST_F(SimCodePagesTest, Utf8InvalidPiecesAreReplacedOrRefused) {
  struct Case {
    const char* name;
    // A hex escape takes in every hex digit after it, so the letter that follows one here must not
    // be a to f: "\x82x" is two bytes, but "\x82a" would be one escape that is too large.
    std::string bytes;
    // A good start that is cut short becomes one U+FFFD, while bytes that cannot belong together
    // get one each: E2 82 before "x" gives one, but E0 80 AF gives three, as 80 may not follow E0.
    std::u16string replaced;  // without MB_ERR_INVALID_CHARS
    bool valid;
  } cases[] = {
      {"ASCII", "abc", u"abc", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5",
       u"\u00e9\u20ac\U0001F3B5", true},
      {"a lone continuation byte", "a\x80z", u"a\uFFFDz", false},
      {"an overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"a sequence cut short by ASCII", "\xE2\x82x", u"\uFFFDx", false},
      {"a sequence cut short by the end", "x\xF0\x9F\x8E", u"x\uFFFD", false},
      {"a byte that never occurs", "\xFF", u"\uFFFD", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(FromUtf8(c.bytes, 0)), Units(c.replaced)) << c.name;
    int strict = 0;
    // The strict pass must change nothing for valid bytes and refuse the whole text for invalid
    // ones, even where part of it, such as the "a" of "a\x80z", is good.
    std::u16string got = FromUtf8(c.bytes, MB_ERR_INVALID_CHARS, &strict);
    if (c.valid) {
      EXPECT_EQ(Units(got), Units(c.replaced)) << c.name << ", strict";
    } else {
      EXPECT_EQ(strict, 0) << c.name << ", strict";
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.name;
    }
  }
}

TEST_F(SimCodePagesTest, SizesAndErrorsAsTheRealCall) {
  WCHAR wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4) << "the size, terminator";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3) << "the size, no terminator";
  // Seven units are needed, six letters and the terminator, and three are offered.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", -1, wide, 3), 0) << "too small";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 8), 0) << "no bytes";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", -1, wide, 8), 0)
      << "UTF-8 takes MB_ERR_INVALID_CHARS alone";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  // The flag just refused for UTF-8 is accepted for the ANSI code page; 4 is three letters and the
  // terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, wide, 8), 4);
  char ansi[3];
  // "abcd" needs five bytes with its terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, ansi, 3, nullptr, nullptr), 0)
      << "too small";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
