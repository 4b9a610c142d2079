#include "player/player_answers.h"

#include <cstring>

#include "player/player_facts.h"
#include "player/player_messages.h"

namespace {

// How the bytes of an answer's string are to be read.
enum AnswerText { AnsiAnswer, Utf8Answer, WideAnswer };

// One string as read from the player: its units without the terminator. Wide strings
// keep their UTF-16 units in bytes, low byte first, as x86 holds them.
struct AnswerString {
  unsigned char bytes[kAnswerTextBound * sizeof(WCHAR)];
  int length;  // in units (bytes, or UTF-16 units for WideAnswer), 1 to kAnswerTextBound - 1
};

// A title converted to the ANSI code page: in a double-byte code page each of the at most
// kAnswerTextBound - 1 characters takes two bytes.
const int kAnsiTitleWidth = 2 * kAnswerTextBound;

typedef BOOL(WINAPI* IsWow64ProcessCall)(HANDLE process, PBOOL wow64);

int32_t Ask(HWND window, WPARAM wParam, LPARAM query) {
  return AskPlayer(window, WM_USER, wParam, query, kQueryTimeoutMs);
}

// The player's process, opened to read its memory and ask its width; null when it does not
// open. Windows XP does not know PROCESS_QUERY_LIMITED_INFORMATION and refuses it.
HANDLE OpenPlayerProcess(HWND window) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(window, &processId) == 0 || processId == 0) return nullptr;
  HANDLE process =
      OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
    process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, processId);
  return process;
}

// Whether the player runs with the plug-in's own width, so that the 32 bits of an answer
// are a whole address. IsWow64Process is looked up: a DLL that imported it would not load
// before Windows XP SP2, where every process is 32-bit.
bool SameWidth(HANDLE process) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return false;
  FARPROC found = GetProcAddress(kernel, "IsWow64Process");
  if (found == nullptr) return true;
  // Through the generic function type, which converts to any other without a warning.
  IsWow64ProcessCall isWow64 =
      reinterpret_cast<IsWow64ProcessCall>(reinterpret_cast<void (*)()>(found));
  BOOL own = FALSE;
  BOOL player = FALSE;
  if (!isWow64(GetCurrentProcess(), &own) || !isWow64(process, &player)) return false;
  return (own != FALSE) == (player != FALSE);
}

// Whether the unit at byte offset at of text is the terminator.
bool IsTerminator(const unsigned char* text, size_t at, AnswerText form) {
  return form == WideAnswer ? text[at] == 0 && text[at + 1] == 0 : text[at] == 0;
}

// Reads the string at the address the player answered, page by page, never past
// kAnswerTextBound units and never across a page in one read, so that a read that fails
// ends at that page. True for a string of at least one unit whose terminator lies within
// the bound. Nothing read is trusted beyond what a successful read gave.
bool ReadAnswerString(HANDLE process, int32_t answer, AnswerText form, AnswerString& text) {
  uint32_t address = static_cast<uint32_t>(answer);
  size_t unit = form == WideAnswer ? sizeof(WCHAR) : 1;
  if (address < kLowestAnswerAddress || address % unit != 0) return false;
  const size_t bound = kAnswerTextBound * unit;
  // An even start and an even page size: a wide unit never straddles two reads.
  size_t have = 0;
  while (have < bound) {
    uint64_t here = static_cast<uint64_t>(address) + have;
    if (here > 0xFFFFFFFFu) return false;  // past the end of a 32-bit address space
    size_t inPage = kAnswerPageSize - static_cast<size_t>(here % kAnswerPageSize);
    size_t take = bound - have < inPage ? bound - have : inPage;
    SIZE_T got = 0;
    LPCVOID from = reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(here));
    if (!ReadProcessMemory(process, from, text.bytes + have, take, &got) || got != take)
      return false;
    for (size_t at = have; at < have + take; at += unit) {
      if (IsTerminator(text.bytes, at, form)) {
        text.length = static_cast<int>(at / unit);
        return text.length > 0;
      }
    }
    have += take;
  }
  return false;  // no terminator within the bound
}

// The string as wide, NUL-terminated text in wide (kAnswerTextBound units: a string of at
// most kAnswerTextBound - 1 bytes never gives more units); false when its bytes are not
// text of their code page.
bool WidenAnswer(const AnswerString& text, AnswerText form, WCHAR (&wide)[kAnswerTextBound]) {
  if (form == WideAnswer) {
    for (int i = 0; i < text.length; ++i)
      wide[i] = static_cast<WCHAR>(text.bytes[2 * i] | (text.bytes[2 * i + 1] << 8));
    wide[text.length] = 0;
    return true;
  }
  UINT codePage = form == Utf8Answer ? CP_UTF8 : CP_ACP;
  int units =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(text.bytes),
                          text.length, wide, kAnswerTextBound - 1);
  if (units <= 0) return false;
  wide[units] = 0;
  return true;
}

// Whether the player's title for the entry is the caption's, compared in the ANSI code page
// as GetWindowTextA gives the caption (the default conversion, look-alikes and all).
bool TitleMatches(const AnswerString& title, AnswerText form, const char* captionTitle) {
  size_t captionLength = std::strlen(captionTitle);
  if (form == AnsiAnswer)
    return captionLength == static_cast<size_t>(title.length) &&
           std::memcmp(captionTitle, title.bytes, captionLength) == 0;
  WCHAR wide[kAnswerTextBound];
  if (!WidenAnswer(title, form, wide)) return false;
  char ansi[kAnsiTitleWidth];
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr);
  return bytes > 0 && captionLength == static_cast<size_t>(bytes - 1) &&
         std::memcmp(captionTitle, ansi, captionLength) == 0;
}

// The entry whose file the player answered with fileAnswer: its string is read, then the
// title of the same entry asked and read. path is written, up to its terminator, only when
// both are good and the title matches.
bool ReadEntry(HWND window, HANDLE process, int32_t fileAnswer, WPARAM index, LPARAM titleQuery,
               AnswerText form, const char* captionTitle, WCHAR (&path)[kLongTextWidth]) {
  AnswerString file;
  WCHAR wide[kAnswerTextBound];
  if (!ReadAnswerString(process, fileAnswer, form, file) || !WidenAnswer(file, form, wide))
    return false;
  AnswerString title;
  if (!ReadAnswerString(process, Ask(window, index, titleQuery), form, title) ||
      !TitleMatches(title, form, captionTitle))
    return false;
  int i = 0;
  for (; wide[i] != 0; ++i) path[i] = wide[i];
  path[i] = 0;
  return true;
}

// The index the player plays (125); below 0 for an empty playlist.
int32_t AskIndex(HWND window) { return Ask(window, 0, kQueryListPosition); }

// The queries of the header's sequence, from the version on, for a player whose process is
// open and has the plug-in's width.
bool AskOpenPlayer(HWND window, HANDLE process, const char* captionTitle,
                   WCHAR (&path)[kLongTextWidth]) {
  int32_t version = Ask(window, 0, kQueryVersion);
  if (version < kFirstWinamp2Version) return false;
  int32_t index = -1;
  if (version >= kFirstWinamp5Version) {
    index = AskIndex(window);
    if (index < 0) return false;
    WPARAM entry = static_cast<WPARAM>(index);
    int32_t wideFile = Ask(window, entry, kQueryEntryFileWide);
    // An address: a player with the wide forms, which foobar2000's component lacks, so
    // 0xF00B need not be asked. A number: a player without them.
    if (static_cast<uint32_t>(wideFile) >= kLowestAnswerAddress)
      return ReadEntry(window, process, wideFile, entry, kQueryEntryTitleWide, WideAnswer,
                       captionTitle, path);
  }
  if (Ask(window, 0, kQueryIsFoobar) == kFoobarAnswer)
    return ReadEntry(window, process, Ask(window, 0, kQueryEntryFile), 0, kQueryEntryTitle,
                     Utf8Answer, captionTitle, path);
  if (version < kFirstWinamp5Version) {
    index = AskIndex(window);
    if (index < 0) return false;
  }
  WPARAM entry = static_cast<WPARAM>(index);
  return ReadEntry(window, process, Ask(window, entry, kQueryEntryFile), entry, kQueryEntryTitle,
                   AnsiAnswer, captionTitle, path);
}

}  // namespace

bool AskPlayerForSongFile(HWND window, const char* captionTitle, WCHAR (&path)[kLongTextWidth]) {
  if (window == nullptr || captionTitle == nullptr) return false;
  HANDLE process = OpenPlayerProcess(window);
  if (process == nullptr) return false;
  bool found = SameWidth(process) && AskOpenPlayer(window, process, captionTitle, path);
  CloseHandle(process);
  return found;
}
