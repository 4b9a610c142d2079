#include "fakeplayer/playlist_file.h"

#include <windows.h>

#include <cstdio>

namespace {

// ANSI text as UTF-8, through UTF-16.
std::string Utf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &utf16[0], wide);
  int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &out[0], size, nullptr, nullptr);
  return out;
}

}  // namespace

bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries,
                       size_t count, bool utf8) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fputs("#EXTM3U\r\n", file) >= 0;
  for (size_t i = 0; i < count && i < entries.size(); ++i) {
    const PlaylistEntry& entry = entries[i];
    std::string info = entry.artist + " - " + entry.title;
    std::string songPath = entry.path;
    if (utf8) {
      info = Utf8(info);
      songPath = Utf8(songPath);
    }
    ok = ok && std::fprintf(file, "#EXTINF:%d,%s\r\n%s\r\n", entry.seconds, info.c_str(),
                            songPath.c_str()) >= 0;
  }
  return std::fclose(file) == 0 && ok;
}
