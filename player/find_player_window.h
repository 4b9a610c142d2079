// Finding the player.
#pragma once

#include "platform/win32.h"

// The main window of the first running player (Winamp 3.x, then Winamp 2.x, then
// MusicMatch Jukebox), or null. On success PluginState.playerKind names its kind; on
// failure playerKind keeps its value.
HWND FindPlayerWindow();
