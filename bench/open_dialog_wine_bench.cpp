// "/xstopenfile" and "/xstopenurl" through the real DLL against a Winamp 5.x whose handlers
// for these commands run a modal dialog, beside the same command sent the way the plug-in
// sent it before (SendMessageTimeoutA with its bounded wait of one second, which the open
// dialog always lets run out). A Win32 console program for the Wine session, with the fake
// Winamp 5.x already running: its dialog closes when the stop file appears.
//
//   songticker-bench-open-dialog DLL STOPFILE [--once]
//
// Each round, for each command: the command through ParseCommand (the time it takes to
// come back), then "/xstsong" while the dialog it opened is still open (that it gives the
// song is checked), then the dialog closed through the stop file; then the command sent
// as before, and its dialog closed. One line per figure: its name, the fastest and the
// median round in milliseconds. Exit status 1 (with a message) when the player or the DLL
// cannot be had, a dialog does not open or close, the command does not come back while its
// dialog is open, or "/xstsong" gives no song meanwhile.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/round_figures.h"
#include "songticker-host/plugin_exports.h"

namespace {

const char kWinampClass[] = "Winamp v1.x";
const char kDialogClass[] = "#32770";
const char kTemplate[] = "np: %songname";
// The bounded wait the plug-in gave a Winamp 2.x transport command, Open file and Open url
// included, before it handed those two over without a wait.
const UINT kBoundedWaitMs = 1000;
const int kDialogWaitMs = 10000;

struct Command {
  const char* name;    // figure names begin with it
  const char* word;    // the chat command
  WPARAM id;           // its WM_COMMAND id
  const char* dialog;  // the title of the dialog the fake player opens for it
};
const Command kCommands[] = {
    {"openfile", "/xstopenfile", 40029, "fakeplayer: Open file"},
    {"openurl", "/xstopenurl", 40155, "fakeplayer: Open url"},
};

char result[4096];  // the host's result buffer, as large as the host's
HWND player;
PluginExports plugin;  // the DLL under test
std::string stopFile;
std::string song;  // what "/xstsong" gives with no dialog open

LARGE_INTEGER rate;

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e3 /
         static_cast<double>(rate.QuadPart);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "songticker-bench-open-dialog: %s\n", text.c_str());
  return 1;
}

// Waits until the dialog titled title is open (open) or gone (!open).
bool AwaitDialog(const char* title, bool open) {
  for (int waited = 0; waited < kDialogWaitMs; waited += 10) {
    if ((FindWindowA(kDialogClass, title) != nullptr) == open) return true;
    Sleep(10);
  }
  return false;
}

// Closes the open dialog through the stop file; the player deletes the file once it has
// seen it.
bool CloseDialog(const char* title) {
  HANDLE file = CreateFileA(stopFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  if (!AwaitDialog(title, false)) return false;
  for (int waited = 0; waited < kDialogWaitMs; waited += 10) {
    if (GetFileAttributesA(stopFile.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

struct Figures {
  std::vector<double> now;     // the command through the DLL
  std::vector<double> song;    // "/xstsong" while its dialog is open
  std::vector<double> before;  // the command with the bounded wait
};

// One round of one command. Empty when it went right, else what went wrong.
std::string Round(const Command& command, Figures& figures) {
  LARGE_INTEGER start, stop;
  QueryPerformanceCounter(&start);
  plugin.parseCommand(command.word, "", 0, result);
  QueryPerformanceCounter(&stop);
  figures.now.push_back(Milliseconds(start, stop));
  if (!AwaitDialog(command.dialog, true)) return std::string(command.word) + " opened no dialog";

  QueryPerformanceCounter(&start);
  plugin.parseCommand("/xstsong", "", 0, result);
  QueryPerformanceCounter(&stop);
  figures.song.push_back(Milliseconds(start, stop));
  if (song != result)
    return "\"/xstsong\" with the dialog open gave \"" + std::string(result) + "\", not \"" + song +
           "\"";
  // Both calls came back while the dialog was open: it closes only through the stop file.
  if (FindWindowA(kDialogClass, command.dialog) == nullptr)
    return std::string(command.word) + "'s dialog closed by itself";
  if (!CloseDialog(command.dialog)) return std::string(command.word) + "'s dialog did not close";

  DWORD_PTR answer = 0;
  QueryPerformanceCounter(&start);
  SendMessageTimeoutA(player, WM_COMMAND, command.id, static_cast<LPARAM>(command.id),
                      SMTO_ABORTIFHUNG, kBoundedWaitMs, &answer);
  QueryPerformanceCounter(&stop);
  figures.before.push_back(Milliseconds(start, stop));
  if (!AwaitDialog(command.dialog, true))
    return std::string(command.word) + " sent as before opened no dialog";
  if (!CloseDialog(command.dialog)) return std::string(command.word) + "'s dialog did not close";
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: songticker-bench-open-dialog DLL STOPFILE [--once]");
  stopFile = argv[2];
  bool once = argc > 3 && std::strcmp(argv[3], "--once") == 0;
  QueryPerformanceFrequency(&rate);

  // The player is started just before this program: give its window time to open.
  for (int wait = 0; wait < 400 && player == nullptr; ++wait) {
    player = FindWindowA(kWinampClass, nullptr);
    if (player == nullptr) Sleep(50);
  }
  if (player == nullptr) return Fail("no Winamp v1.x window is running");

  // LoadPlugin names what is missing on standard error.
  if (!LoadPlugin(argv[1], true, false, plugin)) return Fail("the DLL cannot be used");
  plugin.initialize(0, 0, nullptr);
  plugin.parseCommand("/xstsetsong", kTemplate, 0, result);
  plugin.parseCommand("/xstsong", "", 0, result);
  song = result;
  if (song.compare(0, 4, "np: ") != 0 || song.size() <= 4)
    return Fail("\"/xstsong\" gave \"" + song + "\" before any dialog");
  std::printf("song_text %s\n", song.c_str());

  Figures figures[sizeof kCommands / sizeof kCommands[0]];
  int rounds = once ? 1 : 7;
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; ++i) {
      std::string wrong = Round(kCommands[i], figures[i]);
      if (!wrong.empty()) return Fail(wrong);
    }
  }
  for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; ++i) {
    const Figures& f = figures[i];
    std::printf("%s_now %.3f %.3f\n", kCommands[i].name, Fastest(f.now), Median(f.now));
    std::printf("%s_song %.3f %.3f\n", kCommands[i].name, Fastest(f.song), Median(f.song));
    std::printf("%s_before %.3f %.3f\n", kCommands[i].name, Fastest(f.before), Median(f.before));
  }
  plugin.uninitialize();
  FreeLibrary(plugin.module);
  return 0;
}
