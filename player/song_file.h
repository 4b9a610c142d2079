// The song's file as the plug-in shows it and offers it, from its wide path: the one room
// both routes to the file go through (the player's own answers give a wide path, the
// playlist's ANSI path is widened first).
#pragma once

#include <cstddef>

#include "platform/win32.h"
#include "player/song_info.h"
#include "text/bounded_text.h"

// The playlist's ANSI path (NUL-terminated, at most kLongTextWidth - 1 bytes) as a wide path
// through the ANSI code page. False, path[0] then 0, when its bytes are not text of that
// code page.
bool WidenAnsiPath(const char* ansiPath, WCHAR (&path)[kLongTextWidth]);

// fileName, baseName and fileSize of song from the file at path (wide, NUL-terminated).
// fileName is the path and baseName what follows its last backslash (the whole path when
// it has none), both in the ANSI code page with '?' for each character it lacks (never a
// look-alike); empty when it does not convert. fileSize is the size in MiB, "%.2f", of a
// regular file on a disk opened by its wide name, with its 64-bit size: 2 GiB and more
// show as they are. A file that does not open, a folder, a device or a pipe gives "0.00".
void FillSongFileFields(const WCHAR* path, SongInfo& song);

// The path "/xstsendsong" offers for the file at path (wide, NUL-terminated): true when
// offer (offerWidth bytes, the terminator among them: what the host's buffer has left after
// "/dropfile ") holds it; false, offer untouched, when none may be offered. Only a regular
// file on a disk is offered (opened by its wide name: GetFileType FILE_TYPE_DISK, not a
// folder, a device such as NUL, AUX or COM1 in any folder and with any extension, nor a
// pipe). The path offered is the ANSI form when it converts without loss (no default
// character and no look-alike) and fits; else the file's short (8.3) path from
// GetShortPathNameW when that converts without loss and fits; else none.
bool SendableSongPath(const WCHAR* path, char* offer, size_t offerWidth);
