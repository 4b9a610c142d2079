#include "player/player_facts.h"
#include "player/player_messages.h"
#include "player/player_window.h"
#include "player/transport_control.h"
#include "plugin/plugin_state.h"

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

bool SendTransportCommand(int index) {
  if (index < 0 || index >= kTransportCommandCount) return false;
  const TransportCommand& row = TransportCommandTable[index];
  HWND window = FindPlayerWindow();
  if (window == nullptr) return false;
  if (row.bringToFront) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
  switch (PluginState.playerKind) {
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
