// "/xstsendsong": offers the current song file to the contact.
#include <cstring>

#include "player/player_answers.h"
#include "player/player_title.h"
#include "player/playlist_lookup.h"
#include "player/song_file.h"
#include "plugin/command_handlers.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kDropFileCommand[] = "/dropfile ";
const char kCannotSendBox[] = "Sorry, the file could not be opened for sending :(";
// What the host's buffer holds for the path after "/dropfile ", its terminator included.
const size_t kOfferWidth = kHostResultWidth - (sizeof kDropFileCommand - 1);

// The "Winamp v1.x" window's own answers, about the song its caption names.
bool AskWinampForSongFile(PlayerWindow player, WCHAR (&path)[kLongTextWidth]) {
  if (player.kind != PlayerKindWinamp2) return false;
  char caption[kCaptionWidth] = {};
  ReadPlayerTitle(player, caption, sizeof caption);
  return AskPlayerForSongFile(player.handle, CaptionSongTitle(caption), path);
}

}  // namespace

// The file as the Winamp window itself names it, else from the Winamp 2.x playlist, which is
// searched with whichever player window was found. No file found (no playlist, no entry, a
// player that did not answer) ends the command silently with result untouched. A file that
// is no regular disk file, does not open, or has no path that converts without loss and
// fits the host's buffer after "/dropfile " is told by a box, result untouched.
void SendSongCommand(const char*, char* result) {
  PlayerWindow player = FindAndRecordPlayer();
  if (player.handle == nullptr) {
    CopyText(result, kHostResultWidth, kPlayerNotFoundNote);
    return;
  }
  WCHAR path[kLongTextWidth];
  char offer[kOfferWidth];
  bool sendable;
  if (AskWinampForSongFile(player, path)) {
    sendable = SendableSongPath(path, offer, sizeof offer);
  } else {
    char entry[kLongTextWidth];
    if (!FindPlaylistEntryPath(player.handle, entry)) return;
    sendable = WidenAnsiPath(entry, path) && SendableSongPath(path, offer, sizeof offer);
  }
  if (!sendable) {
    MessageBoxA(nullptr, kCannotSendBox, kBoxCaption, MB_OK);
    return;
  }
  CopyText(result, kHostResultWidth, kDropFileCommand);
  AppendText(result, kHostResultWidth, offer);
}
