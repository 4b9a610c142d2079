// The song tag that the host hands over from an outgoing message.
#pragma once

#include <cstddef>

enum SongTagOutcome {
  SongTagNotOurs,   // not the song tag: result untouched
  SongTagNoPlayer,  // the song tag, but no player runs: result untouched
  SongTagWritten,   // the song text is in result
};

// tagText runs from "(!XSONG" (letters in any case) to its closing ")": "(!XSONG)" stands for
// storedTemplate, "(!XSONG<text>)" for <text> used as the template. The song text goes
// into result, capacity bytes with the terminator, cut to fit.
SongTagOutcome ExpandSongTag(const char* tagText, const char* storedTemplate, char* result,
                             size_t capacity);
