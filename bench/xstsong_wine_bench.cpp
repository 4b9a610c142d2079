// "/xstsong" through the real DLL against the sum of its unavoidable parts, each measured
// alone in the same process: the caption read, the five player queries (query 120 makes the
// player write its playlist) and reading the playlist file. A Win32 console program for the
// Wine session, with a Winamp 2.x player already running and its install directory in the
// registry.
//
//   songticker-bench-xstsong DLL [--once]
//
// Every figure is timed with QueryPerformanceCounter over a batch of calls, in rounds that
// take the figures in turn, so a slow spell of the machine falls on all of them. One line
// per figure: its name, the fastest round's and the median round's time per call in
// microseconds. Process
// start-up and the DLL's loading are outside every timing. Exit status 1 (with a message)
// when the player or the DLL cannot be had or "/xstsong" gives the wrong entry.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/line_count.h"
#include "bench/round_figures.h"
#include "shared/player_control.h"
#include "songticker-host/plugin_exports.h"

namespace {

const char kWinamp2Class[] = "Winamp v1.x";
const char kTemplate[] =
    "np: %songname (%elapsed of %length) %khz kHz %kbit kbps [%basename] %fsize MiB";
const UINT kQueryTimeoutMs = 1000;
const UINT kPlaylistQueryTimeoutMs = 10000;

// The host's result buffer, as large as the host's.
char result[4096];

HWND player;
std::string playlistPath;
PluginExports plugin;  // the DLL under test

LRESULT Ask(WPARAM which, LPARAM query, UINT timeoutMs) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(player, WM_USER, which, query, SMTO_ABORTIFHUNG, timeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

// What every "/xstsong" must hold: the current entry's base name in brackets. Checking it
// costs a scan of about a hundred bytes, nothing beside the call.
std::string expected;
long wrongResults = 0;

void XstSong() {
  plugin.parseCommand("/xstsong", "", 0, result);
  if (std::strstr(result, expected.c_str()) == nullptr) ++wrongResults;
}

void ReadCaption() {
  static char caption[1200];
  GetWindowTextA(player, caption, sizeof caption);
}

void AskFiveQueries() {
  Ask(0, 105, kQueryTimeoutMs);
  Ask(1, 105, kQueryTimeoutMs);
  Ask(0, 126, kQueryTimeoutMs);
  Ask(1, 126, kQueryTimeoutMs);
  Ask(0, 120, kPlaylistQueryTimeoutMs);
}

long lineCount;

void ReadPlaylist() { lineCount = CountLines(playlistPath.c_str()); }

bool ReadInstallDirectory(std::string& directory) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Winamp", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  char value[1024] = {};
  DWORD size = sizeof value - 1;
  LONG status =
      RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  directory = value;
  return true;
}

// The base name of entry index of the playlist: the index-th line (from 0) that does not
// begin with '#', after its last backslash, without its line end. Empty when there is none.
std::string EntryBaseName(long index) {
  FILE* file = std::fopen(playlistPath.c_str(), "rb");
  if (file == nullptr) return std::string();
  static char line[4096];
  std::string found;
  long entry = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#') continue;
    if (entry++ == index) {
      line[std::strcspn(line, "\r\n")] = '\0';
      const char* slash = std::strrchr(line, '\\');
      found = slash ? slash + 1 : line;
      break;
    }
  }
  std::fclose(file);
  return found;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& rate) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(rate.QuadPart);
}

struct Figure {
  const char* name;
  void (*call)();
  int batch;                    // calls per round
  std::vector<double> perCall;  // microseconds, one per round
};

int Fail(const char* text) {
  std::fprintf(stderr, "songticker-bench-xstsong: %s\n", text);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: songticker-bench-xstsong DLL [--once]");
  bool once = argc > 2 && std::strcmp(argv[2], "--once") == 0;

  // The player is started just before this program: give its window time to open.
  for (int wait = 0; wait < 400 && player == nullptr; ++wait) {
    player = FindWindowA(kWinamp2Class, nullptr);
    if (player == nullptr) Sleep(50);
  }
  if (player == nullptr) return Fail("no Winamp 2.x window is running");
  // The playlist's route is measured here: a player that answered its own queries would
  // give the file from its memory and never write the playlist (song_file_wine_bench.cpp
  // measures that route). Answered 0, they leave the plug-in that route alone.
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(player, kPlayerControl, kControlOwnQueries, 0, SMTO_ABORTIFHUNG,
                      kQueryTimeoutMs, &answer);
  if (answer != 1) return Fail("the player does not take the bench's controls");
  std::string directory;
  if (!ReadInstallDirectory(directory)) return Fail("no install directory under SOFTWARE\\Winamp");
  playlistPath = directory + "\\winamp.m3u";

  // LoadPlugin names what is missing on standard error.
  if (!LoadPlugin(argv[1], true, false, plugin)) return Fail("the DLL cannot be used");
  plugin.initialize(0, 0, nullptr);
  plugin.parseCommand("/xstsetsong", kTemplate, 0, result);

  // The right entry: the one the player names now, as the playlist file gives it.
  plugin.parseCommand("/xstsong", "", 0, result);
  long index = static_cast<long>(Ask(0, 120, kPlaylistQueryTimeoutMs));
  expected = "[" + EntryBaseName(index) + "]";
  if (expected == "[]" || std::strstr(result, expected.c_str()) == nullptr) {
    std::fprintf(stderr,
                 "songticker-bench-xstsong: \"/xstsong\" gave \"%s\", expected it to hold %s\n",
                 result, expected.c_str());
    return 1;
  }
  ReadPlaylist();
  std::printf("playlist_lines %ld\n", lineCount);
  std::printf("current_index %ld\n", index);
  std::printf("song_text %s\n", result);

  Figure figures[] = {
      {"xstsong", XstSong, 10, {}},
      {"caption", ReadCaption, 200, {}},
      {"queries", AskFiveQueries, 10, {}},
      {"playlist_read", ReadPlaylist, 20, {}},
  };
  int rounds = once ? 1 : 21;
  LARGE_INTEGER rate;
  QueryPerformanceFrequency(&rate);
  for (int round = 0; round < rounds; ++round) {
    for (Figure& figure : figures) {
      int batch = once ? 1 : figure.batch;
      LARGE_INTEGER start, stop;
      QueryPerformanceCounter(&start);
      for (int i = 0; i < batch; ++i) figure.call();
      QueryPerformanceCounter(&stop);
      figure.perCall.push_back(Seconds(start, stop, rate) * 1e6 / batch);
    }
  }
  if (wrongResults != 0) return Fail("\"/xstsong\" gave another entry while it was timed");
  for (const Figure& figure : figures)
    std::printf("%s %.2f %.2f\n", figure.name, Fastest(figure.perCall), Median(figure.perCall));
  plugin.uninitialize();
  FreeLibrary(plugin.module);
  return 0;
}
