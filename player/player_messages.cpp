#include "player/player_messages.h"

namespace {

// The window that let a wait run out during the current command, if any.
HWND silentPlayer = nullptr;

}  // namespace

int32_t AskPlayer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs) {
  if (window == silentPlayer) return 0;
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &answer) ==
      0) {
    silentPlayer = window;
    return 0;
  }
  return static_cast<int32_t>(answer);
}

bool PlayerFellSilent(HWND window) { return window != nullptr && window == silentPlayer; }

void ForgetSilentPlayer() { silentPlayer = nullptr; }
