#include "bench/playlist_files.h"

#include <cstdio>

std::string PlaylistEntry(size_t index) {
  char line[160];
  unsigned long i = static_cast<unsigned long>(index);
  std::snprintf(line, sizeof line, "C:\\Music\\Artist %05lu\\Album %04lu\\%07lu Song title.mp3",
                i / 10, i / 12 % 10000, i);
  return line;
}

std::string PlaylistArtist(size_t index) {
  char text[40];
  std::snprintf(text, sizeof text, "Artist %05lu", static_cast<unsigned long>(index) / 10);
  return text;
}

std::string PlaylistTitle(size_t index) {
  char text[40];
  std::snprintf(text, sizeof text, "%07lu Song title", static_cast<unsigned long>(index));
  return text;
}

int PlaylistSeconds(size_t index) { return static_cast<int>(120 + index % 240); }

std::string PlaylistInfoLine(size_t index) {
  return "#EXTINF:" + std::to_string(PlaylistSeconds(index)) + "," + PlaylistArtist(index) + " - " +
         PlaylistTitle(index);
}

bool WritePlaylist(const std::string& path, size_t entries, bool extended) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // Written in large pieces: a million entries take well under a second.
  std::string chunk;
  chunk.reserve(1 << 20);
  if (extended) chunk += "#EXTM3U\r\n";
  bool ok = true;
  for (size_t i = 0; i < entries && ok; ++i) {
    if (extended) chunk += PlaylistInfoLine(i) + "\r\n";
    chunk += PlaylistEntry(i) + "\r\n";
    if (chunk.size() >= (1 << 20) - 256) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  }
  if (ok) ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

size_t PlaylistLineCount(size_t entries, bool extended) {
  return extended ? 2 * entries + 1 : entries;
}
