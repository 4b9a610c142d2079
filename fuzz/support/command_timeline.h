// The host's thread through one call on the simulated clock, as the model expects it: each
// synchronous message to the player waits within what is left of the call's second, each
// piece of file work within what is left of the call's 250 ms, a piece is refused at once
// while an earlier one that ended late still runs, and such a piece ends as soon as the host's
// thread waits past the end of its open (the file thread then runs; the clock never moves
// while the host's thread runs). Written from those promises and the stand-in's clock rules,
// not from the plug-in's code; the outcomes drive the checks of command_checks.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace fuzz {

// A prefix of names whose opens take a while on the simulated clock (sim::SetOpenDelay).
struct OpenDelay {
  std::string prefix;
  DWORD milliseconds;
};

// The plug-in's one piece of file work that did not end in time, as the model follows it:
// it runs until its open ends, at tick end (it may have come already while the host's
// thread has not waited since).
struct LatePiece {
  bool running = false;
  DWORD end = 0;
};

// The model's clock within one call.
struct Timeline {
  DWORD now;                        // the simulated clock
  DWORD callStart;                  // the call's start, for the player's second
  DWORD fileWaitedMs;               // what the call's pieces waited, against its 250 ms
  bool playerSilent;                // a message of this call went unanswered: nothing more is sent
  LatePiece late;                   // the piece that ended late, if it still runs
  std::vector<WPARAM> sentWParams;  // the wParam and lParam of each message sent, in order
  std::vector<LPARAM> sentLParams;
};

// A call that begins at tick clock with late still running (or not).
Timeline StartTimeline(DWORD clock, const LatePiece& late);

// The host's thread waits milliseconds: the late piece ends when its open ends by then.
void Wait(Timeline& t, DWORD milliseconds);

// One synchronous message (wParam, lParam) with its own bound, to a player that answers
// answerDelayMs late (hung: never). False when it is not sent (the call's second is spent, or
// an earlier message went unanswered) or its answer does not come within its wait.
bool Ask(Timeline& t, WPARAM wParam, LPARAM lParam, DWORD boundMs, DWORD answerDelayMs, bool hung);

// How long an open of name takes: the delay of the longest prefix of delays that begins
// name, compared byte for byte; 0 when none does.
DWORD OpenDelayOf(const std::vector<OpenDelay>& delays, const std::string& name);

// One piece of file work whose routine takes routineMs (its slow opens). True when it is
// taken and ends in time (strictly within what is left of the 250 ms: one that ends just as
// the wait runs out is left to end unseen, the waiter having begun to wait first). False,
// with no time spent, when the budget is spent or a late piece still runs; false after the
// rest of the budget when it ends late, and then it is the late piece.
bool Piece(Timeline& t, DWORD routineMs);

}  // namespace fuzz
