#include "player/file_work.h"

#include <cstring>

#include "player/worker_thread.h"

namespace {

// The one piece in flight and the thread that runs it.
struct FileWorkRecord {
  WorkerHandOff handOff;    // who holds the thread, its events and module reference
  FileWorkRoutine routine;  // the piece in the slot
  DWORD waitedMs;           // what the current command has waited for its pieces
  // The plug-in's copy of the piece's record, the holder's (see worker_thread.h).
  alignas(16) unsigned char slot[kFileWorkPieceLimit];
};

FileWorkRecord FileWork;

// The thread's stack, reserved: the playlist's 64 KiB block and the system's calls under it
// fit many times over, and a thread that lives only while there is file work takes no more
// of the host's memory than it needs (the host's default is a megabyte or more).
const SIZE_T kStackBytes = 256 * 1024;

DWORD WINAPI FileThread(LPVOID) {
  WorkerHandOff& handOff = FileWork.handOff;
  HANDLE ready = handOff.ready;
  HANDLE done = handOff.done;
  HMODULE module = handOff.module;
  DWORD wait = WorkerIdleWait(handOff, kFileWorkIdleMs);
  for (;;) {
    if (WaitForSingleObject(ready, wait) == WAIT_OBJECT_0) {
      FileWork.routine(FileWork.slot);
      EndWorkerPiece(handOff);
      wait = WorkerIdleWait(handOff, kFileWorkIdleMs);
      continue;
    }
    // No piece for a while: end, unless a caller holds the thread (its piece is on its way,
    // or it is taking the last piece's answers).
    if (WorkerEndsWhenIdle(handOff, kFileWorkIdleMs, nullptr, wait)) break;
  }
  // The record may already serve the next thread: only this thread's own copies from here.
  CloseHandle(ready);
  CloseHandle(done);
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

// Starts the thread for a caller that claimed it. False, with nothing left behind, when any
// part of it cannot be had.
bool StartFileThread() {
  HANDLE thread = StartWorkerThread(FileWork.handOff, FileThread, kStackBytes);
  if (thread == nullptr) return false;
  CloseHandle(thread);  // it is never waited for: it ends by itself
  return true;
}

}  // namespace

bool RunFileWork(FileWorkRoutine routine, void* piece, size_t pieceSize) {
  if (pieceSize > kFileWorkPieceLimit) return false;
  if (FileWork.waitedMs >= kFileWorkBudgetMs || !ClaimWorker(FileWork.handOff, StartFileThread))
    return false;
  FileWork.routine = routine;
  std::memcpy(FileWork.slot, piece, pieceSize);
  if (!AwaitWorker(FileWork.handOff, kFileWorkBudgetMs - FileWork.waitedMs, FileWork.waitedMs))
    return false;
  std::memcpy(piece, FileWork.slot, pieceSize);
  ReleaseWorker(FileWork.handOff);
  return true;
}

void StartFileWorkCommand() { FileWork.waitedMs = 0; }

void EndFileWork() { StopWorkerWhenIdle(FileWork.handOff); }
