// Control side of the simulated processes: which process a window belongs to, the memory of
// a player's process as ReadProcessMemory sees it, the access OpenProcess grants, the width
// IsWow64Process tells, and what the plug-in opened and read, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/sim_win32.h"

namespace sim {

// Memory comes in pages of this many bytes, as on Windows on x86.
const uint32_t kPageSize = 4096;

// GetWindowThreadProcessId gives processId for the window. Every window starts in process
// 0, which OpenProcess refuses (ERROR_INVALID_PARAMETER), as it refuses the idle process.
void SetWindowProcess(HWND window, DWORD processId);
// A process that OpenProcess opens: no memory yet, 32-bit on a 32-bit Windows
// (IsWow64Process gives FALSE). Starting it again drops its memory.
void StartProcess(DWORD processId);

// Places bytes at address in the process's memory. Every page they touch becomes readable
// memory; the rest of a page that was not memory before holds zeros. The UTF-16 form places
// each unit in two bytes, low byte first. Neither adds a terminator.
void PutProcessMemory(DWORD processId, uint32_t address, const std::string& bytes);
void PutProcessMemory(DWORD processId, uint32_t address, const std::u16string& text);
// The pages that hold any of [address, address + size) can no longer be read on Windows
// (PAGE_NOACCESS): a read that touches one fails with ERROR_PARTIAL_COPY. What they hold
// stays, so that SetReadsUnreadablePages can show it.
void ProtectProcessMemory(DWORD processId, uint32_t address, uint32_t size);
// Those pages are no memory any more (freed): no read of them succeeds.
void FreeProcessMemory(DWORD processId, uint32_t address, uint32_t size);
// Wine may read a page that Windows refuses: with this on, a protected page is read as it
// is. Freed pages and pages that never were memory still fail.
void SetReadsUnreadablePages(bool readsAnyway);

// OpenProcess fails with ERROR_ACCESS_DENIED when asked for any of these rights:
// PROCESS_QUERY_LIMITED_INFORMATION as Windows XP refuses it (it does not know that right),
// PROCESS_VM_READ as for a player running with higher rights than the plug-in. 0 refuses
// nothing (the default).
void RefuseProcessRights(DWORD rights);

// What IsWow64Process tells of the process: TRUE for a 32-bit process on a 64-bit Windows.
// The plug-in's own process (GetCurrentProcess) has its own setting. Both start FALSE.
void SetProcessWow64(DWORD processId, bool wow64);
void SetOwnProcessWow64(bool wow64);
// GetProcAddress finds no IsWow64Process in KERNEL32, as before Windows XP SP2.
void SetIsWow64ProcessMissing(bool missing);

// Handles from OpenProcess not yet closed.
int OpenProcessHandles();
// The access rights of every OpenProcess call, in order, whether it succeeded or not.
const std::vector<DWORD>& OpenProcessRequests();
// Every ReadProcessMemory call on a simulated process, in order.
struct MemoryRead {
  uint32_t address;
  uint32_t size;
  bool succeeded;
};
const std::vector<MemoryRead>& MemoryReads();
// How often IsWow64Process was called, through the pointer GetProcAddress gave.
int IsWow64ProcessCalls();

}  // namespace sim
