#include "player/transport_control.h"
#include "text/bounded_text.h"

// Rows 5 and 6 share the Winamp 3.x key and differ by Ctrl alone.
// clang-format off
const TransportCommand TransportCommandTable[kTransportCommandCount] = {
    // command       label             Winamp 2.x  to front  Winamp 3.x  Ctrl   MusicMatch
    {"/xstplay",     "Play",           40045,      false,    'x',        false, 32856},
    {"/xststop",     "Stop",           40047,      false,    'v',        false, 32858},
    {"/xstpause",    "Pause",          40046,      false,    'c',        false, 32857},
    {"/xstnext",     "Next track",     40048,      false,    'b',        false, 32859},
    {"/xstprev",     "Previous track", 40044,      false,    'z',        false, 32854},
    {"/xstopenfile", "Open file",      40029,      true,     'l',        false, 32937},
    {"/xstopenurl",  "Open url",       40155,      true,     'l',        true,  0},
};
// clang-format on

int FindTransportCommand(const char* word) {
  for (int i = 0; i < kTransportCommandCount; ++i)
    if (SameWordIgnoringCase(word, TransportCommandTable[i].commandName)) return i;
  return -1;
}
