// The controls that benchmarks and tests send to fakeplayer's window, beside the messages
// a real player gets: kPlayerControl with the control in wParam and its value in lParam,
// sent (SendMessage) so that the answer comes back once the control is carried out. No
// player uses this message, and the plug-in never sends it. A control the player does not
// know answers 0.
#pragma once

#include <windows.h>

const UINT kPlayerControl = WM_APP + 0x4F;

// The playlist counts as changed: Winamp 5.x writes it again at the next query 120 (as
// Winamp does after an edit). Answers 1.
const WPARAM kControlPlaylistChanged = 1;
// lParam 0: the player's own queries (0, 124, 125, 211-214, 0xF00B) are answered 0, as by
// a player that knows none of them; lParam 1: answered as the profile answers them (the
// state at start). Answers 1.
const WPARAM kControlOwnQueries = 2;
// lParam N, from 1 to the number of entries given at start: the playlist is the first N
// of them, and the last of these plays. Queries 124, 211-214 and 120 (what it writes) and
// the caption follow; the playlist counts as changed. Answers 1, or 0 (nothing changed)
// for an N outside.
const WPARAM kControlPlaylistLength = 3;
// Answers a count since start: lParam 0 the queries 120 answered, lParam 1 the times the
// playlist was written (Winamp 5.x: both of its files at once).
const WPARAM kControlCount = 4;
const LPARAM kCountPlaylistQueries = 0;
const LPARAM kCountPlaylistWrites = 1;
