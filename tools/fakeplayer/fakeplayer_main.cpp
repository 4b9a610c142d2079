// fakeplayer: stands in for Winamp 2.x, Winamp 5.x, foobar2000 with its Winamp component,
// Winamp 3.x or MusicMatch Jukebox (see player_options.h for its command line,
// player_window.h for its behaviour and message_log.h for its log). Several may run at once.
#include <windows.h>

#include <string>

#include "fakeplayer/answer_memory.h"
#include "fakeplayer/message_log.h"
#include "fakeplayer/player_options.h"
#include "fakeplayer/player_window.h"
#include "fakeplayer/playlist_file.h"
#include "fakeplayer/playlist_folder.h"

namespace {

const char* const kKindNames[] = {"winamp2", "winamp3", "musicmatch"};

bool RegisterInstallDirectory(const std::string& directory) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Winamp", 0, nullptr, 0, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG status =
      RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(directory.c_str()),
                     static_cast<DWORD>(directory.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

void Fail(const std::string& message) {
  std::string text = "fakeplayer: " + message + "\n";
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &wrote,
            nullptr);
  LogLine("error: %s", message.c_str());
}

// Winamp 5.x's install directory as an installer and an older installation left it: its
// paths.ini, and a stale winamp.m3u when asked for. Gives the playlist folder (empty
// without an install directory). False, with a message, when a file cannot be written.
bool LayOutWinamp5Install(const PlayerOptions& options, std::string& folder, std::string& error) {
  folder.clear();
  const std::string& directory = options.directory;
  if (options.profile != ProfileWinamp5 || directory.empty()) return true;
  if (options.writePathsIni) {
    std::string ini = WritePathsIni(directory, options);
    if (ini.empty()) {
      error = "cannot write " + directory + "\\paths.ini";
      return false;
    }
    LogLine("paths.ini: wrote %s", ini.c_str());
  }
  if (!options.staleEntries.empty()) {
    std::string stale = directory + "\\winamp.m3u";
    if (!WritePlaylistFile(stale, options.staleEntries, options.staleEntries.size(), false)) {
      error = "cannot write " + stale;
      return false;
    }
    LogLine("stale: wrote %s entries=%u", stale.c_str(),
            static_cast<unsigned>(options.staleEntries.size()));
  }
  folder = FindPlaylistFolder(directory);
  LogLine("playlist folder: %s", folder.c_str());
  return true;
}

// Sets up the memory of --hostile and says in the log what it does. False, with a
// message, when the memory cannot be had.
bool SetUpHostile(const PlayerOptions& options, std::string& error) {
  if (options.hostile == HostileNone) return true;
  std::string describe;
  if (!PrepareAnswerMemory(options.hostile, describe, error)) return false;
  std::string queries;
  const char* const kNumbers[] = {"211", "212", "213", "214"};
  for (int i = 0; i < 4; ++i)
    if (options.hostileQueries[i])
      queries += (queries.empty() ? "" : ",") + std::string(kNumbers[i]);
  LogLine("hostile: %s queries=%s%s%s", HostileModeName(options.hostile), queries.c_str(),
          describe.empty() ? "" : " at ", describe.c_str());
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  PlayerOptions options;
  std::string error;
  bool understood = ParsePlayerOptions(options, error);
  if (!OpenMessageLog(options.logPath)) {
    Fail("cannot open the log " + options.logPath);
    return 2;
  }
  if (!understood) {
    Fail(error);
    return 2;
  }
  if (options.registerDirectory && !RegisterInstallDirectory(options.directory)) {
    Fail("cannot set HKCU\\SOFTWARE\\Winamp");
    return 2;
  }
  std::string folder;
  if (!LayOutWinamp5Install(options, folder, error)) {
    Fail(error);
    return 2;
  }
  if (!SetUpHostile(options, error)) {
    Fail(error);
    return 2;
  }
  HWND window = CreatePlayerWindow(instance, options, folder);
  if (window == nullptr) {
    Fail("cannot open the player window");
    return 2;
  }
  char caption[1200] = {};
  GetWindowTextA(window, caption, sizeof caption);
  LogLine("ready: kind=%s profile=%s class=\"%s\" caption=\"%s\"", kKindNames[options.kind],
          ProfileName(options), WindowClassName(options), caption);
  if (options.scroll) LogLine("scroll: a frame every %d ms", options.scrollMs);

  // No TranslateMessage: a posted WM_KEYDOWN must not grow a second WM_CHAR.
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
