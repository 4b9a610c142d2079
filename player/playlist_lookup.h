// The current song file of Winamp 2.x, found through its playlist.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "player/song_info.h"

const int kLineBufferWidth = 4096;

// Asks the player for its current playlist index (which makes it write winamp.m3u into its
// install directory) and reads the playlist up to that entry. True when lineBuffer holds
// the entry's full path; false when the install directory or the playlist file cannot be
// had. The playlist file is closed before it returns.
bool FindPlaylistEntryPath(HWND window, char (&lineBuffer)[kLineBufferWidth]);

// The entry's full path and base name (4096-byte buffers), and its size in bytes when the
// file opens. Writes nothing when the playlist cannot be had.
void LookupPlaylistEntry(HWND window, char* baseName, char* fileName, int32_t& byteCount);

// The playlist step of GatherSongInfo: fileName, baseName and fileSize ("%.2f" MiB).
void FillPlaylistFields(HWND window, SongInfo& song);
