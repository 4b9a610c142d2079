#include "player/playlist_lookup.h"

// Filled in by the playlist search; until then the file fields stay empty.
void FillPlaylistFields(HWND, SongInfo&) {}
