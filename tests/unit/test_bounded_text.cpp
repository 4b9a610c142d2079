// The bounded copies and comparisons every layer of the plug-in builds on. Each destination
// sits in a larger block filled with the sentinel, so a byte written past the width shows.
#include <gtest/gtest.h>

#include <string>

#include "text/bounded_text.h"

namespace {

const char kSentinel = static_cast<char>(0xAB);

// A destination of width bytes at the start of a block with 8 more sentinel bytes after it.
struct Destination {
  explicit Destination(size_t width, const std::string& before = "")
      : width(width), block(width + 8, kSentinel) {
    block.replace(0, before.size(), before);
  }
  char* data() { return &block[0]; }
  // The text up to its terminator, or "<unterminated>" when none lies within the width.
  std::string Text() const {
    size_t end = block.find('\0');
    return end < width ? block.substr(0, end) : "<unterminated>";
  }
  // Bytes at or past the width that are no longer the sentinel.
  int WrittenPastWidth() const {
    int written = 0;
    for (size_t i = width; i < block.size(); ++i) written += block[i] != kSentinel;
    return written;
  }
  size_t width;
  std::string block;
};

TEST(BoundedText, CopyTextCutsToTheWidth) {
  struct Case {
    const char* source;
    size_t width;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"abc", 1, ""}, {"", 5, ""}, {"abcdef", 2, "a"},
  };
  for (const Case& c : cases) {
    Destination dst(c.width);
    CopyText(dst.data(), c.width, c.source);
    EXPECT_EQ(dst.Text(), c.expected) << "\"" << c.source << "\" into " << c.width << " bytes";
    EXPECT_EQ(dst.WrittenPastWidth(), 0) << "\"" << c.source << "\" into " << c.width;
  }
}

TEST(BoundedText, WidthZeroLeavesTheDestinationAlone) {
  Destination dst(0);
  CopyText(dst.data(), 0, "abc");
  CopyTextPart(dst.data(), 0, "abc", 2);
  AppendText(dst.data(), 0, "abc");
  EXPECT_EQ(dst.block, std::string(8, kSentinel));
}

TEST(BoundedText, CopyTextPartTakesAtMostCountCharacters) {
  struct Case {
    const char* source;
    size_t count;
    size_t width;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 3, 10, "abc"},  // count first
      {"ab", 5, 10, "ab"},       // the source ends first
      {"abcdef", 5, 3, "ab"},    // the width first
      {"abc", 0, 10, ""},
  };
  for (const Case& c : cases) {
    Destination dst(c.width);
    CopyTextPart(dst.data(), c.width, c.source, c.count);
    EXPECT_EQ(dst.Text(), c.expected) << "\"" << c.source << "\", " << c.count << " chars";
    EXPECT_EQ(dst.WrittenPastWidth(), 0) << "\"" << c.source << "\", " << c.count << " chars";
  }
}

TEST(BoundedText, CopyTextPartMayCopyWithinItsOwnBuffer) {
  Destination dst(10, std::string("xyabcd") + '\0');
  CopyTextPart(dst.data(), 10, dst.data() + 2, 3);
  EXPECT_EQ(dst.Text(), "abc");
}

TEST(BoundedText, AppendTextFillsWhatIsLeft) {
  struct Case {
    std::string before;  // bytes at the destination's start, NUL included when it has one
    size_t width;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {std::string("ab") + '\0', 10, "cd", "abcd"},
      {std::string("ab") + '\0', 5, "cdef", "abcd"},
      {std::string("abcd") + '\0', 5, "x", "abcd"},  // full already
      {std::string("") + '\0', 3, "xyz", "xy"},
      {"abcde", 5, "x", "<unterminated>"},  // no terminator within the width: nothing added
  };
  for (const Case& c : cases) {
    Destination dst(c.width, c.before);
    AppendText(dst.data(), c.width, c.source);
    EXPECT_EQ(dst.Text(), c.expected) << "\"" << c.before.c_str() << "\" + \"" << c.source << "\"";
    EXPECT_EQ(dst.WrittenPastWidth(), 0) << "\"" << c.before.c_str() << "\" + " << c.source;
  }
}

TEST(BoundedText, ComparisonsFoldOnlyTheLettersAToZ) {
  struct Case {
    const char* a;
    const char* b;
    size_t count;  // for SameLettersIgnoringCase
    bool sameLetters;
    bool sameWord;
  };
  const Case cases[] = {
      {"/XSTSONG", "/xstsong", 8, true, true},
      {"/xstsongs", "/xstsong", 8, true, false},  // a longer word is another word
      {"/xst", "/xstsong", 8, false, false},      // a shorter text differs at its end
      {"(!XSONG)", "(!xsong", 7, true, false},
      {"[", "{", 1, false, false},  // 0x5B and 0x7B: not letters
      {"@", "`", 1, false, false},
      {"\xC0", "\xE0", 1, false, false},  // letters of the code page are compared as bytes
      {"", "", 4, true, true},
      {"ab", "ab", 10, true, true},  // both end before count: nothing past the NUL is read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameLettersIgnoringCase(c.a, c.b, c.count), c.sameLetters)
        << "\"" << c.a << "\" and \"" << c.b << "\", " << c.count << " chars";
    EXPECT_EQ(SameWordIgnoringCase(c.a, c.b), c.sameWord)
        << "\"" << c.a << "\" and \"" << c.b << "\"";
  }
}

}  // namespace
