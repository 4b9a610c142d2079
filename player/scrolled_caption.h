// Winamp's caption while "scroll song title in the Windows taskbar" is on. Every 200 ms the
// window shows one frame of its normal caption C ("12. Artist - Title - Winamp", with
// " [Paused]" or " [Stopped]" after it, or without the number):
//   frame A  C[p:] + " *** " + C, for p from 0 to one less than C's length;
//   frame B  " *** " + C + " *** ", then "*** " + C + " *** ", then "** " + C + " *** ";
// then round again; right after a track change the caption is C itself. The caption cut
// reads nonsense out of a frame, so the frame is turned back into C before the cut. Only
// the window of class "Winamp v1.x" scrolls so: the caller applies this to that kind alone.
#pragma once

// Replaces caption, a NUL-terminated text, by the normal caption C it scrolls when it is
// exactly one frame shape, and then answers true; answers false and leaves every byte as it
// is otherwise, so a title that holds "***" without scrolling is used as it comes.
//   frame B: caption ends with " *** " and, without that ending, begins with " *** ",
//            "*** " or "** "; C is what lies between, and is not empty.
//   frame A: caption is T + " *** " + C, T not empty, and C ends with T; where several
//            " *** " fit so, the shortest C is taken. Frame B is tried first.
// C is moved to the start of caption and terminated there: it is always shorter than the
// caption, so nothing past the caption's NUL is read or written. Any text is accepted
// (empty, only stars, any bytes but NUL). Worst case about n * n / 8 byte comparisons for a
// caption of n characters (1199 at most as the caption is read), usually about n.
bool UnscrollCaption(char* caption);
