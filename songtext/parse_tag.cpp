#include <cstring>

#include "player/player_window.h"
#include "plugin/bounded_text.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "songtext/song_template.h"

namespace {

const char kSongTag[] = "(!XSONG";
const size_t kSongTagLength = sizeof kSongTag - 1;

}  // namespace

// tagText runs from "(!XSONG" to its closing ")": "(!XSONG)" stands for the stored
// advertisement template, "(!XSONG<text>)" for <text> used as the template.
extern "C" int WINAPI ParseTag(const char* tagText, DWORD, char* result) {
  // A shorter text fails at its terminator, so nothing past it is read.
  if (!SameLettersIgnoringCase(tagText, kSongTag, kSongTagLength)) return 0;
  HWND window = FindPlayerWindow();
  if (window == nullptr) {
    CopyText(result, kHostResultCapacity, kPlayerNotFoundNote);
    return 1;
  }
  const char* rest = tagText + kSongTagLength;
  if (std::strcmp(rest, ")") == 0) {
    ExpandSongTemplate(PluginState.advertTemplate, result, kHostResultCapacity, window,
                       SongTextChat);
    return 1;
  }
  ExpandSongTemplate(rest, result, kHostResultCapacity, window, SongTextChat);
  size_t length = std::strlen(result);
  if (length > 0) result[length - 1] = '\0';  // the tag's closing ")"
  return 1;
}
