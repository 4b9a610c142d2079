// Start, stop and notification exports.
#include <cstring>

#include "plugin/display_name.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "text/bounded_text.h"

namespace {

// moduleDirectory is modulePath up to and including its last backslash, or the whole
// path when it has none.
void SplitModulePath() {
  const char* slash = std::strrchr(PluginState.modulePath, '\\');
  size_t length = slash ? static_cast<size_t>(slash - PluginState.modulePath) + 1
                        : std::strlen(PluginState.modulePath);
  CopyTextPart(PluginState.moduleDirectory, sizeof PluginState.moduleDirectory,
               PluginState.modulePath, length);
}

}  // namespace

extern "C" int WINAPI Initialize(DWORD, DWORD, void* messenger) {
  // One less than the field, so its last byte stays the terminator whatever the call does.
  GetModuleFileNameA(PluginState.moduleHandle, PluginState.modulePath,
                     sizeof PluginState.modulePath - 1);
  SplitModulePath();
  PluginState.messenger = messenger;
  ReadDisplayName();
  ReadSettings();
  return 1;
}

extern "C" int WINAPI Uninitialize() { return WriteSettings(); }

extern "C" int WINAPI ReceiveNotify(DWORD, DWORD, DWORD, DWORD) { return 0; }
