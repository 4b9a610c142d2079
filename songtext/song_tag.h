// The song tag that the host hands over from an outgoing message.
#pragma once

#include <cstddef>

#include "player/find_player_window.h"

// True when tagText begins with "(!XSONG", letters in any case. Reads no byte past the
// terminator of a shorter text.
bool IsSongTag(const char* tagText);

// tagText, which IsSongTag accepted, runs from "(!XSONG" to its closing ")": "(!XSONG)"
// stands for storedTemplate, "(!XSONG<text>)" for <text> used as the template. Only a last
// character ")" is taken off: "(!XSONG<text>" without one stands for <text> whole. The song
// text for player (as FindPlayerWindow just gave it) goes into result, width bytes with
// the terminator, cut to fit.
void ExpandSongTag(const char* tagText, const char* storedTemplate, PlayerWindow player,
                   char* result, size_t width);
