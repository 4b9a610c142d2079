#include "player/transport_control.h"

#include "player/player_facts.h"
#include "player/player_messages.h"
#include "text/bounded_text.h"

namespace {

// One key press as Winamp 3.x takes it: lParam is the bare scan code, and WM_CHAR carries
// the virtual-key code, not the character.
void PressKey(HWND window, char key, bool withCtrl) {
  UINT ctrlScan = MapVirtualKeyA(VK_CONTROL, 0);
  int32_t vk = VkKeyScanA(key);  // widened with its sign: -1 when no key gives it
  UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
  WPARAM vkParam = static_cast<WPARAM>(static_cast<UINT>(vk));
  if (withCtrl) PostMessageA(window, WM_KEYDOWN, VK_CONTROL, static_cast<LPARAM>(ctrlScan));
  PostMessageA(window, WM_KEYDOWN, vkParam, static_cast<LPARAM>(scan));
  PostMessageA(window, WM_CHAR, vkParam, static_cast<LPARAM>(scan));
  PostMessageA(window, WM_KEYUP, vkParam, static_cast<LPARAM>(scan));
  if (withCtrl) PostMessageA(window, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(ctrlScan));
}

}  // namespace

// Rows 5 and 6 share the Winamp 3.x key and differ by Ctrl alone. Winamp opens a dialog for
// them and answers only once the user closes it, so they are handed over without a wait.
// clang-format off
const TransportCommand TransportCommandTable[kTransportCommandCount] = {
    // command       label             Winamp 2.x  dialog  to front  Winamp 3.x  Ctrl   MusicMatch
    {"/xstplay",     "Play",           40045,      false,  false,    'x',        false, 32856},
    {"/xststop",     "Stop",           40047,      false,  false,    'v',        false, 32858},
    {"/xstpause",    "Pause",          40046,      false,  false,    'c',        false, 32857},
    {"/xstnext",     "Next track",     40048,      false,  false,    'b',        false, 32859},
    {"/xstprev",     "Previous track", 40044,      false,  false,    'z',        false, 32854},
    {"/xstopenfile", "Open file",      40029,      true,   true,     'l',        false, 32937},
    {"/xstopenurl",  "Open url",       40155,      true,   true,     'l',        true,  0},
};
// clang-format on

int FindTransportCommand(const char* word) {
  for (int i = 0; i < kTransportCommandCount; ++i)
    if (SameWordIgnoringCase(word, TransportCommandTable[i].commandName)) return i;
  return -1;
}

bool SendTransportCommand(PlayerWindow player, int index) {
  if (index < 0 || index >= kTransportCommandCount) return false;
  const TransportCommand& row = TransportCommandTable[index];
  HWND window = player.handle;
  if (window == nullptr) return false;
  if (row.bringToFront) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
  switch (player.kind) {
    case PlayerKindWinamp2: {
      WPARAM id = row.winamp2CommandId;
      // The player still gets a sent WM_COMMAND; only its answer is not waited for.
      if (row.winamp2Dialog)
        SendNotifyMessageA(window, WM_COMMAND, id, static_cast<LPARAM>(id));
      else
        AskPlayer(window, WM_COMMAND, id, static_cast<LPARAM>(id), kQueryTimeoutMs);
      break;
    }
    case PlayerKindWinamp3:
      PressKey(window, row.winamp3Key, row.winamp3Ctrl);
      break;
    case PlayerKindMusicMatch:
      PostMessageA(window, WM_COMMAND, row.musicMatchCommandId, 0);
      break;
    case PlayerKindNone:
      break;
  }
  return true;
}
