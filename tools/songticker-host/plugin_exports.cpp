/*
 * Loads the plug-in DLL and collects its entry points in a PluginExports. LoadPlugin looks up all
 * six names before it judges any, then reports each missing one, so a single run names every gap.
 */
#include "songticker-host/plugin_exports.h"

#include <cstdio>
#include <string>

namespace {

// GetProcAddress answers FARPROC; each export has its own signature.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
  // The step through void* avoids the compiler's warning about casting between unlike function
  // types.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

HMODULE LoadWide(const char* path) {
  int size = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], size);
  return LoadLibraryW(wide.c_str());
}

}  // namespace

bool LoadPlugin(const char* path, bool requireAll, bool wide, PluginExports& exports) {
  // Cleared first, so that every pointer is null when the load fails.
  exports = PluginExports{};
  exports.module = wide ? LoadWide(path) : LoadLibraryA(path);
  if (exports.module == nullptr) {
    std::fprintf(stderr, "songticker-host: cannot load %s (error %lu)\n", path,
                 static_cast<unsigned long>(GetLastError()));
    return false;
  }
  // Building this array does the work: each Resolve stores its pointer, or null, in exports and
  // its answer in found. The loop below only reads the results.
  struct Lookup {
    const char* name;
    bool found;
    bool essential;
  } lookups[] = {
      {"Initialize", Resolve(exports.module, "Initialize", exports.initialize), true},
      {"Uninitialize", Resolve(exports.module, "Uninitialize", exports.uninitialize), true},
      {"ParseTag", Resolve(exports.module, "ParseTag", exports.parseTag), true},
      {"ParseCommand", Resolve(exports.module, "ParseCommand", exports.parseCommand), requireAll},
      {"PublishInfo", Resolve(exports.module, "PublishInfo", exports.publishInfo), requireAll},
      {"ReceiveNotify", Resolve(exports.module, "ReceiveNotify", exports.receiveNotify),
       requireAll},
  };
  bool usable = true;
  for (const Lookup& lookup : lookups) {
    if (lookup.found) continue;
    std::fprintf(stderr, "songticker-host: %s: %s does not export %s\n",
                 lookup.essential ? "error" : "warning", path, lookup.name);
    // A missing export that is not essential gets its warning but leaves usable alone, so callers
    // must test that pointer before use.
    if (lookup.essential) usable = false;
  }
  std::fflush(stderr);
  return usable;
}
