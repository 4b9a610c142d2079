// Threads, events and waits on the simulated clock. Each thread that CreateThread starts is
// a coroutine of the process's own thread, with a stack of its own: it runs until it waits
// (for an object not yet signalled, or for time to pass: Sleep, AdvanceClock, a slow open)
// or ends, and then the next runs. Threads that a signal made ready run in the order they
// were made ready; when none is ready, the clock moves to the earliest end of a timed wait
// and that thread goes on (of two that end together, the one that began waiting first). So
// what a wait gives follows from the simulated times alone, never from the machine's; a
// switch is a swapcontext (well under a microsecond), so the benchmarks that read files
// through the plug-in's thread measure the plug-in, not the stand-in's scheduling.
#include "platform/sim/sim_threads.h"

#include <ucontext.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <thread>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

// The address sanitizer is told of every switch of stacks, so that it checks each thread's
// stack as its own.
#if defined(__SANITIZE_ADDRESS__)
#define SIM_TELL_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_TELL_SANITIZER 1
#endif
#endif
#ifdef SIM_TELL_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

struct SimThread;

// What a handle of this file names: an event, or a thread (signalled once it has ended).
struct SyncObject {
  bool isThread;
  bool manualReset;
  bool signalled;
  std::deque<SimThread*> waiters;  // in the order they began to wait
};

enum class ThreadState { Running, Ready, Waiting, Ended };

// A thread's stack: room for the plug-in's 64 KiB buffers and the sanitizer's red zones.
const size_t kStackBytes = 1024 * 1024;

struct SimThread {
  LPTHREAD_START_ROUTINE start = nullptr;  // null for the process's own thread
  LPVOID parameter = nullptr;
  ThreadState state = ThreadState::Running;
  SyncObject* waitingOn = nullptr;  // null: a timed pause
  bool timed = false;
  DWORD waitStart = 0;      // GetTickCount as a timed wait began
  DWORD waitMs = 0;         // its length: any DWORD but INFINITE, as Windows takes it
  unsigned long order = 0;  // when the wait began, for ties
  DWORD waitResult = WAIT_OBJECT_0;
  SyncObject* self = nullptr;  // the thread's own object
  ucontext_t context;
  std::unique_ptr<char[]> stack;  // kStackBytes; none for the process's own thread
  // The stack's bounds as the sanitizer takes them (the process's own: learnt at the first
  // switch away from it).
  const void* stackBottom = nullptr;
  size_t stackSize = 0;
};

struct Threads {
  // Records outlive their handles and their threads until Reset, so that a stale handle
  // never touches freed memory and an ended thread's stack is not freed under it.
  std::list<std::unique_ptr<SimThread>> threads;
  std::list<std::unique_ptr<SyncObject>> objects;
  std::map<HANDLE, SyncObject*> handles;  // open handles
  std::deque<SimThread*> ready;
  SimThread* running = nullptr;
  SimThread* switchedFrom = nullptr;  // the thread that last handed the turn over
  unsigned long waitsBegun = 0;
  int live = 0;
  int started = 0;
  int moduleReferences = 0;
  bool failNextStart = false;
};

// Never destroyed: a thread may still wait when the process ends.
Threads& threads() {
  static Threads& t = *new Threads;
  return t;
}

// The plug-in's own module, as GetModuleHandleExA names it from an address inside it.
SimModule pluginModule = {"SongTicker.dll"};

// The thread that runs; the process's own thread gets its record at its first call.
SimThread* Self() {
  Threads& g = threads();
  if (g.running == nullptr) {
    g.threads.push_back(std::make_unique<SimThread>());
    g.running = g.threads.back().get();
  }
  return g.running;
}

// The machine's thread on which the simulated threads take turns: the one that resets them.
std::thread::id& turnsThread() {
  static std::thread::id id;
  return id;
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "sim threads: %s\n", what);
  std::abort();
}

// How far ahead of now a thread's wait ends; a wait whose end the clock has passed (a test
// set it forward) ends now. Counted from the wait's start, so that a wait of 2^31 ms or
// more is as long as it says, on both sides of the clock's wrap.
DWORD Ahead(const SimThread* t) {
  DWORD waited = GetTickCount() - t->waitStart;
  return waited < t->waitMs ? t->waitMs - waited : 0;
}

void MakeReady(SimThread* t, DWORD result) {
  if (t->waitingOn != nullptr) {
    std::deque<SimThread*>& waiters = t->waitingOn->waiters;
    for (auto it = waiters.begin(); it != waiters.end(); ++it)
      if (*it == t) {
        waiters.erase(it);
        break;
      }
  }
  t->waitingOn = nullptr;
  t->waitResult = result;
  t->state = ThreadState::Ready;
  threads().ready.push_back(t);
}

// Signals object: an auto-reset event releases its first waiter, or stays signalled for the
// next wait; a manual-reset event and an ended thread release them all.
void Signal(SyncObject* object) {
  if (!object->isThread && !object->manualReset) {
    if (object->waiters.empty())
      object->signalled = true;
    else
      MakeReady(object->waiters.front(), WAIT_OBJECT_0);
    return;
  }
  object->signalled = true;
  while (!object->waiters.empty()) MakeReady(object->waiters.front(), WAIT_OBJECT_0);
}

// The thread to run next: the first ready one, else the one whose timed wait ends first,
// with the clock moved to that end. Every thread waiting for ever is a deadlock.
SimThread* PickNext() {
  Threads& g = threads();
  while (g.ready.empty()) {
    SimThread* due = nullptr;
    for (const auto& t : g.threads) {
      if (t->state != ThreadState::Waiting || !t->timed) continue;
      if (due == nullptr || Ahead(t.get()) < Ahead(due) ||
          (Ahead(t.get()) == Ahead(due) && t->order < due->order))
        due = t.get();
    }
    if (due == nullptr) Fault("every thread waits for an object that nothing will signal");
    sim::SetClock(GetTickCount() + Ahead(due));
    MakeReady(due, WAIT_TIMEOUT);
  }
  SimThread* next = g.ready.front();
  g.ready.pop_front();
  next->state = ThreadState::Running;
  return next;
}

// Called by a thread as it comes to run: the thread it took over from may be the process's
// own, whose stack bounds the sanitizer then tells.
void ArriveFrom(void* fakeStack) {
#ifdef SIM_TELL_SANITIZER
  const void* bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
  SimThread* from = threads().switchedFrom;
  if (from != nullptr && from->stack == nullptr && from->stackBottom == nullptr) {
    from->stackBottom = bottom;
    from->stackSize = size;
  }
#else
  (void)fakeStack;
#endif
}

// Switches from the thread that runs to next; returns when from runs again (never for a
// thread that ended).
void SwitchTo(SimThread* from, SimThread* next) {
  Threads& g = threads();
  g.running = next;
  g.switchedFrom = from;
  void* fakeStack = nullptr;  // the sanitizer's record of from's stack while it waits
#ifdef SIM_TELL_SANITIZER
  __sanitizer_start_switch_fiber(from->state == ThreadState::Ended ? nullptr : &fakeStack,
                                 next->stackBottom, next->stackSize);
#endif
  if (swapcontext(&from->context, &next->context) != 0) Fault("cannot switch threads");
  ArriveFrom(fakeStack);
}

// Hands the turn to the next thread, self having begun to wait or ended; returns once it is
// self's turn again (never for a thread that ended).
void HandOver(SimThread* self) {
  SimThread* next = PickNext();
  if (next != self) SwitchTo(self, next);
}

// Self waits for object (null: only for time to pass) for at most milliseconds (INFINITE:
// for ever); the answer WAIT_OBJECT_0 or WAIT_TIMEOUT.
DWORD Block(SimThread* self, SyncObject* object, DWORD milliseconds) {
  Threads& g = threads();
  self->waitingOn = object;
  self->timed = milliseconds != INFINITE;
  self->waitStart = GetTickCount();
  self->waitMs = milliseconds;
  self->order = ++g.waitsBegun;
  self->state = ThreadState::Waiting;
  if (object != nullptr) object->waiters.push_back(self);
  HandOver(self);
  return self->waitResult;
}

SyncObject* NewObject(bool isThread, bool manualReset, bool signalled) {
  auto object = std::make_unique<SyncObject>();
  object->isThread = isThread;
  object->manualReset = manualReset;
  object->signalled = signalled;
  SyncObject* made = object.get();
  threads().objects.push_back(std::move(object));
  threads().handles[made] = made;
  return made;
}

SyncObject* Find(HANDLE handle) {
  auto it = threads().handles.find(handle);
  return it == threads().handles.end() ? nullptr : it->second;
}

// Ends the thread that runs, one of CreateThread: its handle is signalled and the turn goes
// on, never to come back. Its stack is freed at Reset.
[[noreturn]] void EndThread() {
  SimThread* self = Self();
  if (self->start == nullptr) Fault("the process's own thread cannot end itself");
  self->state = ThreadState::Ended;
  --threads().live;
  Signal(self->self);
  HandOver(self);
  Fault("an ended thread ran again");
}

// Where a thread of CreateThread begins.
void RunThread() {
  ArriveFrom(nullptr);
  SimThread* self = Self();
  self->start(self->parameter);
  EndThread();
}

}  // namespace

namespace sim {

int LiveThreads() { return threads().live; }
int ThreadsStarted() { return threads().started; }
int OpenSyncHandles() { return static_cast<int>(threads().handles.size()); }
int ModuleReferences() { return threads().moduleReferences; }
void FailNextThreadStart() { threads().failNextStart = true; }

void PassTime(DWORD milliseconds) {
  if (threads().live == 0) {
    SetClock(GetTickCount() + milliseconds);
    return;
  }
  Block(Self(), nullptr, milliseconds);
}

void RunThreadsToTheirEnd() {
  const int kSeconds = 600;
  for (int i = 0; LiveThreads() > 0; ++i) {
    if (i == kSeconds) Fault("a thread still runs after ten simulated minutes");
    PassTime(1000);
  }
}

bool CloseSyncHandle(HANDLE handle) { return threads().handles.erase(handle) > 0; }

bool ReleasePluginModule(HMODULE module) {
  if (module != &pluginModule || threads().moduleReferences == 0) return false;
  --threads().moduleReferences;
  return true;
}

const void* CurrentThreadKey() {
  thread_local char own;
  if (std::this_thread::get_id() != turnsThread()) return &own;
  return Self();
}

void ResetThreads() {
  turnsThread() = std::this_thread::get_id();
  RunThreadsToTheirEnd();
  Threads& g = threads();
  // Only the process's own thread is left, and it runs: it keeps its record.
  SimThread* own = Self();
  for (auto it = g.threads.begin(); it != g.threads.end();)
    it = it->get() == own ? std::next(it) : g.threads.erase(it);
  g.objects.clear();
  g.handles.clear();
  g.ready.clear();
  g.switchedFrom = nullptr;
  g.started = 0;
  g.moduleReferences = 0;
  g.failNextStart = false;
}

}  // namespace sim

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD, LPDWORD threadId) {
  Threads& g = threads();
  Self();
  if (start == nullptr || g.failNextStart) {
    g.failNextStart = false;
    sim::SetLastErrorCode(start == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  g.threads.push_back(std::make_unique<SimThread>());
  SimThread* t = g.threads.back().get();
  t->start = start;
  t->parameter = parameter;
  t->self = NewObject(true, true, false);
  t->stack.reset(new char[kStackBytes]);
  t->stackBottom = t->stack.get();
  t->stackSize = kStackBytes;
  if (getcontext(&t->context) != 0) Fault("no thread could be made");
  t->context.uc_stack.ss_sp = t->stack.get();
  t->context.uc_stack.ss_size = kStackBytes;
  t->context.uc_link = nullptr;
  makecontext(&t->context, RunThread, 0);
  t->state = ThreadState::Ready;
  g.ready.push_back(t);
  ++g.live;
  ++g.started;
  if (threadId != nullptr) *threadId = static_cast<DWORD>(1000 + g.started);
  return t->self;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (name != nullptr) {
    sim::SetLastErrorCode(ERROR_INVALID_PARAMETER);  // the stand-in has no named objects
    return nullptr;
  }
  return NewObject(false, manualReset != FALSE, initialState != FALSE);
}

BOOL SetEvent(HANDLE event) {
  SyncObject* object = Find(event);
  if (object == nullptr || object->isThread) {
    sim::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Signal(object);
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  SyncObject* object = Find(event);
  if (object == nullptr || object->isThread) {
    sim::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  SimThread* self = Self();
  SyncObject* object = Find(handle);
  if (object == nullptr) {
    sim::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (object->signalled) {
    if (!object->isThread && !object->manualReset) object->signalled = false;
    return WAIT_OBJECT_0;
  }
  if (milliseconds == 0) return WAIT_TIMEOUT;
  return Block(self, object, milliseconds);
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
  if (module != nullptr) *module = nullptr;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 || moduleName == nullptr ||
      module == nullptr) {
    sim::SetLastErrorCode(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = &pluginModule;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0) ++threads().moduleReferences;
  return TRUE;
}

void FreeLibraryAndExitThread(HMODULE module, DWORD) {
  if (Self()->start == nullptr) Fault("FreeLibraryAndExitThread outside a thread of CreateThread");
  sim::ReleasePluginModule(module);
  EndThread();
}

// One thread runs at a time: these are atomic as they stand.
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  LONG was = *target;
  *target = value;
  return was;
}

LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  LONG was = *target;
  if (was == comparand) *target = exchange;
  return was;
}
