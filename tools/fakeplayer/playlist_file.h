// The playlist file Winamp 2.x writes when asked for its current index.
#pragma once

#include <string>
#include <vector>

#include "fakeplayer/player_options.h"

// Writes directory\winamp.m3u as an extended playlist: "#EXTM3U", then for each entry
// "#EXTINF:SECONDS,ARTIST - TITLE" and its full path, every line ending in CR LF. Returns
// the file's path, or an empty text when it cannot be written.
std::string WritePlaylistFile(const std::string& directory,
                              const std::vector<PlaylistEntry>& entries);
