// The messages the two tools share. For a "#!mark N" line songticker-host posts
// kMarkMessage with wParam N to every player window, and fakeplayer logs it as
// "mark wParam=N". Posted messages of one thread arrive in the order they were posted, so
// a mark splits the player's log between two commands. The host then asks each window
// with kLastMarkQuery (sent, answered at once: the last mark taken from the queue) until
// the answer is N, so whatever the plug-in posted before the mark has been handled too.
#pragma once

#include <windows.h>

const UINT kMarkMessage = WM_APP + 0x4D;
const UINT kLastMarkQuery = WM_APP + 0x4E;
