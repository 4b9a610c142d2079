// Stands in for the playlist search until it is built, so the benchmarks link; the strong
// definition in the plug-in's sources replaces it. It finds nothing, which the playlist
// benchmark reports as an error.
#include "player/playlist_lookup.h"

__attribute__((weak)) bool FindPlaylistEntryPath(HWND, char (&)[kLineBufferWidth]) { return false; }
