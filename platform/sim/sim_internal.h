// What the stand-in's own files share with one another; tests use sim_desktop.h.
#pragma once

#include <string>

#include "platform/sim/sim_win32.h"

namespace sim {

// Names compare in any case on Windows: window classes, registry keys, profile sections.
std::string Lower(const std::string& text);

// The answer GetLastError gives for the latest failed file call, and the record of file
// calls that FileCalls() shows (sim_files.cpp).
void SetLastErrorCode(DWORD error);
void RecordFileCall(const std::string& call, bool succeeded);

// Whether another process holds the file open without sharing (sim_held_files.cpp).
bool IsHeld(const std::string& path);

// Each file's part of Reset.
void ResetStrings();
void ResetFiles();
void ResetShell();
void ResetHeldFiles();
void ResetSearches();

}  // namespace sim
