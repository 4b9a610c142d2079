// Reading the player's song.
#pragma once

#include "player/find_player_window.h"
#include "player/song_info.h"

// Fills song from player, as the latest FindPlayerWindow gave it: the caption cut by the
// rule of player.kind; for the "Winamp v1.x" window the song's file, asked of the player
// (AskPlayerForSongFile with the caption's title), else from its playlist
// (FillPlaylistFields); then the player's status answers.
void GatherSongInfo(PlayerWindow player, SongInfo& song);
