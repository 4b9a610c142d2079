#include "plugin/display_name.h"

#include <cstdlib>

#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

// What the out-parameter holds before the call; it is ours and never freed.
OLECHAR emptyName[1] = {0};

// Converts name into a heap copy that the caller frees; null when the conversion fails.
char* ToAnsi(BSTR name) {
  int width = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (width <= 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(width)));
  if (text == nullptr) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, text, width, nullptr, nullptr) != width) {
    std::free(text);
    return nullptr;
  }
  text[width - 1] = '\0';
  return text;
}

}  // namespace

void ReadDisplayName() {
  PluginState.savedNickname[0] = '\0';
  void* messenger = PluginState.messenger;
  if (messenger == nullptr) return;

  BSTR name = emptyName;
  void** methods = *static_cast<void***>(messenger);
  GetDisplayNameMethod getDisplayName =
      reinterpret_cast<GetDisplayNameMethod>(methods[kGetDisplayNameSlot]);
  getDisplayName(messenger, &name);  // its status tells nothing we use
  if (name == nullptr || name == emptyName) return;

  if (char* text = ToAnsi(name)) {
    CopyText(PluginState.savedNickname, sizeof PluginState.savedNickname, text);
    std::free(text);
  }
  SysFreeString(name);
}
