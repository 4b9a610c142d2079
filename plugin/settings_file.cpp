#include "plugin/settings_file.h"

#include <cstdio>
#include <cstring>

#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kSettingsName[] = "SongTicker.dat";
// Written first and then moved over the real file; as long as kSettingsName, so any
// directory that has room for the one has room for the other.
const char kPendingName[] = "SongTicker.tmp";
const char kDefaultTemplate[] = "Currently Playing: %songname";
// Enough for both templates with their terminators.
const size_t kSettingsReadLimit = 2 * kTemplateWidth;

// Builds moduleDirectory + name into a 260-byte buffer; false when it does not fit.
bool SettingsPath(char (&path)[kModulePathWidth], const char* name) {
  size_t dirLength = std::strlen(PluginState.moduleDirectory);
  size_t nameLength = std::strlen(name);
  if (dirLength + nameLength + 1 > sizeof path) return false;
  std::memcpy(path, PluginState.moduleDirectory, dirLength);
  std::memcpy(path + dirLength, name, nameLength + 1);
  return true;
}

// Copies the string starting at text (at most available bytes, ending at the first NUL)
// into a template field; an empty string gives the default.
void LoadTemplate(char (&field)[kTemplateWidth], const char* text, size_t available) {
  CopyTextPart(field, sizeof field, text, available);
  if (field[0] == '\0') CopyText(field, sizeof field, kDefaultTemplate);
}

bool WriteTemplate(FILE* file, const char* text) {
  size_t bytes = std::strlen(text) + 1;
  return std::fwrite(text, 1, bytes, file) == bytes;
}

}  // namespace

void ReadSettings() {
  char path[kModulePathWidth];
  if (!SettingsPath(path, kSettingsName)) return;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return;

  char buffer[kSettingsReadLimit] = {};
  std::fread(buffer, 1, sizeof buffer, file);  // bytes the file does not supply stay zero
  std::fclose(file);

  LoadTemplate(PluginState.advertTemplate, buffer, sizeof buffer);
  // The second string starts after the first one's terminator in the buffer, not after
  // what went into the field (which may be cut or the default).
  const void* end = std::memchr(buffer, '\0', sizeof buffer);
  size_t second =
      end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) + 1 : sizeof buffer;
  LoadTemplate(PluginState.nickTemplate, buffer + second, sizeof buffer - second);
}

int WriteSettings() {
  char path[kModulePathWidth];
  char pending[kModulePathWidth];
  if (!SettingsPath(path, kSettingsName) || !SettingsPath(pending, kPendingName)) return 0;
  FILE* file = std::fopen(pending, "wb");
  if (file == nullptr) return 0;

  bool written = WriteTemplate(file, PluginState.advertTemplate) &&
                 WriteTemplate(file, PluginState.nickTemplate) && std::fflush(file) == 0;
  bool closed = std::fclose(file) == 0;
  if (written && closed &&
      MoveFileExA(pending, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  std::remove(pending);
  return -1;
}
