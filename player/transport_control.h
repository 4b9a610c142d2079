// Remote control of the player: the seven transport commands.
#pragma once

#include <cstdint>

#include "player/find_player_window.h"

// One transport command and how each player is told.
struct TransportCommand {
  const char* commandName;       // as the user types it, with the leading '/'
  const char* label;             // shown in the host's command list
  uint32_t winamp2CommandId;     // WM_COMMAND id sent to Winamp 2.x (in wParam and lParam)
  bool winamp2Dialog;            // its handler runs a modal dialog: sent without waiting
  bool bringToFront;             // make the player the foreground window first
  char winamp3Key;               // key pressed in Winamp 3.x
  bool winamp3Ctrl;              // with Ctrl held
  uint32_t musicMatchCommandId;  // WM_COMMAND id posted to MusicMatch Jukebox; 0: none
};

const int kTransportCommandCount = 7;
extern const TransportCommand TransportCommandTable[kTransportCommandCount];

// The row whose commandName equals word (letters A to Z in any case), or -1.
int FindTransportCommand(const char* word);

// Delivers row index (0 to 6) to player, as FindPlayerWindow just gave it, in the way of
// player.kind. False when there is no player (a null handle) or index is not a row: then
// nothing was sent.
bool SendTransportCommand(PlayerWindow player, int index);
