#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"

// The loader calls this for the process and for every thread start and end; each call
// stores the same handle again, so nothing else is needed here.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID) {
  PluginState.moduleHandle = module;
  return TRUE;
}
