#include "player/transport_control.h"
#include "plugin/bounded_text.h"

// Rows 5 and 6 share the Winamp 3.x key and differ by Ctrl alone.
const TransportCommand TransportCommandTable[kTransportCommandCount] = {
    {"/xstplay", "Play", 40045, 0, 'x', 0, 32856},
    {"/xststop", "Stop", 40047, 0, 'v', 0, 32858},
    {"/xstpause", "Pause", 40046, 0, 'c', 0, 32857},
    {"/xstnext", "Next track", 40048, 0, 'b', 0, 32859},
    {"/xstprev", "Previous track", 40044, 0, 'z', 0, 32854},
    {"/xstopenfile", "Open file", 40029, 1, 'l', 0, 32937},
    {"/xstopenurl", "Open url", 40155, 1, 'l', 1, 0},
};

int FindTransportCommand(const char* word) {
  for (int i = 0; i < kTransportCommandCount; ++i)
    if (SameWordIgnoringCase(word, TransportCommandTable[i].commandName)) return i;
  return -1;
}
