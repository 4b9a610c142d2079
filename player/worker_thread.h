// The plug-in's threads: the file thread and the media session's thread each run one piece
// of work at a time for the host's thread, which waits for it only so long, and each ends by
// itself when it has had no piece for a while. They start, are handed a piece and end the
// same way, here; what a piece is and what the slot that carries it holds is each thread's
// own.
//
// Who holds a thread (WorkerHandOff.state). Every change is one interlocked operation, so
// that the host's thread, the worker and the plug-in's stop each see the one true holder:
//   NoThread  -> Claimed    a caller starts the thread for its piece
//   Idle      -> Claimed    a caller hands the idle thread its piece
//   Claimed   -> Finished   the thread ended the piece of a caller that still waits for it
//   Claimed   -> Abandoned  the caller stopped waiting: the piece is left to end unseen
//   Finished  -> Idle       the caller took the piece's answers
//   Abandoned -> Finished -> Idle    the thread ended the piece nobody waits for any more
//   Idle      -> NoThread   the thread ends (no piece for a while, or none after the stop)
// Only the holder touches the thread's slot: the caller while it is Claimed and before it
// signals ready, the thread until the piece ends, the caller again once it is Finished.
#pragma once

#include "platform/win32.h"

enum : LONG { kWorkerNoThread, kWorkerIdle, kWorkerClaimed, kWorkerFinished, kWorkerAbandoned };

struct WorkerHandOff {
  LONG volatile state;        // kWorkerNoThread ... kWorkerAbandoned, above
  LONG volatile endWhenIdle;  // 1 after StopWorkerWhenIdle, until a thread is started again
  // The live thread's events (auto-reset), made by whoever starts it and closed by the thread
  // as it ends; valid while state is not kWorkerNoThread.
  HANDLE ready;    // the slot holds a piece
  HANDLE done;     // the piece of a caller that still waits has ended
  HMODULE module;  // the reference on the plug-in's module that the live thread holds
};

// Starts routine on a new thread for the caller that moved handOff from kWorkerNoThread to
// kWorkerClaimed: takes a reference on the plug-in's module (the module of handOff, a
// record of the plug-in's), makes the two events and stores the three into handOff before
// the thread can read them; stackBytes of stack are reserved. The thread gives the reference
// back as it ends (FreeLibraryAndExitThread), so the code it runs stays loaded until then.
// Returns the thread's handle, the caller's to close or keep; null when any part cannot be
// had, with nothing left behind.
HANDLE StartWorkerThread(WorkerHandOff& handOff, LPTHREAD_START_ROUTINE routine, SIZE_T stackBytes);

// -- on the host's thread

// Moves handOff to kWorkerClaimed for this caller: the idle thread, or, when there is none
// and start is given, a new one that start starts (it answers whether the thread runs). False
// while a piece is in flight or its answers are being taken, or when no thread was started.
bool ClaimWorker(WorkerHandOff& handOff, bool (*start)());

// The claimed thread's slot holds the caller's piece: signals the thread and waits at most
// leftMs for the piece; waitedMs grows by the time waited (at most leftMs). True when the
// piece ended: the slot holds its answers, and the caller lets the thread go with
// ReleaseWorker once it has read them. False when it is left to end unseen.
bool AwaitWorker(WorkerHandOff& handOff, DWORD leftMs, DWORD& waitedMs);

// Finished -> Idle: the caller has taken the piece's answers.
void ReleaseWorker(WorkerHandOff& handOff);

// Asks the thread not to wait for another piece: it ends as soon as it is idle.
void StopWorkerWhenIdle(WorkerHandOff& handOff);

// -- on the worker thread

// How long the thread waits for its next piece: idleMs, or nothing after StopWorkerWhenIdle.
DWORD WorkerIdleWait(WorkerHandOff& handOff, DWORD idleMs);

// The piece in the slot has ended: its caller, if it still waits, is told; a piece nobody
// waits for leaves the thread idle at once.
void EndWorkerPiece(WorkerHandOff& handOff);

// The thread's wait for a piece ran out. True when it ends now: it held itself
// (kWorkerClaimed) while ending ran, when ending is given, so that no caller starts another
// thread meanwhile, and then left handOff as kWorkerNoThread. False when a caller holds it:
// wait is then how long to wait for the next piece (without end while the caller's piece is
// on its way, idleMs while the caller takes the last piece's answers).
bool WorkerEndsWhenIdle(WorkerHandOff& handOff, DWORD idleMs, void (*ending)(), DWORD& wait);
