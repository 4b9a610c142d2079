#include "player/song_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const double kMebibytesPerByte = 9.5367431640625e-07;  // 2^-20

// A path of kLongTextWidth - 1 UTF-16 units in a double-byte code page: two bytes each.
const int kAnsiPathWidth = 2 * kLongTextWidth;

// Opens the file by its wide name to look at it: true for a regular file on a disk, with
// its size in bytes. A folder does not open without backup semantics; a device or a pipe
// opens but is no disk file. The handle is closed before it returns.
bool OpenRegularFile(const WCHAR* path, int64_t& byteCount) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  size.QuadPart = 0;
  bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != FALSE &&
                 size.QuadPart >= 0;
  CloseHandle(file);
  if (regular) byteCount = size.QuadPart;
  return regular;
}

// wide in the ANSI code page as it is shown: '?' for each character the code page lacks.
// Empty when it does not convert.
void ShowInAnsi(const WCHAR* wide, char (&shown)[kLongTextWidth]) {
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, shown, sizeof shown, nullptr,
                          nullptr) <= 0)
    shown[0] = '\0';
}

// wide in the ANSI code page when every character is there as itself; false otherwise.
bool ConvertsWithoutLoss(const WCHAR* wide, char (&ansi)[kAnsiPathWidth]) {
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi, sizeof ansi,
                                  nullptr, &usedDefault);
  return bytes > 0 && usedDefault == FALSE;
}

// Copies ansi into offer when it fits offerWidth with its terminator.
bool Offer(const char* ansi, char* offer, size_t offerWidth) {
  size_t length = std::strlen(ansi);
  if (length + 1 > offerWidth) return false;
  std::memcpy(offer, ansi, length + 1);
  return true;
}

}  // namespace

bool WidenAnsiPath(const char* ansiPath, WCHAR (&path)[kLongTextWidth]) {
  int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansiPath, -1, path, kLongTextWidth);
  if (units <= 0) {
    path[0] = 0;
    return false;
  }
  return true;
}

void FillSongFileFields(const WCHAR* path, SongInfo& song) {
  ShowInAnsi(path, song.fileName);
  const WCHAR* base = path;
  for (const WCHAR* at = path; *at != 0; ++at)
    if (*at == '\\') base = at + 1;
  ShowInAnsi(base, song.baseName);
  int64_t byteCount = 0;
  OpenRegularFile(path, byteCount);
  std::snprintf(song.fileSize, sizeof song.fileSize, "%.2f",
                static_cast<double>(byteCount) * kMebibytesPerByte);
}

bool SendableSongPath(const WCHAR* path, char* offer, size_t offerWidth) {
  int64_t byteCount = 0;
  if (!OpenRegularFile(path, byteCount)) return false;
  char ansi[kAnsiPathWidth];
  if (ConvertsWithoutLoss(path, ansi) && Offer(ansi, offer, offerWidth)) return true;
  WCHAR shortPath[kLongTextWidth];
  DWORD length = GetShortPathNameW(path, shortPath, kLongTextWidth);
  if (length == 0 || length >= static_cast<DWORD>(kLongTextWidth)) return false;
  return ConvertsWithoutLoss(shortPath, ansi) && Offer(ansi, offer, offerWidth);
}
