// The US keyboard layout, answering as Windows does for the keys the plug-in presses.
#include "platform/sim/sim_win32.h"

namespace {

// Set-1 scan codes of the letter keys A to Z.
const unsigned char kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Digits 1 to 9 then 0 lie on scan codes 2 to 11.
unsigned DigitScan(unsigned vk) { return vk == '0' ? 0x0B : 0x02 + (vk - '1'); }

const unsigned kShift = 0x100;

}  // namespace

SHORT VkKeyScanA(CHAR character) {
  unsigned char c = static_cast<unsigned char>(character);
  if (c >= 'a' && c <= 'z') return static_cast<SHORT>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(kShift | c);
  if (c >= '0' && c <= '9') return static_cast<SHORT>(c);
  if (c == ' ') return 0x20;
  return -1;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  if (mapType != 0 || code > 0xFF) return 0;  // only virtual key to scan code
  if (code >= 'A' && code <= 'Z') return kLetterScan[code - 'A'];
  if (code >= '0' && code <= '9') return DigitScan(code);
  switch (code) {
    case VK_CONTROL:
      return 0x1D;
    case 0x10:  // VK_SHIFT
      return 0x2A;
    case 0x20:  // VK_SPACE
      return 0x39;
    case 0x0D:  // VK_RETURN
      return 0x1C;
    default:
      return 0;
  }
}
