#include "fakeplayer/playlist_file.h"

#include <windows.h>

#include <cstdio>

#include "fakeplayer/text_forms.h"

bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries,
                       size_t count, bool utf8) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fputs("#EXTM3U\r\n", file) >= 0;
  for (size_t i = 0; i < count && i < entries.size(); ++i) {
    const PlaylistEntry& entry = entries[i];
    std::wstring wideInfo = entry.artist + L" - " + entry.title;
    std::string info = utf8 ? Utf8Text(wideInfo) : AnsiText(wideInfo);
    std::string songPath = utf8 ? Utf8Text(entry.path) : AnsiText(entry.path);
    ok = ok && std::fprintf(file, "#EXTINF:%d,%s\r\n%s\r\n", entry.seconds, info.c_str(),
                            songPath.c_str()) >= 0;
  }
  return std::fclose(file) == 0 && ok;
}
