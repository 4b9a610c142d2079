// OLE automation strings and case-blind comparison.
#include <cstdlib>
#include <cstring>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

int liveStrings = 0;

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

int lstrcmpiA(LPCSTR first, LPCSTR second) {
  return sim::Lower(first ? first : "").compare(sim::Lower(second ? second : ""));
}
