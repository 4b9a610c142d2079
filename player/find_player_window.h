// Finding the player.
#pragma once

#include "platform/win32.h"
#include "player/song_info.h"

// A running player's main window and which of the three players it is. Every call that
// talks to the player takes the pair as FindPlayerWindow gave it, so that the kind
// describes the window.
struct PlayerWindow {
  HWND handle;
  PlayerKind kind;
};

// The main window of the first running player (Winamp 3.x, then Winamp 2.x, then
// MusicMatch Jukebox) and its kind; a null handle and PlayerKindNone when none runs.
PlayerWindow FindPlayerWindow();
