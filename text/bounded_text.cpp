/*
 * Cuts C strings to fit their destination and compares them with only A to Z folded. CopyText and
 * AppendText both end in CopyTextPart, the one place that cuts and terminates, and both
 * comparisons go through FoldLetter.
 */
#include "text/bounded_text.h"

#include <cstring>

namespace {

char FoldLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void CopyTextPart(char* dst, size_t width, const char* src, size_t count) {
  if (width == 0) return;
  // n + 1 < width keeps one byte for the terminator: "abcdef" into width 4 gives n = 3. The count
  // is tested before src[n] is read, so src needs no terminator within count characters.
  size_t n = 0;
  while (n < count && n + 1 < width && src[n] != '\0') ++n;
  // memmove, so src may overlap dst.
  std::memmove(dst, src, n);
  dst[n] = '\0';
}

void CopyText(char* dst, size_t width, const char* src) { CopyTextPart(dst, width, src, width); }

void AppendText(char* dst, size_t width, const char* src) {
  size_t used = strnlen(dst, width);
  if (used >= width) return;
  CopyText(dst + used, width - used, src);
}

bool SameLettersIgnoringCase(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
    if (a[i] == '\0') break;  // both texts ended
  }
  return true;
}

bool SameWordIgnoringCase(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] != '\0' && b[i] != '\0'; ++i)
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
  // True only if both ended together: "abc" against "abcd" compares the terminator with 'd'.
  return a[i] == b[i];
}
