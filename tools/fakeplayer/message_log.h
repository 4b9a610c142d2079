// The fake player's log: one line for every message it received and every change of its
// state, each written to the file at once so that a reader sees it while the player runs.
//
// Lines:
//   ready: kind=K class="C" caption="..."     the window is up
//   WM_COMMAND wParam=W lParam=L               (also WM_KEYDOWN, WM_CHAR, WM_KEYUP,
//                                               WM_ACTIVATE, WM_ACTIVATEAPP)
//   WM_USER wParam=W lParam=L answer=A
//   mark wParam=N                              the host's mark between two commands
//   state: ACTION playback=P index=I caption="..."
//   playlist: wrote PATH entries=N             (or "playlist: cannot write PATH")
//   hang: not answering                        the thread stops pumping messages
#pragma once

#include <string>

// Opens (appends to) the log; an empty path logs nothing.
bool OpenMessageLog(const std::string& path);

#if defined(__GNUC__)
#define FAKEPLAYER_PRINTF(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define FAKEPLAYER_PRINTF(formatIndex, firstArg)
#endif

// Formats one line (the line feed is added) and writes it.
void LogLine(const char* format, ...) FAKEPLAYER_PRINTF(1, 2);
