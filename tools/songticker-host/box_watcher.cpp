/*
 * Polls for the dialogs of this process while a plug-in call is marked as running, prints a line
 * for each and posts the click that closes it. BeginPluginCall and EndPluginCall open and close
 * the gate callRunning, on which the thread waits before each round. StartBoxWatcher has to run
 * before them, since it creates that event. StopBoxWatcher sets the stop flag and opens the gate
 * once more, so that a waiting thread wakes and ends.
 */
#include "songticker-host/box_watcher.h"

#include <windows.h>

#include <string>
#include <vector>

#include "songticker-host/host_output.h"

namespace {

const char kDialogClass[] = "#32770";
const DWORD kPollMs = 2;

HANDLE callRunning = nullptr;  // manual-reset event, set while a plug-in call runs
HANDLE watcher = nullptr;
volatile LONG stopping = 0;
volatile LONG boxesSeen = 0;
std::vector<HWND> pressed;  // boxes already printed and pressed; only the watcher touches it

struct BoxContent {
  std::string text;
  std::vector<std::string> buttons;
  std::vector<HWND> buttonWindows;
  bool icon = false;
};

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One byte more for the terminator GetWindowTextA writes: a 5-byte label takes 6 bytes here, and
  // the resize below brings it back to 5.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK ReadControl(HWND control, LPARAM param) {
  BoxContent& box = *reinterpret_cast<BoxContent*>(param);
  if (!IsWindowVisible(control)) return TRUE;
  std::string kind = ClassOf(control);
  if (lstrcmpiA(kind.c_str(), "Static") == 0) {
    LONG style = GetWindowLongA(control, GWL_STYLE);
    // The icon control is there in every box; it holds an icon only when the style asked.
    if ((style & SS_TYPEMASK) == SS_ICON) {
      DWORD_PTR icon = 0;
      // The control belongs to the thread that opened the box, so the time limit keeps a hung
      // thread from holding the watcher.
      if (SendMessageTimeoutA(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 1000, &icon) && icon)
        box.icon = true;
    } else if (box.text.empty())
      box.text = WindowText(control);
  } else if (lstrcmpiA(kind.c_str(), "Button") == 0) {
    box.buttons.push_back(WindowText(control));
    box.buttonWindows.push_back(control);
  }
  return TRUE;
}

bool IsPressed(HWND window) {
  for (HWND done : pressed)
    if (done == window) return true;
  return false;
}

// Windows may give a closed window's handle to a new one; an old entry would make InspectTopLevel
// pass over that new box.
void ForgetClosedBoxes() {
  std::vector<HWND> open;
  for (HWND done : pressed)
    if (IsWindow(done)) open.push_back(done);
  pressed.swap(open);
}

void ReportAndPress(HWND box) {
  BoxContent content;
  EnumChildWindows(box, ReadControl, reinterpret_cast<LPARAM>(&content));
  std::string buttons;
  for (const std::string& label : content.buttons) {
    if (!buttons.empty()) buttons += ',';
    buttons += label;
  }
  std::string line = "caption=\"" + ReadableBoxText(WindowText(box)) + "\" text=\"" +
                     ReadableBoxText(content.text) + "\" buttons=" + buttons;
  if (content.icon) line += " icon=yes";
  EmitLine("box", line);
  InterlockedIncrement(&boxesSeen);
  // The click is posted, not waited for, so the next round may still find this box open; the entry
  // keeps it from being printed twice.
  pressed.push_back(box);
  if (content.buttonWindows.empty()) {
    PostMessageA(box, WM_CLOSE, 0, 0);
    return;
  }
  HWND first = content.buttonWindows.front();
  int id = GetDlgCtrlID(first);
  // The same message a click on the button sends its dialog: control id in the low word,
  // BN_CLICKED in the high word.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(first));
}

BOOL CALLBACK InspectTopLevel(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Other programs use the system's dialog class too; without this test their dialogs would be
  // pressed as well.
  if (process != GetCurrentProcessId()) return TRUE;
  if (!IsWindowVisible(window) || IsPressed(window)) return TRUE;
  if (ClassOf(window) != kDialogClass) return TRUE;
  ReportAndPress(window);
  return TRUE;
}

DWORD WINAPI WatchBoxes(LPVOID) {
  for (;;) {
    WaitForSingleObject(callRunning, INFINITE);
    if (stopping) return 0;
    ForgetClosedBoxes();
    EnumWindows(InspectTopLevel, 0);
    Sleep(kPollMs);
  }
}

}  // namespace

void StartBoxWatcher() {
  callRunning = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  watcher = CreateThread(nullptr, 0, WatchBoxes, nullptr, 0, nullptr);
}

void StopBoxWatcher() {
  if (watcher == nullptr) return;
  InterlockedExchange(&stopping, 1);
  SetEvent(callRunning);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  watcher = nullptr;
}

void BeginPluginCall() { SetEvent(callRunning); }

void EndPluginCall() { ResetEvent(callRunning); }

int BoxesSeen() { return static_cast<int>(boxesSeen); }
