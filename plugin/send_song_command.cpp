// "/xstsendsong": offers the current song file to the contact.
#include <cstdio>
#include <cstring>

#include "player/playlist_lookup.h"
#include "plugin/command_handlers.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kDropFileCommand[] = "/dropfile ";
const char kCannotSendBox[] = "Sorry, the file could not be opened for sending :(";

// "/dropfile " and the path, with the terminator, within the host's buffer.
bool FitsHostResult(const char* path) {
  return sizeof kDropFileCommand + std::strlen(path) <= static_cast<size_t>(kHostResultWidth);
}

// The file must open for reading before it is offered; it is closed again at once.
bool CanOpen(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

// The Winamp 2.x playlist search is made with whichever player window was found. A
// playlist that cannot be had ends the command silently with result untouched; a file that
// cannot be opened, or whose "/dropfile " command would not fit the host's buffer, is told
// by a box, result untouched.
void SendSongCommand(const char*, char* result) {
  PlayerWindow player = FindAndRecordPlayer();
  if (player.handle == nullptr) {
    CopyText(result, kHostResultWidth, kPlayerNotFoundNote);
    return;
  }
  char path[kLongTextWidth];
  path[0] = '\0';
  if (!FindPlaylistEntryPath(player.handle, path)) return;
  if (!FitsHostResult(path) || !CanOpen(path)) {
    MessageBoxA(nullptr, kCannotSendBox, kBoxCaption, MB_OK);
    return;
  }
  CopyText(result, kHostResultWidth, kDropFileCommand);
  AppendText(result, kHostResultWidth, path);
}
