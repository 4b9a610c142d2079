// The modal dialog that Winamp 5.x runs inside its handlers for Open file and Open url:
// the command's handler returns only once the dialog is closed.
#pragma once

#include <windows.h>

#include <string>

// Opens a dialog titled title, owned by owner, and returns when it closes: after
// closeAfterMs, as soon as stopFile exists (checked every 50 ms; empty: never; the file is
// deleted then), or when its Cancel button is pressed. While it is open the owner is
// disabled and a message loop of this call's own runs: messages sent and posted to the
// owner are handled as ever, and like the player's main loop it calls no TranslateMessage.
// A WM_QUIT that comes meanwhile is posted again for the main loop.
// Returns how it closed: "time", "stop-file", "button", "quit" (the WM_QUIT), or
// "not-opened" when it could not be created.
const char* RunOpenDialog(HWND owner, const char* title, int closeAfterMs,
                          const std::string& stopFile);
