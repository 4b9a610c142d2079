// Control side of the simulated desktop: tests create player windows, set registry values
// and the module path, and read back what the plug-in did (messages, boxes, focus).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_win32.h"

namespace sim {

// How a message reached a window. Focus changes are recorded in the same ordered list so
// that a test can check "brought to front, then told" as one sequence.
// Notified: sent without a wait for the answer (SendNotifyMessageA).
enum class Delivery { Sent, Posted, Foreground, Active, Notified };

struct Message {
  Delivery delivery;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Answers a sent message, standing in for the player's window procedure.
using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

HWND CreateTopWindow(const std::string& className, const std::string& caption,
                     Handler handler = Handler());
void DestroyTopWindow(HWND window);
void SetCaption(HWND window, const std::string& caption);
// A hung window still receives messages but never answers a sent one.
void SetHung(HWND window, bool hung);
const std::vector<Message>& Messages(HWND window);
void ClearMessages(HWND window);

HWND ForegroundWindow();
HWND ActiveWindow();

// Registry values under HKEY_CURRENT_USER; an empty valueName is the key's default value.
// The bytes are stored as given, so a value without a terminator can be made.
void SetRegistryValue(const std::string& subKey, const std::string& valueName,
                      const std::string& bytes);
void SetRegistryString(const std::string& subKey, const std::string& valueName,
                       const std::string& text);
void DeleteRegistryKey(const std::string& subKey);
// Keys opened through RegOpenKeyExA and not yet closed.
int OpenRegistryKeys();

void SetModulePath(const std::string& path);

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// BSTRs handed out by AllocString and not yet freed through SysFreeString.
BSTR AllocString(const std::u16string& text);
int LiveStrings();

// Environment names for ExpandEnvironmentStringsA (names in any case) and the paths of
// shell folders for SHGetFolderPathA; a folder without a path is one that cannot be had.
void SetEnvironmentName(const std::string& name, const std::string& value);
void SetShellFolder(int folder, const std::string& path);
// Forgets both; part of Reset.
void ResetShell();

// Makes the next MoveFileExA fail, as a full disk or a locked file would.
void FailNextMove();

// Drops every window, value, box and setting: a fresh desktop.
void Reset();

}  // namespace sim
