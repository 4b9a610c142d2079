// Reading the player's song.
#pragma once

#include "platform/win32.h"
#include "player/song_info.h"

// Fills song for window, the handle the latest FindPlayerWindow returned.
void GatherSongInfo(HWND window, SongInfo& song);
