// The stand-in's other processes answer as Windows does on the points the plug-in relies on:
// a read that touches a page that cannot be read fails (Wine may read it anyway), the access
// OpenProcess grants decides what a handle may do, IsWow64Process is had only through
// GetProcAddress, and every handle is counted until it is closed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/sim_process.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

const DWORD kProcess = 77;
const uint32_t kBase = 0x00400000;  // pages kBase and kBase + 4096 readable, then protected
const uint32_t kPage = 4096;

typedef BOOL(WINAPI* IsWow64ProcessCall)(HANDLE, PBOOL);

IsWow64ProcessCall LookUpIsWow64Process() {
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process");
  return reinterpret_cast<IsWow64ProcessCall>(reinterpret_cast<void (*)()>(found));
}

LPCVOID At(uint32_t address) { return reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)); }

class SimProcessTest : public PluginTest {
 protected:
  // Two readable pages of 'a' and 'b', a protected page of 'c', a freed page, then nothing.
  HANDLE StartWithMemory(DWORD access = PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION) {
    sim::StartProcess(kProcess);
    sim::PutProcessMemory(kProcess, kBase, std::string(kPage, 'a'));
    sim::PutProcessMemory(kProcess, kBase + kPage, std::string(kPage, 'b'));
    sim::PutProcessMemory(kProcess, kBase + 2 * kPage, std::string(kPage, 'c'));
    sim::ProtectProcessMemory(kProcess, kBase + 2 * kPage, 1);
    sim::PutProcessMemory(kProcess, kBase + 3 * kPage, std::string(kPage, 'd'));
    sim::FreeProcessMemory(kProcess, kBase + 3 * kPage, kPage);
    return OpenProcess(access, FALSE, kProcess);
  }
};

TEST_F(SimProcessTest, ReadsWholeRangesOrFails) {
  struct Case {
    const char* name;
    bool wineReadsOn;
    uint32_t address;
    uint32_t size;
    bool ok;
    DWORD error;     // when not ok
    size_t copied;   // bytesRead
    char firstByte;  // when ok
  } cases[] = {
      {"within a page", false, kBase + 10, 100, true, 0, 100, 'a'},
      {"across two readable pages", false, kBase + kPage - 8, 16, true, 0, 16, 'a'},
      {"into a protected page", false, kBase + 2 * kPage - 8, 16, false, ERROR_PARTIAL_COPY, 8, 0},
      {"in a protected page", false, kBase + 2 * kPage, 16, false, ERROR_PARTIAL_COPY, 0, 0},
      {"in a protected page, as Wine may read it", true, kBase + 2 * kPage, 16, true, 0, 16, 'c'},
      {"in a freed page, even as Wine reads", true, kBase + 3 * kPage, 16, false,
       ERROR_PARTIAL_COPY, 0, 0},
      {"where there never was memory", false, 0x10000, 4, false, ERROR_PARTIAL_COPY, 0, 0},
      {"past the end of the address space", false, 0xFFFFFFF0u, 32, false, ERROR_PARTIAL_COPY, 0,
       0},
  };
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    HANDLE process = StartWithMemory();
    ASSERT_NE(process, nullptr) << c.name;
    sim::SetReadsUnreadablePages(c.wineReadsOn);
    std::vector<char> buffer(c.size, '\0');
    SIZE_T copied = 12345;
    BOOL ok = ReadProcessMemory(process, At(c.address), buffer.data(), c.size, &copied);
    EXPECT_EQ(ok != FALSE, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(copied, c.copied) << c.name << ": bytes read";
    if (c.ok) {
      EXPECT_EQ(buffer[0], c.firstByte) << c.name;
    }
    ASSERT_EQ(sim::MemoryReads().size(), 1u) << c.name;
    EXPECT_EQ(sim::MemoryReads()[0].succeeded, c.ok) << c.name << ": the record";
    EXPECT_TRUE(CloseHandle(process)) << c.name;
    EXPECT_EQ(sim::OpenProcessHandles(), 0) << c.name;
  }
}

TEST_F(SimProcessTest, GrantsWhatWasAskedAndAllowed) {
  IsWow64ProcessCall isWow64 = LookUpIsWow64Process();
  ASSERT_NE(isWow64, nullptr);
  char byte = 0;
  BOOL wow64 = TRUE;

  HANDLE queryOnly = StartWithMemory(PROCESS_QUERY_INFORMATION);
  ASSERT_NE(queryOnly, nullptr);
  EXPECT_FALSE(ReadProcessMemory(queryOnly, At(kBase), &byte, 1, nullptr))
      << "no PROCESS_VM_READ: no read";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(isWow64(queryOnly, &wow64)) << "query access tells the width";
  EXPECT_EQ(wow64, FALSE);

  HANDLE readOnly = OpenProcess(PROCESS_VM_READ, FALSE, kProcess);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(isWow64(readOnly, &wow64)) << "no query access: no width";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(sim::OpenProcessHandles(), 2);
  EXPECT_TRUE(CloseHandle(queryOnly));
  EXPECT_TRUE(CloseHandle(readOnly));
  EXPECT_EQ(sim::OpenProcessHandles(), 0);
  EXPECT_FALSE(CloseHandle(readOnly)) << "a handle closed twice";

  sim::RefuseProcessRights(PROCESS_QUERY_LIMITED_INFORMATION);
  EXPECT_EQ(OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, kProcess),
            nullptr)
      << "Windows XP does not know the limited right";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE older = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, kProcess);
  EXPECT_NE(older, nullptr) << "the older right still opens it";
  CloseHandle(older);

  EXPECT_EQ(OpenProcess(PROCESS_VM_READ, FALSE, 0), nullptr) << "the idle process";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(OpenProcess(PROCESS_VM_READ, FALSE, 4321), nullptr) << "no such process";
  EXPECT_EQ(sim::OpenProcessHandles(), 0);
  EXPECT_EQ(sim::OpenProcessRequests(),
            std::vector<DWORD>({0x0400, 0x0010, 0x1010, 0x0410, 0x0010, 0x0010}));
}

TEST_F(SimProcessTest, TellsEachProcessWidthThroughGetProcAddressOnly) {
  sim::StartProcess(kProcess);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, kProcess);
  IsWow64ProcessCall isWow64 = LookUpIsWow64Process();
  ASSERT_NE(isWow64, nullptr);
  BOOL own = TRUE, player = TRUE;
  sim::SetOwnProcessWow64(true);
  EXPECT_TRUE(isWow64(GetCurrentProcess(), &own));
  EXPECT_EQ(own, TRUE) << "the plug-in's own process, through the pseudo handle";
  EXPECT_TRUE(isWow64(process, &player));
  EXPECT_EQ(player, FALSE) << "a 64-bit player";
  sim::SetProcessWow64(kProcess, true);
  EXPECT_TRUE(isWow64(process, &player));
  EXPECT_EQ(player, TRUE) << "a 32-bit player on 64-bit Windows";
  EXPECT_EQ(sim::IsWow64ProcessCalls(), 3);

  EXPECT_NE(GetModuleHandleA("KERNEL32.DLL"), nullptr) << "module names in any case";
  EXPECT_NE(GetModuleHandleA("kernel32"), nullptr) << "without its extension";
  EXPECT_EQ(GetModuleHandleA("missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(GetModuleHandleA("kernel32.dll"), "iswow64process"), nullptr)
      << "procedure names with their case";
  sim::SetIsWow64ProcessMissing(true);
  EXPECT_EQ(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process"), nullptr)
      << "before XP SP2";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  EXPECT_TRUE(CloseHandle(GetCurrentProcess())) << "the pseudo handle closes as nothing";
  EXPECT_EQ(sim::OpenProcessHandles(), 1);
  CloseHandle(process);
}

TEST_F(SimProcessTest, WindowsBelongToTheirProcesses) {
  HWND player = sim::CreateTopWindow("Winamp v1.x", "1. A - B - Winamp");
  DWORD id = 12345;
  EXPECT_NE(GetWindowThreadProcessId(player, &id), 0u) << "a window has a thread";
  EXPECT_EQ(id, 0u) << "a window's process before a test sets one";
  sim::SetWindowProcess(player, kProcess);
  EXPECT_NE(GetWindowThreadProcessId(player, &id), 0u);
  EXPECT_EQ(id, kProcess);
  EXPECT_NE(GetWindowThreadProcessId(player, nullptr), 0u) << "the process id is optional";
  sim::DestroyTopWindow(player);
  id = 12345;
  EXPECT_EQ(GetWindowThreadProcessId(player, &id), 0u) << "a closed window";
  EXPECT_EQ(id, 12345u) << "a closed window leaves the process id as it was";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
