// Playlists for the benchmarks: the same entries in the native build and under Wine, written
// as Winamp 2.x writes winamp.m3u (CR LF line ends).
#pragma once

#include <cstddef>
#include <string>

// The full path of entry index (from 0); a few dozen characters, like a music library's.
std::string PlaylistEntry(size_t index);

// The artist ("Artist 00012"), the title ("0000123 Song title") and the length in seconds of
// entry index, as its information line and a player give them.
std::string PlaylistArtist(size_t index);
std::string PlaylistTitle(size_t index);
int PlaylistSeconds(size_t index);

// The information line an extended playlist has before entry index
// ("#EXTINF:SECONDS,ARTIST - TITLE").
std::string PlaylistInfoLine(size_t index);

// Writes a playlist of entries lines; extended puts "#EXTM3U" first and an information
// line before every entry. False when the file cannot be written whole.
bool WritePlaylist(const std::string& path, size_t entries, bool extended);

// Lines the playlist has: one per entry, plus the header and one per entry when extended.
size_t PlaylistLineCount(size_t entries, bool extended);
