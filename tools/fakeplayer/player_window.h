// The fake player's main window: the player's window class, its caption built from the
// current playlist entry, and its answers to the host plug-in's messages.
//
// Captions, from the current entry (N = index + 1), unless --caption fixes one; names in
// the ANSI code page (lossy, see text_forms.h), as an ANSI window's caption holds them:
//   Winamp 2.x   "N. ARTIST - TITLE - Winamp"
//   Winamp 5.x   "N. ARTIST - TITLE - Winamp", then " [Paused]" or " [Stopped]" when it is
//                paused or stopped; "Winamp" and the state for an empty playlist
//   foobar2000   "I. ARTIST - TITLE - Winamp" with the index I counted from 0, whatever the
//                state; "Winamp" for an empty playlist
//   Winamp 3.x   "N. ARTIST - TITLE (Winamp3)"
//   MusicMatch   "'TITLE' by ARTIST - MusicMatch Jukebox"
// With --scroll (Winamp 5.x) the window's caption C scrolls as Winamp's "scroll song title
// in the Windows taskbar" does: every --scroll-ms (200 ms) the next frame, C[p:] + " *** "
// + C for p from 0 to one less than C's length, then " *** " + C + " *** ", "*** " + C +
// " *** ", "** " + C + " *** ", and round again. When C changes (the track, the state) the
// window shows C itself for a whole period, then the frames from p = 0. The log's
// captions are always C.
//
// Status queries (WM_USER, the query in lParam): 105 wParam 0 the position in ms, wParam 1
// the length in s; 126 wParam 0 the sample rate as --khz gives it (foobar: 44100), wParam
// 1 the bitrate; 120 the current index (-1 for an empty playlist), after writing the
// playlist when the player has an install directory:
//   Winamp 2.x, foobar2000   DIR\winamp.m3u, at every 120
//   Winamp 5.x               Winamp.m3u (ANSI) and Winamp.m3u8 (UTF-8) in its playlist
//                            folder (see playlist_folder.h), made when it is missing; only
//                            when the playlist changed since the last write, as Winamp
//                            does: the playlist is fixed at start, so at the first 120 that
//                            writes both files, and after that only once a control below
//                            has changed it
// foobar2000 answers -1 for the position and the length while stopped.
//
// The player's own queries, answered by the "Winamp v1.x" window only (Winamp 3.x and
// MusicMatch answer them 0, as any unknown query):
//   0        the version: Winamp 2.x 0x2091 (2.91), Winamp 5.x 0x5666 (5.666), foobar2000
//            0x2090 (its component presents itself as a 2.x)
//   124      the playlist length
//   125      the current index from 0 (-1 for an empty playlist); foobar2000: always 0
//   211/212  wParam an index: the address, in this process, of that entry's file name /
//            title ("ARTIST - TITLE") in the ANSI code page; 0 for an index outside the
//            playlist. foobar2000: the current entry whatever the index, in UTF-8
//   213/214  the wide (UTF-16) title / file name: Winamp 5.x only (the others answer 0)
//   0xF00B   1 from foobar2000, 0 from the others (as Winamp answers what it does not know)
// 211 and 212 share one buffer, as 213 and 214 do (answer_memory.h); --hostile breaks
// these answers on purpose: first gives entry 0 whatever the index (foobar2000 too),
// mismatch gives a title of 212/213 with " (another song)" after it, the others place
// the strings as answer_memory.h says.
//
// Controls (kPlayerControl, see shared/player_control.h), for benchmarks and tests, never
// sent by the plug-in: mark the playlist changed; stop or resume answering the player's own
// queries (they are then answered 0, as an unknown query); make the playlist the first N
// entries, the last of them current; count the queries 120 answered and the playlists
// written. Every kind answers them.
//
// Transport: each kind carries out only its own commands; next and previous move through
// the playlist, wrapping at both ends, and change the caption; pause toggles between
// playing and paused; open file and open location are noted in the log, and Winamp 5.x
// then runs its modal dialog (open_dialog.h) before the handler returns, one at a time (a
// second one asked for while one is open is noted and not opened).
//   Winamp 2.x   WM_COMMAND 40045 play, 40047 stop, 40046 pause, 40048 next, 40044 previous,
//   (all three   40029 open file, 40155 open location
//   profiles)
//   Winamp 3.x   WM_KEYDOWN of X play, V stop, C pause, B next, Z previous, L open file,
//                Ctrl+L open location (Ctrl tracked from WM_KEYDOWN/WM_KEYUP of VK_CONTROL)
//   MusicMatch   WM_COMMAND 32856 play, 32858 stop, 32857 pause, 32859 next, 32854 previous,
//                32937 open file, 0 open location
#pragma once

#include <windows.h>

#include <string>

#include "fakeplayer/player_options.h"

// The window class of the kind.
const char* PlayerClassName(FakePlayerKind kind);
// The class the window gets: --class when given, else the kind's.
const char* WindowClassName(const PlayerOptions& options);
// The name of the profile as the command line gives it; Winamp 3.x and MusicMatch: the
// kind's name.
const char* ProfileName(const PlayerOptions& options);
// Registers the class and opens the window, shown. Null when that fails. playlistFolder:
// where Winamp 5.x writes its playlist files (empty: it writes none).
HWND CreatePlayerWindow(HINSTANCE instance, const PlayerOptions& options,
                        const std::string& playlistFolder);
