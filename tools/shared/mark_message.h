// The one message the two tools share: songticker-host posts it to every player window
// for a "#!mark N" line (wParam N), and fakeplayer logs it as "mark wParam=N". Posted
// messages of one thread arrive in the order they were posted, so a mark splits the
// player's log at the point between two commands.
#pragma once

#include <windows.h>

const UINT kMarkMessage = WM_APP + 0x4D;
