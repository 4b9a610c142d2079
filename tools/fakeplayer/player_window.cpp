#include "fakeplayer/player_window.h"

#include <cstdio>
#include <string>

#include "fakeplayer/message_log.h"
#include "fakeplayer/playlist_file.h"
#include "shared/mark_message.h"

namespace {

const UINT_PTR kHangTimer = 1;
const UINT_PTR kHangFileTimer = 2;
const UINT kHangFilePollMs = 50;
const DWORD kHangSleepMs = 10 * 60 * 1000;

enum Action {
  ActionNone,
  ActionPlay,
  ActionStop,
  ActionPause,
  ActionNext,
  ActionPrevious,
  ActionOpenFile,
  ActionOpenLocation
};
const char* const kActionNames[] = {"none", "play",     "stop",      "pause",
                                    "next", "previous", "open-file", "open-location"};

struct CommandId {
  WPARAM id;
  Action action;
};
const CommandId kWinamp2Commands[] = {
    {40045, ActionPlay},         {40047, ActionStop},     {40046, ActionPause},
    {40048, ActionNext},         {40044, ActionPrevious}, {40029, ActionOpenFile},
    {40155, ActionOpenLocation},
};
const CommandId kMusicMatchCommands[] = {
    {32856, ActionPlay},     {32858, ActionStop},     {32857, ActionPause},    {32859, ActionNext},
    {32854, ActionPrevious}, {32937, ActionOpenFile}, {0, ActionOpenLocation},
};
struct KeyAction {
  WPARAM key;
  Action action;
  Action withCtrl;
};
const KeyAction kWinamp3Keys[] = {
    {'X', ActionPlay, ActionNone},     {'V', ActionStop, ActionNone},
    {'C', ActionPause, ActionNone},    {'B', ActionNext, ActionNone},
    {'Z', ActionPrevious, ActionNone}, {'L', ActionOpenFile, ActionOpenLocation},
};

const char* const kPlaybackNames[] = {"stopped", "playing", "paused"};
enum Playback { Stopped, Playing, Paused };

struct PlayerState {
  PlayerOptions options;
  int index = 0;
  Playback playback = Playing;
  bool ctrlDown = false;
  std::string caption;
};
PlayerState player;
WPARAM lastMark = 0;  // the last mark taken from the queue

std::string BuildCaption() {
  if (player.options.fixedCaption) return player.options.caption;
  const PlaylistEntry& entry = player.options.entries[static_cast<size_t>(player.index)];
  std::string number = std::to_string(player.index + 1);
  switch (player.options.kind) {
    case FakeWinamp2:
      return number + ". " + entry.artist + " - " + entry.title + " - Winamp";
    case FakeWinamp3:
      return number + ". " + entry.artist + " - " + entry.title + " (Winamp3)";
    case FakeMusicMatch:
      return "'" + entry.title + "' by " + entry.artist + " - MusicMatch Jukebox";
  }
  return std::string();
}

void ShowCaption(HWND window) {
  player.caption = BuildCaption();
  SetWindowTextA(window, player.caption.c_str());
}

void Carry(HWND window, Action action) {
  int count = static_cast<int>(player.options.entries.size());
  switch (action) {
    case ActionNone:
      return;
    case ActionPlay:
      player.playback = Playing;
      break;
    case ActionStop:
      player.playback = Stopped;
      break;
    case ActionPause:
      player.playback = player.playback == Paused ? Playing : Paused;
      break;
    case ActionNext:
      player.index = (player.index + 1) % count;
      break;
    case ActionPrevious:
      player.index = (player.index + count - 1) % count;
      break;
    case ActionOpenFile:
    case ActionOpenLocation:
      break;
  }
  ShowCaption(window);
  LogLine("state: %s playback=%s index=%d caption=\"%s\"", kActionNames[action],
          kPlaybackNames[player.playback], player.index, player.caption.c_str());
}

template <size_t N>
Action FindCommand(const CommandId (&table)[N], WPARAM id) {
  for (const CommandId& row : table)
    if (row.id == id) return row.action;
  return ActionNone;
}

Action CommandAction(WPARAM id) {
  switch (player.options.kind) {
    case FakeWinamp2:
      return FindCommand(kWinamp2Commands, id);
    case FakeMusicMatch:
      return FindCommand(kMusicMatchCommands, id);
    case FakeWinamp3:
      break;
  }
  return ActionNone;
}

Action KeyDownAction(WPARAM key) {
  if (player.options.kind != FakeWinamp3) return ActionNone;
  for (const KeyAction& row : kWinamp3Keys)
    if (row.key == key) return player.ctrlDown ? row.withCtrl : row.action;
  return ActionNone;
}

int32_t CurrentLength() {
  if (player.options.fixedLength) return player.options.lengthSeconds;
  return player.options.entries[static_cast<size_t>(player.index)].seconds;
}

LRESULT AnswerQuery(WPARAM wParam, LPARAM lParam) {
  int32_t answer = 0;
  if (lParam == 105)
    answer = wParam == 0 ? player.options.positionMs : wParam == 1 ? CurrentLength() : 0;
  else if (lParam == 126)
    answer = wParam == 0 ? player.options.khz : wParam == 1 ? player.options.kbps : 0;
  else if (lParam == 120 && wParam == 0)
    answer = player.index;
  LogLine("WM_USER wParam=%u lParam=%ld answer=%ld", static_cast<unsigned>(wParam),
          static_cast<long>(lParam), static_cast<long>(answer));
  if (lParam == 120 && wParam == 0 && !player.options.directory.empty()) {
    std::string path = WritePlaylistFile(player.options.directory, player.options.entries);
    if (path.empty())
      LogLine("playlist: cannot write %s\\winamp.m3u", player.options.directory.c_str());
    else
      LogLine("playlist: wrote %s entries=%u", path.c_str(),
              static_cast<unsigned>(player.options.entries.size()));
  }
  return static_cast<LRESULT>(answer);
}

void Hang() {
  LogLine("hang: not answering");
  Sleep(kHangSleepMs);
}

void LogMessage(const char* name, WPARAM wParam, LPARAM lParam) {
  LogLine("%s wParam=%u lParam=%ld", name, static_cast<unsigned>(wParam),
          static_cast<long>(lParam));
}

LRESULT CALLBACK PlayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER:
      return AnswerQuery(wParam, lParam);
    case WM_COMMAND:
      LogMessage("WM_COMMAND", wParam, lParam);
      Carry(window, CommandAction(wParam));
      return 0;
    case WM_KEYDOWN:
      LogMessage("WM_KEYDOWN", wParam, lParam);
      if (wParam == VK_CONTROL)
        player.ctrlDown = true;
      else
        Carry(window, KeyDownAction(wParam));
      return 0;
    case WM_KEYUP:
      LogMessage("WM_KEYUP", wParam, lParam);
      if (wParam == VK_CONTROL) player.ctrlDown = false;
      return 0;
    case WM_CHAR:
      LogMessage("WM_CHAR", wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      LogMessage("WM_ACTIVATE", wParam, lParam);
      break;
    case WM_ACTIVATEAPP:
      LogMessage("WM_ACTIVATEAPP", wParam, lParam);
      break;
    case WM_TIMER:
      if (wParam == kHangTimer) Hang();
      if (wParam == kHangFileTimer &&
          GetFileAttributesA(player.options.hangFile.c_str()) != INVALID_FILE_ATTRIBUTES)
        Hang();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      if (message == kMarkMessage) {
        lastMark = wParam;
        LogLine("mark wParam=%u", static_cast<unsigned>(wParam));
        return 0;
      }
      if (message == kLastMarkQuery) return static_cast<LRESULT>(lastMark);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

const char* PlayerClassName(FakePlayerKind kind) {
  switch (kind) {
    case FakeWinamp2:
      return "Winamp v1.x";
    case FakeWinamp3:
      return "STUDIO";
    case FakeMusicMatch:
      return "MMJB:MAINWND";
  }
  return "";
}

const char* WindowClassName(const PlayerOptions& options) {
  return options.windowClass.empty() ? PlayerClassName(options.kind) : options.windowClass.c_str();
}

HWND CreatePlayerWindow(HINSTANCE instance, const PlayerOptions& options) {
  player.options = options;
  player.index = options.index;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PlayerProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = WindowClassName(player.options);
  if (!RegisterClassA(&windowClass)) return nullptr;
  player.caption = BuildCaption();
  HWND window =
      CreateWindowExA(0, windowClass.lpszClassName, player.caption.c_str(), WS_OVERLAPPEDWINDOW,
                      CW_USEDEFAULT, CW_USEDEFAULT, 360, 120, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  if (options.activate) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
  } else {
    ShowWindow(window, SW_SHOWNOACTIVATE);
  }
  if (options.hangAfterMs >= 0)
    SetTimer(window, kHangTimer, static_cast<UINT>(options.hangAfterMs), nullptr);
  if (!options.hangFile.empty()) SetTimer(window, kHangFileTimer, kHangFilePollMs, nullptr);
  return window;
}
