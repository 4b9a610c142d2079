/*
 * Keeps one log file handle for the whole process and appends each formatted line to it with a
 * WriteFile of its own, without buffering.
 */
#include "fakeplayer/message_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

}  // namespace

bool OpenMessageLog(const std::string& path) {
  if (path.empty()) return true;
  logFile = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return logFile != INVALID_HANDLE_VALUE;
}

void LogLine(const char* format, ...) {
  if (logFile == INVALID_HANDLE_VALUE) return;
  char line[8192];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (length < 0) return;
  // vsnprintf returns the length the full text would have had, so a longer line is cut to 8190
  // bytes and the line feed takes the terminator's place.
  if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
  line[length++] = '\n';
  DWORD wrote = 0;
  WriteFile(logFile, line, static_cast<DWORD>(length), &wrote, nullptr);
}
