#include "fakeplayer/playlist_file.h"

#include <cstdio>

std::string WritePlaylistFile(const std::string& directory,
                              const std::vector<PlaylistEntry>& entries) {
  std::string path = directory + "\\winamp.m3u";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::string();
  bool ok = std::fputs("#EXTM3U\r\n", file) >= 0;
  for (const PlaylistEntry& entry : entries) {
    ok = ok && std::fprintf(file, "#EXTINF:%d,%s - %s\r\n%s\r\n", entry.seconds,
                            entry.artist.c_str(), entry.title.c_str(), entry.path.c_str()) >= 0;
  }
  if (std::fclose(file) != 0 || !ok) return std::string();
  return path;
}
