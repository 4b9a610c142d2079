// The fake player's main window: the player's window class, its caption built from the
// current playlist entry, and its answers to the host plug-in's messages.
//
// Captions, from the current entry (N = index + 1), unless --caption fixes one:
//   Winamp 2.x   "N. ARTIST - TITLE - Winamp"
//   Winamp 3.x   "N. ARTIST - TITLE (Winamp3)"
//   MusicMatch   "'TITLE' by ARTIST - MusicMatch Jukebox"
//
// Transport: each kind carries out only its own commands; next and previous move through
// the playlist, wrapping at both ends, and change the caption; pause toggles between
// playing and paused; open file and open location are noted in the log (no dialog).
//   Winamp 2.x   WM_COMMAND 40045 play, 40047 stop, 40046 pause, 40048 next, 40044 previous,
//                40029 open file, 40155 open location
//   Winamp 3.x   WM_KEYDOWN of X play, V stop, C pause, B next, Z previous, L open file,
//                Ctrl+L open location (Ctrl tracked from WM_KEYDOWN/WM_KEYUP of VK_CONTROL)
//   MusicMatch   WM_COMMAND 32856 play, 32858 stop, 32857 pause, 32859 next, 32854 previous,
//                32937 open file, 0 open location
#pragma once

#include <windows.h>

#include "fakeplayer/player_options.h"

// The window class of the kind.
const char* PlayerClassName(FakePlayerKind kind);
// The class the window gets: --class when given, else the kind's.
const char* WindowClassName(const PlayerOptions& options);
// Registers the class and opens the window, shown. Null when that fails.
HWND CreatePlayerWindow(HINSTANCE instance, const PlayerOptions& options);
