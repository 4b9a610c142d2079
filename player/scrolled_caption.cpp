#include "player/scrolled_caption.h"

#include <cstring>

namespace {

// What Winamp puts between two rounds of the caption.
const char kSeparator[] = " *** ";
const size_t kSeparatorLength = sizeof kSeparator - 1;

// The beginnings of the three frame B shapes; no text begins with more than one of them.
const char* const kFrameBStarts[] = {" *** ", "*** ", "** "};

bool HasAt(const char* text, size_t length, size_t at, const char* piece, size_t pieceLength) {
  return at <= length && pieceLength <= length - at &&
         std::memcmp(text + at, piece, pieceLength) == 0;
}

// Puts caption[start, start + count) at the caption's start, terminated.
void KeepOnly(char* caption, size_t start, size_t count) {
  std::memmove(caption, caption + start, count);
  caption[count] = '\0';
}

// Frame B: the start and length of C, or false.
bool FindFrameB(const char* caption, size_t length, size_t& start, size_t& count) {
  if (length < kSeparatorLength ||
      !HasAt(caption, length, length - kSeparatorLength, kSeparator, kSeparatorLength)) {
    return false;
  }
  size_t rest = length - kSeparatorLength;
  for (const char* begin : kFrameBStarts) {
    size_t beginLength = std::strlen(begin);
    if (HasAt(caption, rest, 0, begin, beginLength) && rest > beginLength) {
      start = beginLength;
      count = rest - beginLength;
      return true;
    }
  }
  return false;
}

// Frame A: the start of C, or false. For T + " *** " + C with C ending in T, T is at least
// one character and at most as long as C, so the separator begins at some i from 1 to
// (length - 5) / 2. The largest such i that fits gives the shortest C; the prefix comparison
// stops at its first difference.
bool FindFrameA(const char* caption, size_t length, size_t& start) {
  if (length < kSeparatorLength + 2) return false;
  for (size_t i = (length - kSeparatorLength) / 2; i >= 1; --i) {
    if (std::memcmp(caption + i, kSeparator, kSeparatorLength) == 0 &&
        std::memcmp(caption, caption + length - i, i) == 0) {
      start = i + kSeparatorLength;
      return true;
    }
  }
  return false;
}

}  // namespace

bool UnscrollCaption(char* caption) {
  size_t length = std::strlen(caption);
  size_t start = 0;
  size_t count = 0;
  if (FindFrameB(caption, length, start, count)) {
    KeepOnly(caption, start, count);
    return true;
  }
  if (FindFrameA(caption, length, start)) {
    KeepOnly(caption, start, length - start);
    return true;
  }
  return false;
}
