#include "songtext/song_tag.h"

#include <cstring>

#include "player/find_player_window.h"
#include "songtext/expand_song_template.h"
#include "text/bounded_text.h"

namespace {

const char kSongTag[] = "(!XSONG";
const size_t kSongTagLength = sizeof kSongTag - 1;

}  // namespace

SongTagOutcome ExpandSongTag(const char* tagText, const char* storedTemplate, char* result,
                             size_t capacity) {
  // A shorter text fails at its terminator, so nothing past it is read.
  if (!SameLettersIgnoringCase(tagText, kSongTag, kSongTagLength)) return SongTagNotOurs;
  HWND window = FindPlayerWindow();
  if (window == nullptr) return SongTagNoPlayer;
  const char* rest = tagText + kSongTagLength;
  if (std::strcmp(rest, ")") == 0) {
    ExpandSongTemplate(storedTemplate, result, capacity, window, SongTextChat);
    return SongTagWritten;
  }
  // The closing ")" is no part of the template: it goes before the expansion, so that a
  // text cut to the capacity keeps every character that fits.
  size_t length = std::strlen(rest);
  ExpandSongTemplatePart(rest, length > 0 ? length - 1 : 0, result, capacity, window, SongTextChat);
  return SongTagWritten;
}
