// The stand-in's threads, events and waits answer as Windows does on the points the plug-in
// relies on, and on the simulated clock alone: a wait ends at its bound or when its object
// is signalled, whichever the simulated times put first; a slow open holds only the thread
// that opens; a thread's module reference and its handle outlive nothing.
#include <string>
#include <vector>

#include "platform/sim/sim_open_delays.h"
#include "platform/sim/sim_threads.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// What a test thread does: waits first for `wait` ms (a timed pause), then signals `event`,
// then, when `slowOpen` is set, opens that file; it ends by returning, or with
// FreeLibraryAndExitThread when `release` holds a module. It writes down the clock at each
// step.
struct Script {
  DWORD wait = 0;
  HANDLE event = nullptr;
  std::string slowOpen;
  HMODULE release = nullptr;
  DWORD signalledAt = 0;
  DWORD openedAt = 0;
  bool ran = false;
};

DWORD WINAPI RunScript(LPVOID parameter) {
  Script& script = *static_cast<Script*>(parameter);
  script.ran = true;
  if (script.wait > 0) Sleep(script.wait);
  if (script.event != nullptr) {
    script.signalledAt = GetTickCount();
    SetEvent(script.event);
  }
  if (!script.slowOpen.empty()) {
    HANDLE file = CreateFileA(script.slowOpen.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    script.openedAt = GetTickCount();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  if (script.release != nullptr) FreeLibraryAndExitThread(script.release, 0);
  return 0;
}

HANDLE Start(Script& script) { return CreateThread(nullptr, 0, RunScript, &script, 0, nullptr); }

class SimThreadsTest : public PluginTest {};

TEST_F(SimThreadsTest, EventsAnswerWaitsAsWindowsDoes) {
  struct Case {
    const char* name;
    BOOL manualReset;
    BOOL initiallySet;
    bool setBeforeWait;
    DWORD first;   // the first wait's answer
    DWORD second;  // a second wait at once, with no time to wait
  };
  const Case cases[] = {
      {"auto-reset, set: one wait takes it", FALSE, FALSE, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto-reset, made set", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual-reset, set: it stays set", TRUE, FALSE, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto-reset, never set", FALSE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    HANDLE event = CreateEventA(nullptr, c.manualReset, c.initiallySet, nullptr);
    ASSERT_NE(event, nullptr) << c.name;
    if (c.setBeforeWait) {
      EXPECT_TRUE(SetEvent(event)) << c.name;
    }
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first) << c.name << ": first wait";
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second) << c.name << ": second wait";
    EXPECT_EQ(GetTickCount(), start) << c.name << ": a wait of 0 ms takes no time";
    EXPECT_TRUE(CloseHandle(event)) << c.name;
  }
  EXPECT_EQ(sim::OpenSyncHandles(), 0);
  int notAnObject = 0;
  EXPECT_EQ(WaitForSingleObject(&notAnObject, 10), WAIT_FAILED) << "no object of the stand-in";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A thread signals after `signal` ms while the process's own thread waits at most `bound`:
// the wait ends at the signal when it comes first, at the bound otherwise (of the two at
// once, the wait that began first: the waiter's), and the clock says when.
TEST_F(SimThreadsTest, AWaitEndsAtTheSignalOrAtItsBound) {
  struct Case {
    const char* name;
    DWORD signal;
    DWORD bound;
    DWORD answer;
    DWORD endedAfter;
  };
  const Case cases[] = {
      {"signal 1 ms before the bound", 249, 250, WAIT_OBJECT_0, 249},
      {"signal 1 ms after the bound", 251, 250, WAIT_TIMEOUT, 250},
      {"signal at the bound", 250, 250, WAIT_TIMEOUT, 250},
      {"signal at once", 0, 250, WAIT_OBJECT_0, 0},
      {"no bound", 5000, INFINITE, WAIT_OBJECT_0, 5000},
      // Windows takes any bound below INFINITE: one of 2^31 ms and more lasts as long.
      {"a bound of 2^31 ms, signal before it", 0x80000000u - 1, 0x80000000u, WAIT_OBJECT_0,
       0x80000000u - 1},
      {"a bound of 2^31 ms, signal after it", 0x80000001u, 0x80000000u, WAIT_TIMEOUT, 0x80000000u},
      {"the longest bound, signal before it", 0xFFFFFFFDu, 0xFFFFFFFEu, WAIT_OBJECT_0, 0xFFFFFFFDu},
  };
  for (const Case& c : cases) {
    sim::Reset();
    sim::SetClock(0xFFFFFF00u);  // the bound is counted across the wrap of the count
    Script script;
    script.wait = c.signal;
    script.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD start = GetTickCount();
    HANDLE thread = Start(script);
    ASSERT_NE(thread, nullptr) << c.name;
    EXPECT_FALSE(script.ran) << c.name << ": a thread starts at its maker's next wait";
    EXPECT_EQ(WaitForSingleObject(script.event, c.bound), c.answer) << c.name;
    EXPECT_EQ(GetTickCount() - start, c.endedAfter) << c.name << ": when the wait ended";
    // The thread ends on its own; waiting for its handle says when.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0) << c.name;
    EXPECT_EQ(script.signalledAt - start, c.signal) << c.name << ": when the thread signalled";
    EXPECT_EQ(sim::LiveThreads(), 0) << c.name;
    CloseHandle(thread);
    CloseHandle(script.event);
  }
}

// A slow open holds the thread that opens for its time, and only that thread; the process's
// own thread, alone, has its clock moved by it as by Sleep. The longest prefix decides.
TEST_F(SimThreadsTest, SlowOpensHoldOnlyTheThreadThatOpens) {
  std::string slow = Scratch("slow/");
  std::string song = slow + "song.mp3";
  fixture::WriteFileBytes(Scratch("slowsong.mp3"), "x");
  sim::SetOpenDelay(slow, 5000);
  sim::SetOpenDelay(slow + "quick", 10);

  struct Case {
    const char* name;
    std::string path;
    DWORD took;
  };
  const Case alone[] = {
      {"under the slow prefix", song, 5000},
      {"under the longer, quicker prefix", slow + "quick.mp3", 10},
      {"a name that only begins like the folder", Scratch("slowsong.mp3"), 0},
  };
  for (const Case& c : alone) {
    DWORD start = GetTickCount();
    HANDLE file = CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(GetTickCount() - start, c.took) << c.name << ": CreateFileA";
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    start = GetTickCount();
    GetFileAttributesA(c.path.c_str());
    EXPECT_EQ(GetTickCount() - start, c.took) << c.name << ": GetFileAttributesA";
    start = GetTickCount();
    char value[16];
    GetPrivateProfileStringA("Winamp", "inidir", "", value, sizeof value, c.path.c_str());
    EXPECT_EQ(GetTickCount() - start, c.took) << c.name << ": GetPrivateProfileStringA";
    start = GetTickCount();
    std::u16string wide(c.path.begin(), c.path.end());
    file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(GetTickCount() - start, c.took) << c.name << ": CreateFileW";
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

  // On a thread of its own: the waiter goes on at its bound, the open ends at its time.
  Script script;
  script.slowOpen = song;
  DWORD start = GetTickCount();
  HANDLE thread = Start(script);
  EXPECT_EQ(WaitForSingleObject(thread, 250), WAIT_TIMEOUT);
  EXPECT_EQ(GetTickCount() - start, 250u) << "the waiter went on at its bound";
  EXPECT_EQ(sim::LiveThreads(), 1) << "the open still runs";
  sim::AdvanceClock(4749);
  EXPECT_EQ(sim::LiveThreads(), 1) << "1 ms before the open ends";
  sim::AdvanceClock(1);
  EXPECT_EQ(sim::LiveThreads(), 0) << "the open ended and the thread with it";
  EXPECT_EQ(script.openedAt - start, 5000u);
  EXPECT_EQ(GetTickCount() - start, 5000u) << "AdvanceClock moved the clock by its time";
  CloseHandle(thread);

  sim::SetOpenDelay(slow, 0);
  start = GetTickCount();
  GetFileAttributesA(song.c_str());
  EXPECT_EQ(GetTickCount() - start, 0u) << "a delay of 0 makes the folder quick again";
}

TEST_F(SimThreadsTest, ModuleReferencesAreCountedAndGivenBack) {
  static const char kInside = 0;
  HMODULE module = nullptr;
  EXPECT_FALSE(GetModuleHandleExA(0, "SongTicker.dll", &module)) << "only by address";
  EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &kInside, &module));
  ASSERT_NE(module, nullptr);
  HMODULE again = nullptr;
  EXPECT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      &kInside, &again));
  EXPECT_EQ(again, module);
  EXPECT_EQ(sim::ModuleReferences(), 1) << "UNCHANGED_REFCOUNT takes none";

  // A thread gives its reference back as it ends.
  EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &kInside, &module));
  Script script;
  script.release = module;
  script.wait = 30;
  HANDLE thread = Start(script);
  EXPECT_EQ(sim::ModuleReferences(), 2);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(sim::ModuleReferences(), 1) << "FreeLibraryAndExitThread gave one back";
  EXPECT_EQ(sim::LiveThreads(), 0);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(sim::ModuleReferences(), 0);
  EXPECT_FALSE(FreeLibrary(module)) << "no reference left to give back";
  CloseHandle(thread);
  EXPECT_EQ(sim::OpenSyncHandles(), 0);
}

TEST_F(SimThreadsTest, AThreadThatCannotStartLeavesNothing) {
  Script script;
  sim::FailNextThreadStart();
  EXPECT_EQ(Start(script), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(sim::LiveThreads(), 0);
  EXPECT_EQ(sim::ThreadsStarted(), 0);
  sim::AdvanceClock(1000);
  EXPECT_FALSE(script.ran);
  HANDLE thread = Start(script);
  EXPECT_NE(thread, nullptr) << "only the next start fails";
  sim::AdvanceClock(0);
  EXPECT_TRUE(script.ran) << "a thread runs while its maker lets time pass";
  EXPECT_EQ(sim::ThreadsStarted(), 1);
  CloseHandle(thread);
}

TEST_F(SimThreadsTest, ResetLetsThreadsRunToTheirEnd) {
  Script script;
  script.slowOpen = Scratch("far/song.mp3");
  sim::SetOpenDelay(Scratch("far/"), 60000);
  HANDLE thread = Start(script);
  CloseHandle(thread);
  sim::AdvanceClock(0);
  EXPECT_EQ(sim::LiveThreads(), 1);
  sim::RunThreadsToTheirEnd();
  EXPECT_EQ(sim::LiveThreads(), 0);
  EXPECT_NE(script.openedAt, 0u) << "the open ended";
}

}  // namespace
