// Finding the player and reading its song.
#pragma once

#include <cstddef>

#include "platform/win32.h"
#include "player/song_info.h"

// The main window of the first running player (Winamp 3.x, then Winamp 2.x, then
// MusicMatch Jukebox), or null. On success PluginState.playerKind names its kind; on
// failure playerKind keeps its value.
HWND FindPlayerWindow();

// The character that begins the player's own suffix in its caption.
char TitleSeparator();

// Reads the caption into buffer (capacity bytes with the NUL) and cuts off the player's
// suffix: the last separator, the character before it and all after it.
void ReadPlayerTitle(HWND window, char* buffer, int capacity);

// Cuts a caption into artist and title; pieces whose cut positions fall outside the
// caption are empty, longer pieces are cut to their field.
void SplitWinampCaption(const char* caption, SongInfo& song);
void SplitMusicMatchCaption(const char* caption, SongInfo& song);

// Fills song for window, the handle the latest FindPlayerWindow returned.
void GatherSongInfo(HWND window, SongInfo& song);
