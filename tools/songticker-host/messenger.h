// The host's messenger object: COM-like, its first word points to a method table whose
// slot 28 is GetDisplayName(self, BSTR* out). It keeps the user's display name.
#pragma once

#include <string>

// How GetDisplayName answers.
enum MessengerMode {
  MessengerGivesName,       // a fresh SysAllocString of the name, which the caller frees
  MessengerLeavesUntouched  // leaves the out-parameter as it is and answers E_FAIL
};

// The object to hand to Initialize; it lives as long as the program.
void* Messenger();
void SetMessengerMode(MessengerMode mode);
// The name in UTF-16; SetDisplayNameAnsi converts from the ANSI code page (as the host
// does with a "/nick " result).
void SetDisplayName(const std::wstring& name);
void SetDisplayNameAnsi(const std::string& name);
// How many times the plug-in has called GetDisplayName.
int DisplayNameReads();
