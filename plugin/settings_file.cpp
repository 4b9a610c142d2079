#include "plugin/settings_file.h"

#include <cstdint>
#include <cstring>

#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kSettingsName[] = "SongTicker.dat";
const char kDefaultTemplate[] = "Currently Playing: %songname";
// Enough for both templates with their terminators.
const size_t kSettingsReadLimit = 2 * kTemplateWidth;

// The temporary file of one write is "ST", the process id in eight hex digits, ".t" and
// the attempt in two: unique to the process, since several messenger windows may load the
// plug-in from one folder, and as long as kSettingsName, so that any folder with room for
// the one has room for the other. A name that is taken (a folder of that name, or a file a
// crashed process of the same id left) is passed over for the next, this many times.
const int kPendingAttempts = 16;
const char kPendingPrefix[] = "ST";
const char kPendingMark[] = ".t";
static_assert(sizeof kPendingPrefix - 1 + 8 + sizeof kPendingMark - 1 + 2 ==
                  sizeof kSettingsName - 1,
              "the temporary name is as long as the settings file's");
// The listing that finds leftover temporary files: every name of the pattern, and others
// that begin alike (on Windows also names whose short form does), which IsPendingName
// sorts out.
const char kPendingSearch[] = "ST*";
// A temporary file last written longer ago than this (ten minutes, in the 100-nanosecond
// steps of a FILETIME) is a leftover of a host killed while writing: no live write takes
// that long.
const uint64_t kLeftoverAge = 10ull * 60 * 10000000;

// Windows and Wine refuse to replace a file that another process has open at that moment:
// a second writer checking the same name as it replaces it, a messenger window reading its
// settings at its start. A replace refused so is tried again, this many times at most,
// this many milliseconds apart; any other failure is final at once.
const int kReplaceAttempts = 20;
const DWORD kReplaceRetryMs = 2;

// Builds moduleDirectory + name into a 260-byte buffer. False when it does not fit, and
// when there is no settings folder (an empty moduleDirectory: the library's path was not
// had, see Initialize).
bool SettingsPath(char (&path)[kModulePathWidth], const char* name) {
  size_t dirLength = std::strlen(PluginState.moduleDirectory);
  size_t nameLength = std::strlen(name);
  if (dirLength == 0 || dirLength + nameLength + 1 > sizeof path) return false;
  std::memcpy(path, PluginState.moduleDirectory, dirLength);
  std::memcpy(path + dirLength, name, nameLength + 1);
  return true;
}

// Writes the lowest digits hex digits of value at text, upper case, with no terminator.
void PutHex(char* text, DWORD value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = kHex[value & 0xF];
}

void PendingName(char (&name)[sizeof kSettingsName], DWORD processId, int attempt) {
  char* at = name;
  std::memcpy(at, kPendingPrefix, sizeof kPendingPrefix - 1);
  at += sizeof kPendingPrefix - 1;
  PutHex(at, processId, 8);
  at += 8;
  std::memcpy(at, kPendingMark, sizeof kPendingMark - 1);
  at += sizeof kPendingMark - 1;
  PutHex(at, static_cast<DWORD>(attempt), 2);
  at[2] = '\0';
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True for a name that PendingName gives for some process id and attempt, and for no other:
// the prefix, eight upper-case hex digits, the mark and two more, nothing after them.
bool IsPendingName(const char* name) {
  const char* at = name;
  if (std::strncmp(at, kPendingPrefix, sizeof kPendingPrefix - 1) != 0) return false;
  at += sizeof kPendingPrefix - 1;
  for (int i = 0; i < 8; ++i)
    if (!IsUpperHex(*at++)) return false;
  if (std::strncmp(at, kPendingMark, sizeof kPendingMark - 1) != 0) return false;
  at += sizeof kPendingMark - 1;
  return IsUpperHex(at[0]) && IsUpperHex(at[1]) && at[2] == '\0';
}

uint64_t Steps(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Removes the temporary files that hosts killed while writing left beside the settings
// file, whichever process made them: files of the pattern last written more than
// kLeftoverAge ago. Nothing else is touched: no other name, no folder, no read-only file
// (none of them is ours), no file written since, and none that a live process still holds
// open (Windows refuses to remove it). A listing that cannot be had removes nothing.
void RemoveLeftovers() {
  char pattern[kModulePathWidth];
  if (!SettingsPath(pattern, kPendingSearch)) return;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME clock;
  GetSystemTimeAsFileTime(&clock);
  const uint64_t now = Steps(clock);
  const DWORD notOurs = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
  do {
    uint64_t written = Steps(found.ftLastWriteTime);
    bool stale = now > written && now - written > kLeftoverAge;
    char leftover[kModulePathWidth];
    if (stale && (found.dwFileAttributes & notOurs) == 0 && IsPendingName(found.cFileName) &&
        SettingsPath(leftover, found.cFileName))
      DeleteFileA(leftover);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Creates this process's temporary file beside the settings file, exclusively: a name
// that exists is never opened, whoever made it. On success pending holds its path.
HANDLE CreatePendingFile(char (&pending)[kModulePathWidth]) {
  DWORD processId = GetCurrentProcessId();
  for (int attempt = 0; attempt < kPendingAttempts; ++attempt) {
    char name[sizeof kSettingsName];
    PendingName(name, processId, attempt);
    if (!SettingsPath(pending, name)) break;
    HANDLE file =
        CreateFileA(pending, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// What reading the settings file found.
enum SettingsFileRead { kSettingsFileRead, kNoSettingsFile, kSettingsFileUnreadable };

// Reads the start of the settings file into buffer, which is cleared first: bytes the file
// does not supply stay zero. Every byte comes as stored, with no line-end translation. A
// file that is missing (or a folder on its way) is no file; one that is there but cannot be
// opened or read (another process holds it open without sharing, a folder of that name, a
// part locked, a failing disk) is unreadable. The share mode is the C runtime's for "rb".
SettingsFileRead ReadSettingsFile(const char* path, char (&buffer)[kSettingsReadLimit]) {
  std::memset(buffer, 0, sizeof buffer);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return missing ? kNoSettingsFile : kSettingsFileUnreadable;
  }
  DWORD total = 0;
  bool read = true;
  while (read && total < sizeof buffer) {
    DWORD got = 0;
    read = ReadFile(file, buffer + total, static_cast<DWORD>(sizeof buffer - total), &got,
                    nullptr) != FALSE;
    if (got == 0) break;
    total += got;
  }
  CloseHandle(file);
  return read ? kSettingsFileRead : kSettingsFileUnreadable;
}

// Both strings of the bytes read, each cut to its field; either may be empty. The second
// string starts after the first one's terminator in the buffer, not after what went into
// the field (which may be cut).
void SplitTemplates(const char (&buffer)[kSettingsReadLimit], char (&advert)[kTemplateWidth],
                    char (&nick)[kTemplateWidth]) {
  CopyTextPart(advert, sizeof advert, buffer, sizeof buffer);
  const void* end = std::memchr(buffer, '\0', sizeof buffer);
  size_t second =
      end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) + 1 : sizeof buffer;
  CopyTextPart(nick, sizeof nick, buffer + second, sizeof buffer - second);
}

// An empty template in the file stands for the default.
void DefaultIfEmpty(char (&field)[kTemplateWidth]) {
  if (field[0] == '\0') CopyText(field, sizeof field, kDefaultTemplate);
}

// The template a save writes for one this process did not set: the file's own, as a start
// reads it. A process that holds an empty one (it started without a file, or has not been
// able to read it yet) keeps an empty one in the file empty, as it wrote it.
const char* FileTemplate(char (&fromFile)[kTemplateWidth], const char* held) {
  if (held[0] != '\0') DefaultIfEmpty(fromFile);
  return fromFile;
}

// Puts the temporary file in the settings file's place; false when it stays where it is.
bool ReplaceSettingsFile(const char* pending, const char* path) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(pending, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = GetLastError();
    bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!refused || attempt == kReplaceAttempts) return false;
    Sleep(kReplaceRetryMs);
  }
}

// A template with its terminator; false unless every byte was written.
bool WriteTemplate(HANDLE file, const char* text) {
  DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
  DWORD written = 0;
  return WriteFile(file, text, bytes, &written, nullptr) && written == bytes;
}

// A template read from the file, taken unless this process set its own.
void TakeFileTemplate(char (&field)[kTemplateWidth], bool setHere, const char* fromFile) {
  if (setHere) return;
  CopyText(field, sizeof field, fromFile);
  DefaultIfEmpty(field);
}

}  // namespace

void ReadSettings() {
  char path[kModulePathWidth];
  char buffer[kSettingsReadLimit];
  SettingsFileRead found =
      SettingsPath(path, kSettingsName) ? ReadSettingsFile(path, buffer) : kNoSettingsFile;
  PluginState.settingsUnread = found == kSettingsFileUnreadable;
  if (found != kSettingsFileRead) return;
  char advert[kTemplateWidth];
  char nick[kTemplateWidth];
  SplitTemplates(buffer, advert, nick);
  TakeFileTemplate(PluginState.advertTemplate, PluginState.advertTemplateSet, advert);
  TakeFileTemplate(PluginState.nickTemplate, PluginState.nickTemplateSet, nick);
}

const char* TemplateInUse(const char (&field)[kTemplateWidth]) {
  if (PluginState.settingsUnread) ReadSettings();
  return field[0] != '\0' ? field : kDefaultTemplate;
}

// A template this process did not set is taken from the file as it stands, read as a
// start reads it, so that another window's change, or templates that a file held open at
// this process's start kept from it, are written back as they are. With nothing else
// touching the file that is what this process holds, byte for byte.
//
// The new file is written whole under the temporary name and flushed to the disk before
// it replaces the old one, so that neither a failure half way nor a second writer ever
// leaves a cut or mixed file. Whatever fails after the temporary file was made, it is
// removed again and the old file stays as it was. Leftovers of earlier writes go first, so
// that their names are free again; when every name is taken all the same, nothing is
// written and the status is 0, as for a file that cannot be opened.
int WriteSettings() {
  char path[kModulePathWidth];
  char pending[kModulePathWidth];
  if (!SettingsPath(path, kSettingsName)) return 0;
  RemoveLeftovers();

  const char* advert = PluginState.advertTemplate;
  const char* nick = PluginState.nickTemplate;
  char fileAdvert[kTemplateWidth];
  char fileNick[kTemplateWidth];
  if (!PluginState.advertTemplateSet || !PluginState.nickTemplateSet) {
    char buffer[kSettingsReadLimit];
    SettingsFileRead found = ReadSettingsFile(path, buffer);
    if (found == kSettingsFileUnreadable) return 0;
    if (found == kSettingsFileRead) {
      SplitTemplates(buffer, fileAdvert, fileNick);
      if (!PluginState.advertTemplateSet) advert = FileTemplate(fileAdvert, advert);
      if (!PluginState.nickTemplateSet) nick = FileTemplate(fileNick, nick);
    }
  }

  HANDLE file = CreatePendingFile(pending);
  if (file == INVALID_HANDLE_VALUE) return 0;
  bool stored = WriteTemplate(file, advert) && WriteTemplate(file, nick) && FlushFileBuffers(file);
  bool closed = CloseHandle(file) != FALSE;
  if (stored && closed && ReplaceSettingsFile(pending, path)) return 0;
  DeleteFileA(pending);
  return -1;
}
