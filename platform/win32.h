// The plug-in's one door to the platform. Plug-in code calls the Win32 functions by their own
// names and includes only this header for them; the native build answers them with the
// simulated desktop in platform/sim.
#pragma once

#ifdef _WIN32
#include <windows.h>
// oleauto.h needs the types windows.h declares.
#include <oleauto.h>
// SHGetFolderPathA, for the shell folder numbers in a player's settings (shlobj.h would
// declare it too, with all of the shell's COM interfaces).
#include <shfolder.h>
#else
#include "platform/sim/sim_win32.h"
#endif
