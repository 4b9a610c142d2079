// OLE automation strings, the ANSI code page (Windows-1252, as the tests pin it) and
// case-blind comparison.
#include <cstdlib>
#include <cstring>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

int liveStrings = 0;

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
const char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for one UTF-16 unit, or -1 when the code page lacks it.
int ToAnsi(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] != 0 && kHigh1252[i] == unit) return 0x80 + i;
  return -1;
}

}  // namespace

namespace sim {

BSTR AllocString(const std::u16string& text) {
  // Laid out as a real BSTR: a 32-bit byte count, the characters, a terminator.
  size_t bytes = text.size() * sizeof(char16_t);
  char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  if (block == nullptr) return nullptr;
  uint32_t count = static_cast<uint32_t>(bytes);
  std::memcpy(block, &count, sizeof count);
  BSTR chars = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
  std::memcpy(chars, text.data(), bytes);
  chars[text.size()] = 0;
  ++liveStrings;
  return chars;
}

int LiveStrings() { return liveStrings; }

void ResetStrings() { liveStrings = 0; }

}  // namespace sim

void SysFreeString(BSTR text) {
  if (text == nullptr) return;
  --liveStrings;
  std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideCount, LPSTR multi,
                        int multiSize, LPCCH defaultChar, LPBOOL usedDefault) {
  if (codePage != CP_ACP || flags != 0 || wide == nullptr || multiSize < 0) return 0;
  int count = wideCount;
  if (count < 0) {
    count = 0;
    while (wide[count] != 0) ++count;
    ++count;  // the terminator is converted too
  }
  char fallback = defaultChar ? *defaultChar : '?';
  if (usedDefault) *usedDefault = FALSE;
  if (multiSize == 0) return count;  // one byte per unit in a single-byte code page
  if (multiSize < count) {
    for (int i = 0; i < multiSize; ++i) {
      int b = ToAnsi(wide[i]);
      multi[i] = b < 0 ? fallback : static_cast<char>(b);
    }
    return 0;  // ERROR_INSUFFICIENT_BUFFER
  }
  for (int i = 0; i < count; ++i) {
    int b = ToAnsi(wide[i]);
    if (b < 0 && usedDefault) *usedDefault = TRUE;
    multi[i] = b < 0 ? fallback : static_cast<char>(b);
  }
  return count;
}

int lstrcmpiA(LPCSTR first, LPCSTR second) {
  return sim::Lower(first ? first : "").compare(sim::Lower(second ? second : ""));
}
