/*
 * Makes a modal dialog out of a modeless one: RunOpenDialog disables the owner, creates the dialog
 * from a template built in memory and pumps messages itself until the run is closed. The run's
 * settings and its result live on that call's stack, and DialogProc reaches them through current.
 * The dialog's timer, its Cancel button and a WM_QUIT all end in Close, whose reason stops the
 * loop and becomes the return value.
 */
#include "fakeplayer/open_dialog.h"

#include <vector>

namespace {

const UINT_PTR kPollTimer = 1;
const UINT kPollMs = 50;

struct DialogRun {
  DWORD openedAt;
  DWORD closeAfterMs;
  std::string stopFile;
  const char* closedBy;  // null while open
};
DialogRun* current = nullptr;

void Append(std::vector<WORD>& words, const char* text) {
  for (const char* p = text; *p; ++p) words.push_back(static_cast<WORD>(*p));
  words.push_back(0);
}

void AppendDword(std::vector<WORD>& words, DWORD value) {
  words.push_back(LOWORD(value));
  words.push_back(HIWORD(value));
}

// A dialog template in memory: the dialog with its title (ASCII) and one Cancel button.
std::vector<WORD> DialogTemplate(const char* title) {
  std::vector<WORD> words;
  AppendDword(words, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER);
  AppendDword(words, 0);  // extended style
  words.push_back(1);     // one item
  const short frame[] = {0, 0, 180, 60};
  for (short value : frame) words.push_back(static_cast<WORD>(value));
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  Append(words, title);
  // The header takes 11 words before the title. "fakeplayer: Open file" adds 22 with its
  // terminator, and 33 gets one word of padding; "fakeplayer: Open url" adds 21, and 32 needs
  // none.
  if (words.size() % 2) words.push_back(0);  // items start on a DWORD
  AppendDword(words, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
  AppendDword(words, 0);
  const short button[] = {65, 35, 50, 14};
  for (short value : button) words.push_back(static_cast<WORD>(value));
  words.push_back(IDCANCEL);
  words.push_back(0xFFFF);  // a predefined class: button
  words.push_back(0x0080);
  Append(words, "Cancel");
  words.push_back(0);  // no creation data
  return words;
}

void Close(HWND dialog, const char* how) {
  // Set before the window goes, because it ends the loop in RunOpenDialog and makes DialogProc
  // ignore a later tick or button press.
  current->closedBy = how;
  KillTimer(dialog, kPollTimer);
  // The owner first, so that it, not another program's window, takes the activation back.
  EnableWindow(GetWindow(dialog, GW_OWNER), TRUE);
  DestroyWindow(dialog);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetTimer(dialog, kPollTimer, kPollMs, nullptr);
      return TRUE;
    case WM_TIMER:
      if (wParam != kPollTimer || current == nullptr || current->closedBy != nullptr) break;
      // The file is tested before the time, so it is deleted even when both are due in the same
      // tick.
      if (!current->stopFile.empty() &&
          GetFileAttributesA(current->stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileA(current->stopFile.c_str());
        Close(dialog, "stop-file");
      } else if (GetTickCount() - current->openedAt >= current->closeAfterMs) {
        Close(dialog, "time");
      }
      return TRUE;
    case WM_COMMAND:
      // Escape and the caption's close box arrive as IDCANCEL too, so they also report "button".
      if (LOWORD(wParam) == IDCANCEL && current != nullptr && current->closedBy == nullptr)
        Close(dialog, "button");
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

const char* RunOpenDialog(HWND owner, const char* title, int closeAfterMs,
                          const std::string& stopFile) {
  // A negative time counts as 0 and closes at the first tick; cast as it is, -1 would mean about
  // 49 days.
  DialogRun run = {GetTickCount(), static_cast<DWORD>(closeAfterMs < 0 ? 0 : closeAfterMs),
                   stopFile, nullptr};
  DialogRun* outer = current;
  current = &run;
  std::vector<WORD> words = DialogTemplate(title);
  EnableWindow(owner, FALSE);
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), owner,
                                           DialogProc, 0);
  if (dialog == nullptr) {
    EnableWindow(owner, TRUE);
    current = outer;
    return "not-opened";
  }
  ShowWindow(dialog, SW_SHOW);
  MSG message;
  while (run.closedBy == nullptr) {
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // A message sent to the dialog while GetMessage waited may have closed it already.
      if (run.closedBy == nullptr) Close(dialog, "quit");
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
  }
  current = outer;
  return run.closedBy;
}
