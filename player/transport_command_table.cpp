#include "player/transport_control.h"
#include "text/bounded_text.h"

// Rows 5 and 6 share the Winamp 3.x key and differ by Ctrl alone. Winamp opens a dialog for
// them and answers only once the user closes it, so they are handed over without a wait.
// clang-format off
const TransportCommand TransportCommandTable[kTransportCommandCount] = {
    // command       label             Winamp 2.x  dialog  to front  Winamp 3.x  Ctrl   MusicMatch
    {"/xstplay",     "Play",           40045,      false,  false,    'x',        false, 32856},
    {"/xststop",     "Stop",           40047,      false,  false,    'v',        false, 32858},
    {"/xstpause",    "Pause",          40046,      false,  false,    'c',        false, 32857},
    {"/xstnext",     "Next track",     40048,      false,  false,    'b',        false, 32859},
    {"/xstprev",     "Previous track", 40044,      false,  false,    'z',        false, 32854},
    {"/xstopenfile", "Open file",      40029,      true,   true,     'l',        false, 32937},
    {"/xstopenurl",  "Open url",       40155,      true,   true,     'l',        true,  0},
};
// clang-format on

int FindTransportCommand(const char* word) {
  for (int i = 0; i < kTransportCommandCount; ++i)
    if (SameWordIgnoringCase(word, TransportCommandTable[i].commandName)) return i;
  return -1;
}
