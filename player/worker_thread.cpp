#include "player/worker_thread.h"

namespace {

LONG Exchange(LONG volatile& word, LONG value) { return InterlockedExchange(&word, value); }
// Sets word to value when it holds expected; answers what it held.
LONG Change(LONG volatile& word, LONG expected, LONG value) {
  return InterlockedCompareExchange(&word, value, expected);
}
LONG Read(LONG volatile& word) { return InterlockedCompareExchange(&word, 0, 0); }

}  // namespace

HANDLE StartWorkerThread(WorkerHandOff& handOff, LPTHREAD_START_ROUTINE routine,
                         SIZE_T stackBytes) {
  Exchange(handOff.endWhenIdle, 0);
  HMODULE reference = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(&handOff), &reference))
    return nullptr;
  HANDLE readyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = nullptr;
  if (readyEvent != nullptr && doneEvent != nullptr) {
    handOff.ready = readyEvent;
    handOff.done = doneEvent;
    handOff.module = reference;
    thread = CreateThread(nullptr, stackBytes, routine, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                          nullptr);
  }
  if (thread != nullptr) return thread;
  if (readyEvent != nullptr) CloseHandle(readyEvent);
  if (doneEvent != nullptr) CloseHandle(doneEvent);
  FreeLibrary(reference);
  return nullptr;
}

bool ClaimWorker(WorkerHandOff& handOff, bool (*start)()) {
  LONG was = Change(handOff.state, kWorkerIdle, kWorkerClaimed);
  if (was == kWorkerIdle) return true;
  if (start == nullptr || was != kWorkerNoThread ||
      Change(handOff.state, kWorkerNoThread, kWorkerClaimed) != kWorkerNoThread)
    return false;
  if (start()) return true;
  Exchange(handOff.state, kWorkerNoThread);
  return false;
}

bool AwaitWorker(WorkerHandOff& handOff, DWORD leftMs, DWORD& waitedMs) {
  DWORD start = GetTickCount();
  SetEvent(handOff.ready);
  DWORD waited = WaitForSingleObject(handOff.done, leftMs);
  DWORD took = GetTickCount() - start;
  waitedMs += took < leftMs ? took : leftMs;
  if (waited == WAIT_OBJECT_0) return true;
  if (Change(handOff.state, kWorkerClaimed, kWorkerAbandoned) == kWorkerClaimed) return false;
  // The piece ended just as the wait ran out: the thread signals done next, and nothing
  // else, so this wait is as short as the bounded one.
  WaitForSingleObject(handOff.done, INFINITE);
  return true;
}

void ReleaseWorker(WorkerHandOff& handOff) { Exchange(handOff.state, kWorkerIdle); }

void StopWorkerWhenIdle(WorkerHandOff& handOff) { Exchange(handOff.endWhenIdle, 1); }

DWORD WorkerIdleWait(WorkerHandOff& handOff, DWORD idleMs) {
  return Read(handOff.endWhenIdle) != 0 ? 0 : idleMs;
}

void EndWorkerPiece(WorkerHandOff& handOff) {
  if (Exchange(handOff.state, kWorkerFinished) == kWorkerClaimed)
    SetEvent(handOff.done);  // the caller takes the answers and lets the thread go idle
  else
    Exchange(handOff.state, kWorkerIdle);  // abandoned: nobody reads the slot
}

bool WorkerEndsWhenIdle(WorkerHandOff& handOff, DWORD idleMs, void (*ending)(), DWORD& wait) {
  LONG holder =
      Change(handOff.state, kWorkerIdle, ending != nullptr ? kWorkerClaimed : kWorkerNoThread);
  if (holder == kWorkerIdle) {
    if (ending != nullptr) {
      ending();
      Exchange(handOff.state, kWorkerNoThread);
    }
    return true;
  }
  wait = holder == kWorkerClaimed ? INFINITE : idleMs;
  return false;
}
