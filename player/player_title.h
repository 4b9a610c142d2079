// The player's caption: the song part of it, and the song part cut into artist and title.
#pragma once

#include "player/find_player_window.h"
#include "player/song_info.h"

// The character that begins the player's own suffix in its caption: '(' for Winamp 3.x,
// '-' for every other kind.
char TitleSeparator(PlayerKind kind);

// Reads the caption of player.handle into buffer (width bytes with the NUL), turns a
// scrolled frame of the Winamp window back into the caption it scrolls, and cuts
// off the player's suffix: the last separator of player.kind, the character before it and
// all after it.
void ReadPlayerTitle(PlayerWindow player, char* buffer, int width);

// Cuts a caption into artist and title; pieces whose cut positions fall outside the
// caption are empty, longer pieces are cut to their field.
void SplitWinampCaption(const char* caption, SongInfo& song);
void SplitMusicMatchCaption(const char* caption, SongInfo& song);
