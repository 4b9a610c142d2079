// The current song file of Winamp 2.x, found through its playlist.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "player/song_info.h"

// Finds the playlist folder (FindPlaylistFolder), asks the player for its current playlist
// index (which makes it write winamp.m3u there) and reads the playlist up to that entry:
// lines that begin with '#' are information lines and never count. Lines are read as
// fgets reads a text file on Windows (CR LF is one line feed; at most 4095 characters a
// read, so a longer line is several pieces, each counted by its own first character), so
// both builds give the same entry; a Ctrl-Z byte is an ordinary character, not the end of
// the file. A UTF-8 byte-order mark that begins the file is read as if it were not there;
// anywhere else its bytes are ordinary characters. The result is cut at its first CR, then
// at its first LF.
// True when lineBuffer holds the entry's full path. False when the playlist folder or file
// cannot be had, when there is no index (the player did not answer in time, now or earlier
// in this command), or the playlist holds no entry at the index (an index below 0, which
// is an empty playlist, an empty file, or a file that ends first): then there is no song
// file. The registry key and the playlist file are closed before it returns; memory use
// does not grow with the playlist.
bool FindPlaylistEntryPath(HWND window, char (&lineBuffer)[kLongTextWidth]);

// The entry's full path and its base name (after the last backslash; the whole path when it
// has none), into 4096-byte buffers, and its size in bytes when the file opens. A file of
// 2 GiB or more, whose size a signed 32-bit count cannot hold, leaves byteCount as it was,
// as a file that does not open. Writes nothing when the playlist cannot be had.
void LookupPlaylistEntry(HWND window, char* baseName, char* fileName, int32_t& byteCount);

// The playlist step of GatherSongInfo: fileName, baseName and fileSize of the entry as
// FillSongFileFields gives them from its path widened through the ANSI code page (so the
// names are the playlist's bytes again, and the size is the file's 64-bit size); a path
// that does not widen (bytes that are no text of a double-byte code page) as
// LookupPlaylistEntry gives it. Without an entry fileName and baseName stay as they were
// and fileSize is "0.00".
void FillPlaylistFields(HWND window, SongInfo& song);
