#include "songtext/song_tag.h"

#include <cstring>

#include "songtext/expand_song_template.h"
#include "text/bounded_text.h"

namespace {

const char kSongTag[] = "(!XSONG";
const size_t kSongTagLength = sizeof kSongTag - 1;

}  // namespace

// A shorter text fails at its terminator, so nothing past it is read.
bool IsSongTag(const char* tagText) {
  return SameLettersIgnoringCase(tagText, kSongTag, kSongTagLength);
}

void ExpandSongTag(const char* tagText, const char* storedTemplate, PlayerWindow player,
                   char* result, size_t width) {
  const char* rest = tagText + kSongTagLength;
  if (std::strcmp(rest, ")") == 0) {
    ExpandSongTemplate(storedTemplate, result, width, player, SongTextChat);
    return;
  }
  // A closing ")" is no part of the template: it goes before the expansion, so that a text
  // cut to the width keeps every character that fits. A text without one (the message
  // ended first) is the template whole.
  size_t length = std::strlen(rest);
  if (length > 0 && rest[length - 1] == ')') --length;
  ExpandSongTemplatePart(rest, length, result, width, player, SongTextChat);
}
