// The ANSI code page (Windows-1252, as the tests pin it) and UTF-8, converted as Windows
// converts them on the points the plug-in relies on: sizes with the terminator when the
// count is -1, a buffer too small fails with ERROR_INSUFFICIENT_BUFFER after writing what
// fits, the default character and whether it was used, Windows' best-fit letters unless
// WC_NO_BEST_FIT_CHARS, and U+FFFD for each invalid piece of UTF-8 (Windows Vista and
// later) unless MB_ERR_INVALID_CHARS, which makes such text fail.
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand for
// the control characters of the same number (0x81 is U+0081), both ways, as on Windows.
const char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A few of the look-alikes Windows gives for characters the code page lacks when the caller
// does not ask for WC_NO_BEST_FIT_CHARS: enough to show that a lossless check must ask.
struct BestFit {
  char16_t unit;
  char byte;
};
const BestFit kBestFit1252[] = {
    {0x0100, 'A'}, {0x0101, 'a'}, {0x0102, 'A'}, {0x0103, 'a'}, {0x0104, 'A'},
    {0x0105, 'a'}, {0x0106, 'C'}, {0x0107, 'c'}, {0x0141, 'L'}, {0x0142, 'l'},
};
// Fullwidth forms U+FF01 to U+FF5E fit their ASCII letters 0x21 to 0x7E ("＼" gives '\').
const char16_t kFullwidthFirst = 0xFF01;
const char16_t kFullwidthLast = 0xFF5E;

// The byte for one UTF-16 unit, or -1 when the code page lacks it (and bestFit gives none).
int ToAnsi(char16_t unit, bool bestFit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == unit) return 0x80 + i;
  if (!bestFit) return -1;
  for (const BestFit& fit : kBestFit1252)
    if (fit.unit == unit) return static_cast<unsigned char>(fit.byte);
  if (unit >= kFullwidthFirst && unit <= kFullwidthLast) return 0x21 + (unit - kFullwidthFirst);
  return -1;
}

char16_t FromAnsi(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : byte;
}

const char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, uint32_t point) {
  if (point < 0x10000) {
    out.push_back(static_cast<char16_t>(point));
    return;
  }
  point -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
}

// Decodes UTF-8 into out; false at the first invalid piece when strict. Otherwise each
// invalid piece (a byte that cannot begin a sequence, or the longest start of a sequence
// that breaks off) becomes one U+FFFD: overlong forms, surrogates and code points past
// U+10FFFF are invalid.
bool DecodeUtf8(const unsigned char* text, size_t count, bool strict, std::u16string& out) {
  size_t i = 0;
  while (i < count) {
    unsigned char lead = text[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int follow = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first byte that follows
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    size_t next = i + 1;
    uint32_t point = lead & (0x3F >> follow);
    bool whole = follow > 0;
    for (int k = 0; k < follow; ++k) {
      if (next >= count || text[next] < low || text[next] > high) {
        whole = false;
        break;
      }
      point = (point << 6) | (text[next] & 0x3F);
      ++next;
      low = 0x80;
      high = 0xBF;
    }
    if (!whole) {
      if (strict) return false;
      out.push_back(kReplacement);
    } else {
      AppendCodePoint(out, point);
    }
    i = next;
  }
  return true;
}

// Hands the converted units to the caller as the call does: the size wanted when size is
// 0, else all of them or, when they do not fit, as many as fit and a failure.
int GiveWide(const std::u16string& units, LPWSTR wide, int size) {
  int count = static_cast<int>(units.size());
  if (size == 0) return count;
  int given = count <= size ? count : size;
  for (int i = 0; i < given; ++i) wide[i] = units[static_cast<size_t>(i)];
  if (count > size) {
    sim::SetLastErrorCode(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return count;
}

}  // namespace

namespace sim {

std::string Utf8FromUtf16(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t point = text[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = kReplacement;
    }
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return out;
}

}  // namespace sim

// CP_ACP only, flags 0 or WC_NO_BEST_FIT_CHARS. usedDefault tells whether any character
// became the default one, also when only the size is asked for.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideCount, LPSTR multi,
                        int multiSize, LPCCH defaultChar, LPBOOL usedDefault) {
  if (codePage != CP_ACP || wide == nullptr || multiSize < 0 || wideCount == 0 ||
      (multiSize > 0 && multi == nullptr)) {
    sim::SetLastErrorCode(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
    sim::SetLastErrorCode(ERROR_INVALID_FLAGS);
    return 0;
  }
  bool bestFit = (flags & WC_NO_BEST_FIT_CHARS) == 0;
  int count = wideCount;
  if (count < 0) {
    count = 0;
    while (wide[count] != 0) ++count;
    ++count;  // the terminator is converted too
  }
  char fallback = defaultChar ? *defaultChar : '?';
  bool used = false;
  // One byte per unit in a single-byte code page; when they do not fit, as many as fit.
  int written = multiSize == 0 ? 0 : (multiSize < count ? multiSize : count);
  for (int i = 0; i < count; ++i) {
    int b = ToAnsi(wide[i], bestFit);
    if (b < 0) used = true;
    if (i < written) multi[i] = b < 0 ? fallback : static_cast<char>(b);
  }
  if (usedDefault) *usedDefault = used ? TRUE : FALSE;
  if (multiSize == 0) return count;
  if (multiSize < count) {
    sim::SetLastErrorCode(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return count;
}

// CP_ACP with MB_PRECOMPOSED and MB_ERR_INVALID_CHARS allowed (every Windows-1252 byte
// converts); CP_UTF8 with MB_ERR_INVALID_CHARS alone allowed, as Windows allows.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multi, int multiCount, LPWSTR wide,
                        int wideCount) {
  if (multi == nullptr || multiCount == 0 || wideCount < 0 || (wideCount > 0 && wide == nullptr) ||
      (codePage != CP_ACP && codePage != CP_UTF8)) {
    sim::SetLastErrorCode(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD allowed =
      codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
  if ((flags & ~allowed) != 0) {
    sim::SetLastErrorCode(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t count = multiCount > 0 ? static_cast<size_t>(multiCount) : 0;
  if (multiCount < 0) {
    while (multi[count] != 0) ++count;
    ++count;  // the terminator is converted too
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(multi);
  std::u16string units;
  if (codePage == CP_ACP) {
    for (size_t i = 0; i < count; ++i) units.push_back(FromAnsi(bytes[i]));
  } else if (!DecodeUtf8(bytes, count, (flags & MB_ERR_INVALID_CHARS) != 0, units)) {
    sim::SetLastErrorCode(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return GiveWide(units, wide, wideCount);
}
