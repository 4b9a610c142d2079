#include "player/player_title.h"

#include <cstring>

#include "player/scrolled_caption.h"
#include "text/bounded_text.h"

namespace {

// Copies caption[start, start + count) into field; empty when the piece does not lie
// within the caption (start past its end, or a negative count).
void TakePiece(char* field, size_t width, const char* caption, size_t captionLength, long start,
               long count) {
  if (start < 0 || count <= 0 || static_cast<size_t>(start) >= captionLength) {
    field[0] = '\0';
    return;
  }
  CopyTextPart(field, width, caption + start, static_cast<size_t>(count));
}

const long kToEnd = 0x7FFFFFFF;

}  // namespace

char TitleSeparator(PlayerKind kind) { return kind == PlayerKindWinamp3 ? '(' : '-'; }

void ReadPlayerTitle(PlayerWindow player, char* buffer, int width) {
  if (width <= 0) return;
  GetWindowTextA(player.handle, buffer, width);
  buffer[width - 1] = '\0';
  if (player.kind == PlayerKindWinamp2) UnscrollCaption(buffer);
  char* separator = std::strrchr(buffer, TitleSeparator(player.kind));
  if (separator != nullptr && separator != buffer) separator[-1] = '\0';
}

const char* CaptionSongTitle(const char* title) {
  const char* at = title;
  while (*at >= '0' && *at <= '9') ++at;
  if (at != title && at[0] == '.' && at[1] == ' ') return at + 2;
  return title;
}

// The players put the song into their captions in fixed forms; the cuts are by position
// and check nothing about the characters they skip.

// "12. Artist - Title": one character after the '.', one on each side of the '-'.
void SplitWinampCaption(const char* caption, SongInfo& song) {
  size_t length = std::strlen(caption);
  const char* dot = std::strchr(caption, '.');
  if (dot == nullptr) return;
  long rest = static_cast<long>(dot - caption) + 2;
  const char* dash =
      static_cast<size_t>(rest) <= length ? std::strchr(caption + rest, '-') : nullptr;
  if (dash == nullptr) {
    TakePiece(song.title, sizeof song.title, caption, length, rest, kToEnd);
    return;
  }
  long at = static_cast<long>(dash - caption);
  TakePiece(song.artist, sizeof song.artist, caption, length, rest, at - 1 - rest);
  TakePiece(song.title, sizeof song.title, caption, length, at + 2, kToEnd);
}

// "'Title' by Artist": one character before the title, two between it and "by", one
// after "by".
void SplitMusicMatchCaption(const char* caption, SongInfo& song) {
  size_t length = std::strlen(caption);
  const char* by = std::strstr(caption, "by");
  if (by == nullptr) {
    CopyText(song.title, sizeof song.title, caption);
    return;
  }
  long at = static_cast<long>(by - caption);
  TakePiece(song.title, sizeof song.title, caption, length, 1, at - 3);
  TakePiece(song.artist, sizeof song.artist, caption, length, at + 3, kToEnd);
}
