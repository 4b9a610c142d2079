#include "plugin/plugin_state.h"

PluginRecord PluginState;

PlayerWindow FindAndRecordPlayer() {
  PlayerWindow player = FindPlayerWindow();
  if (player.handle != nullptr) PluginState.playerKind = player.kind;
  return player;
}
