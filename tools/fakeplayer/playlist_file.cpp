#include "fakeplayer/playlist_file.h"

#include <windows.h>

#include <cstdio>

#include "fakeplayer/text_forms.h"

namespace {

// The file is written in pieces of about this size: a playlist of a million entries is
// written in a second or two, not in the many seconds that a formatted write per line
// takes under Wine, so that a plug-in's bounded wait for query 120 does not run out.
const size_t kPieceBytes = 1 << 20;

}  // namespace

bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries,
                       size_t count, bool utf8) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string piece = "#EXTM3U\r\n";
  piece.reserve(kPieceBytes + 4096);
  bool ok = true;
  for (size_t i = 0; i < count && i < entries.size() && ok; ++i) {
    const PlaylistEntry& entry = entries[i];
    std::wstring wideInfo = entry.artist + L" - " + entry.title;
    piece += "#EXTINF:" + std::to_string(entry.seconds) + ",";
    piece += utf8 ? Utf8Text(wideInfo) : AnsiText(wideInfo);
    piece += "\r\n";
    piece += utf8 ? Utf8Text(entry.path) : AnsiText(entry.path);
    piece += "\r\n";
    if (piece.size() >= kPieceBytes) {
      ok = std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
      piece.clear();
    }
  }
  if (ok) ok = std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  return std::fclose(file) == 0 && ok;
}
