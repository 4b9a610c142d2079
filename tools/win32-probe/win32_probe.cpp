// win32-probe: prints what the platform answers to the calls the plug-in makes to find a
// Winamp 5.x playlist folder and to write its settings file, and how a message that another
// thread sends reaches a window procedure, so that the stand-in Win32 of the native build
// can give the same answers. The end-to-end suite runs it under Wine and checks each line
// against tests/data/win32_answers.txt, as the unit tests check the stand-in's.
//
//   win32-probe DIR     DIR: an existing folder for the probe's files (Windows path)
//   win32-probe --hold FILE
//       holds FILE open without sharing (share mode 0), as a virus scanner or a backup or
//       sync tool does for a while, so that the end-to-end tests have a second process in
//       the way of reading, writing or replacing it. Prints "held" once the file is open
//       (or "hold failed error=N" and exits 1), then keeps it until its standard input
//       ends or gives a line; prints "released" and exits 0
//   win32-probe --pipe PATH
//       serves the named pipe PATH (\\.\pipe\NAME) so that the end-to-end tests have a
//       pipe that opens, as a song's file that is no file on a disk. Prints "listening" once
//       a first instance waits (or "pipe failed error=N" and exits 1), then "connected N" as
//       the Nth client opens it; a next instance waits before the last client is let go, so
//       every open finds one. Serves until its standard input ends or gives a line; prints
//       "closed" and exits 0
//
// Lines: those of the cases in probe_cases.h (profile, expand, folder, same, file, held,
// read, find, age, kind, module),
// then
//   delivery HOW flags=0xHHHHHHHH
//       InSendMessageEx(NULL) inside a window procedure for a message that another thread
//       delivered with SendMessageA, SendMessageTimeoutA, SendNotifyMessageA or
//       PostMessageA (ISMEX_REPLIED masked off); the stand-in has no threads and no message
//       loop, so these are probed here only
// Exit status 0 when every call could be made, 1 (with a message) otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/win32-probe/probe_cases.h"

namespace {

// How each message reached the window procedure, in the order the other thread sent them.
const UINT kProbeMessage = WM_APP + 1;
const char* const kDeliveryNames[] = {"send", "send-timeout", "send-notify", "post"};
DWORD deliveries[4];
int deliveriesSeen = 0;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeMessage && wParam < 4) {
    deliveries[wParam] = InSendMessageEx(nullptr) & ~static_cast<DWORD>(ISMEX_REPLIED);
    if (++deliveriesSeen == 4) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI Deliver(void* parameter) {
  HWND window = static_cast<HWND>(parameter);
  DWORD_PTR answer = 0;
  SendMessageA(window, kProbeMessage, 0, 0);
  SendMessageTimeoutA(window, kProbeMessage, 1, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  SendNotifyMessageA(window, kProbeMessage, 2, 0);
  PostMessageA(window, kProbeMessage, 3, 0);
  return 0;
}

bool ProbeDeliveries() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "SongTickerProbe";
  if (!RegisterClassA(&windowClass)) return false;
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, 0, Deliver, window, 0, nullptr);
  if (thread == nullptr) return false;
  // Quits once the four have come, or after a while so that a lost one cannot hang it.
  SetTimer(window, 1, 10000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageA(&message);
  }
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  DestroyWindow(window);
  for (int i = 0; i < 4; ++i)
    std::printf("delivery %s flags=0x%08lX\n", kDeliveryNames[i],
                i < deliveriesSeen ? static_cast<unsigned long>(deliveries[i]) : 0xFFFFFFFFul);
  return deliveriesSeen == 4;
}

// The reader of the case "move-onto-an-open-file", opened as msvcrt's fopen "rb" opens it.
HANDLE reader = INVALID_HANDLE_VALUE;

void HoldOpen(const std::string& path) {
  reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void LetGo() { CloseHandle(reader); }

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

// The other process of the held cases, which holds the file without sharing: a handle of
// this process stands for it, since Windows checks share modes across handles alike.
HANDLE holder = INVALID_HANDLE_VALUE;

void HoldUnshared(const std::string& path) {
  holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

void Release(const std::string&) {
  CloseHandle(holder);
  holder = INVALID_HANDLE_VALUE;
}

void MakeReadOnly(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// A folder's times are set through a handle opened with FILE_FLAG_BACKUP_SEMANTICS.
void Age(const std::string& path, int minutes) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME written;
  if (GetFileTime(file, nullptr, nullptr, &written)) {
    ULARGE_INTEGER steps;
    steps.LowPart = written.dwLowDateTime;
    steps.HighPart = written.dwHighDateTime;
    steps.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10000000;
    written.dwLowDateTime = steps.LowPart;
    written.dwHighDateTime = steps.HighPart;
    SetFileTime(file, nullptr, nullptr, &written);
  }
  CloseHandle(file);
}

int Hold(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("hold failed error=%lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  std::getchar();
  CloseHandle(file);
  std::printf("released\n");
  std::fflush(stdout);
  return 0;
}

// One instance of the pipe at path, duplex (a client may open it for reading or writing),
// byte mode, any number of instances.
HANDLE PipeInstance(const char* path) {
  return CreateNamedPipeA(path, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                          PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
}

struct PipeServer {
  const char* path;
  HANDLE waiting;  // the instance a next client connects to
};

// Takes clients one after another for the rest of the process's life; each line printed
// is flushed at once, as the tests read them while it runs.
DWORD WINAPI ServePipe(void* parameter) {
  PipeServer* server = static_cast<PipeServer*>(parameter);
  for (unsigned connected = 1;; ++connected) {
    BOOL ok = ConnectNamedPipe(server->waiting, nullptr);
    if (!ok && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    HANDLE next = PipeInstance(server->path);
    std::printf("connected %u\n", connected);
    std::fflush(stdout);
    DisconnectNamedPipe(server->waiting);
    CloseHandle(server->waiting);
    if (next == INVALID_HANDLE_VALUE) return 1;
    server->waiting = next;
  }
}

int Pipe(const char* path) {
  static PipeServer server = {path, INVALID_HANDLE_VALUE};
  server.waiting = PipeInstance(path);
  if (server.waiting == INVALID_HANDLE_VALUE) {
    std::printf("pipe failed error=%lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  HANDLE thread = CreateThread(nullptr, 0, ServePipe, &server, 0, nullptr);
  if (thread == nullptr) {
    std::printf("pipe failed error=%lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::getchar();
  std::printf("closed\n");
  std::fflush(stdout);
  // The server thread waits in ConnectNamedPipe: the process's end takes it and the pipe.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) return Hold(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--pipe") == 0) return Pipe(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: win32-probe DIR | win32-probe --hold FILE | "
                 "win32-probe --pipe PATH\n");
    return 1;
  }
  const ProbePlace place = {argv[1],      '\\',    HoldOpen,     LetGo,
                            HoldUnshared, Release, MakeReadOnly, Age};
  PrintLines(ProbeProfiles(place));
  PrintLines(ProbeExpansions());
  PrintLines(ProbeFolders());
  PrintLines(ProbeFiles(place));
  PrintLines(ProbeHeldFiles(place));
  PrintLines(ProbeListing(place));
  PrintLines(ProbeAges(place));
  PrintLines(ProbeFileKinds(place));
  PrintLines(ProbeModuleName());
  if (!ProbeDeliveries()) {
    std::fprintf(stderr, "win32-probe: the message deliveries could not be probed\n");
    return 1;
  }
  return 0;
}
