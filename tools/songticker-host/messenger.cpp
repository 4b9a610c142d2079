/*
 * Imitates a COM object by hand for the plug-in to call. Messenger hands out one static object
 * whose method table leads to the functions here, and GetDisplayName answers from the name and
 * mode that the setters stored last.
 */
#include "songticker-host/messenger.h"

#include <windows.h>

#include <oleauto.h>

#include <cstdio>

namespace {

// Slots 0 to 2 are IUnknown's; the plug-in uses slot 28 only. Every other slot ends the
// program with a message, since its arguments are unknown and returning would unbalance
// the stack of a stdcall caller.
const int kMethodSlots = 32;
const int kGetDisplayNameSlot = 28;

std::wstring displayName;
MessengerMode mode = MessengerGivesName;
int reads = 0;

struct MessengerObject {
  void** methods;
};

HRESULT WINAPI QueryInterface(void*, const void*, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}
// The object is static, so nothing is counted and Release frees nothing.
ULONG WINAPI AddRef(void*) { return 1; }
ULONG WINAPI Release(void*) { return 1; }

HRESULT WINAPI GetDisplayName(void*, BSTR* out) {
  // Counted before the mode is looked at, so refused calls count too.
  ++reads;
  if (mode == MessengerLeavesUntouched) return E_FAIL;
  *out = SysAllocString(displayName.c_str());
  return S_OK;
}

void WINAPI UnexpectedMethod() {
  std::fprintf(stderr, "songticker-host: the plug-in called an unexpected messenger method\n");
  std::fflush(stderr);
  ExitProcess(3);
}

void* methodTable[kMethodSlots];
MessengerObject object = {methodTable};

void FillMethodTable() {
  for (void*& slot : methodTable) slot = reinterpret_cast<void*>(&UnexpectedMethod);
  methodTable[0] = reinterpret_cast<void*>(&QueryInterface);
  methodTable[1] = reinterpret_cast<void*>(&AddRef);
  methodTable[2] = reinterpret_cast<void*>(&Release);
  methodTable[kGetDisplayNameSlot] = reinterpret_cast<void*>(&GetDisplayName);
}

}  // namespace

void* Messenger() {
  // Slot 0 is null only until the table is filled, so it also tells whether that has been done.
  if (methodTable[0] == nullptr) FillMethodTable();
  return &object;
}

void SetMessengerMode(MessengerMode newMode) { mode = newMode; }

void SetDisplayName(const std::wstring& name) { displayName = name; }

void SetDisplayNameAnsi(const std::string& name) {
  int size = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
  if (size <= 0) {
    displayName.clear();
    return;
  }
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, &wide[0], size);
  // The -1 above makes size include the terminating NUL: "Ann" gives 4 and is cut to 3 here, or
  // the NUL would become part of the name.
  wide.resize(static_cast<size_t>(size - 1));
  displayName = wide;
}

int DisplayNameReads() { return reads; }
