// The player's caption: the song part of it, and the song part cut into artist and title.
#pragma once

#include "player/find_player_window.h"
#include "player/song_info.h"

// The caption buffer of ReadPlayerTitle's callers: 1199 characters and the NUL.
const int kCaptionWidth = 1200;

// The character that begins the player's own suffix in its caption: '(' for Winamp 3.x,
// '-' for every other kind.
char TitleSeparator(PlayerKind kind);

// Reads the caption of player.handle into buffer (width bytes with the NUL), turns a
// scrolled frame of the Winamp window back into the caption it scrolls, and cuts
// off the player's suffix: the last separator of player.kind, the character before it and
// all after it.
void ReadPlayerTitle(PlayerWindow player, char* buffer, int width);

// The song's title as the "Winamp v1.x" window shows it, which the player's own answers
// must match: title as ReadPlayerTitle leaves it, after its leading number when it has
// one ("N. ": one or more digits, '.', ' '; Winamp counts from 1, foobar2000 from 0). A
// title that begins with digits in any other way is given whole. Points into title.
const char* CaptionSongTitle(const char* title);

// Cuts a caption into artist and title; pieces whose cut positions fall outside the
// caption are empty, longer pieces are cut to their field.
void SplitWinampCaption(const char* caption, SongInfo& song);
void SplitMusicMatchCaption(const char* caption, SongInfo& song);
