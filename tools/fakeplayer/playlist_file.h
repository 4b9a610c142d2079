// The playlist files the Winamp-class players write when asked for their current index.
#pragma once

#include <string>
#include <vector>

#include "fakeplayer/player_options.h"

// Writes path as an extended playlist of the first count entries: "#EXTM3U", then for
// each entry "#EXTINF:SECONDS,ARTIST - TITLE" and its full path, every line ending in CR LF.
// The texts are in the ANSI code page (lossy, see AnsiText), or in UTF-8 when utf8 is set
// (no byte-order mark). False when the file cannot be written whole.
bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries,
                       size_t count, bool utf8);
