#include <cstring>

#include "player/player_window.h"
#include "plugin/plugin_state.h"

char TitleSeparator() { return PluginState.playerKind == PlayerKindWinamp3 ? '(' : '-'; }

void ReadPlayerTitle(HWND window, char* buffer, int capacity) {
  if (capacity <= 0) return;
  GetWindowTextA(window, buffer, capacity);
  buffer[capacity - 1] = '\0';
  char* separator = std::strrchr(buffer, TitleSeparator());
  if (separator != nullptr && separator != buffer) separator[-1] = '\0';
}
