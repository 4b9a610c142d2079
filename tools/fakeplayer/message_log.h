// The fake player's log: one line for every message it received and every change of its
// state, each written to the file at once so that a reader sees it while the player runs.
//
// Lines:
//   paths.ini: wrote PATH                      Winamp 5.x, at start, before the window
//   stale: wrote PATH entries=N                ... an older installation's playlist
//   playlist folder: PATH                      ... where query 120 writes (empty: none)
//   hostile: MODE queries=Q[ at ADDRESS: LAYOUT]   --hostile, before the window
//   ready: kind=K profile=P class="C" caption="..."   the window is up
//   scroll: a frame every N ms                 --scroll, after ready
//   WM_COMMAND wParam=W lParam=L via=V         (also WM_KEYDOWN, WM_CHAR, WM_KEYUP,
//                                               WM_ACTIVATE, WM_ACTIVATEAPP)
//   WM_USER wParam=W lParam=L answer=A via=V   (an address answered in decimal)
//       V: how the message came (InSendMessageEx): send (another thread waits for the
//       answer: SendMessage, SendMessageTimeout), notify (sent without a wait:
//       SendNotifyMessage), callback (SendMessageCallback), post (posted, or sent by the
//       player's own thread)
//   mark wParam=N                              the host's mark between two commands
//   state: ACTION playback=P index=I caption="..."
//   dialog: ACTION open                        Winamp 5.x's Open file / Open url dialog
//   dialog: ACTION closed by=HOW               time, stop-file, button, quit, not-opened
//   dialog: ACTION not opened: a dialog is open
//   playlist: wrote PATH entries=N             (or "playlist: cannot write PATH", or
//                                               "playlist: no folder "PATH"", or for
//                                               Winamp 5.x "playlist: unchanged since
//                                               the last write")
//   hang: not answering                        the thread stops pumping messages
//   control: playlist changed                  the controls of shared/player_control.h
//   control: own queries answered|not answered
//   control: playlist length N index=I caption="..."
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
