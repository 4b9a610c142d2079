#include "fuzz/support/command_timeline.h"

#include <cstdint>

namespace fuzz {

namespace {

// What one call's synchronous messages wait in all, and its file pieces.
const DWORD kCallSecondMs = 1000;
const DWORD kFileBudgetMs = 250;

// Whether tick a is at or before tick b, across the wrap of the 32-bit count.
bool AtOrBefore(DWORD a, DWORD b) { return static_cast<int32_t>(b - a) >= 0; }

}  // namespace

Timeline StartTimeline(DWORD clock, const LatePiece& late) {
  Timeline t;
  t.now = clock;
  t.callStart = clock;
  t.fileWaitedMs = 0;
  t.playerSilent = false;
  t.late = late;
  return t;
}

void Wait(Timeline& t, DWORD milliseconds) {
  // The open's wait began before this one, so of two that end together it goes first.
  if (t.late.running && AtOrBefore(t.late.end, t.now + milliseconds)) t.late.running = false;
  t.now += milliseconds;
}

bool Ask(Timeline& t, WPARAM wParam, LPARAM lParam, DWORD boundMs, DWORD answerDelayMs, bool hung) {
  if (t.playerSilent) return false;
  DWORD spent = t.now - t.callStart;
  if (spent >= kCallSecondMs) {
    t.playerSilent = true;
    return false;
  }
  DWORD left = kCallSecondMs - spent;
  DWORD wait = boundMs < left ? boundMs : left;
  t.sentWParams.push_back(wParam);
  t.sentLParams.push_back(lParam);
  if (hung) {
    Wait(t, wait);
    t.playerSilent = true;
    return false;
  }
  if (answerDelayMs > wait) {
    // The whole delay passes for the other threads; the clock then stands at the wait's end.
    DWORD start = t.now;
    Wait(t, answerDelayMs);
    t.now = start + wait;
    t.playerSilent = true;
    return false;
  }
  Wait(t, answerDelayMs);
  return true;
}

DWORD OpenDelayOf(const std::vector<OpenDelay>& delays, const std::string& name) {
  size_t longest = 0;
  DWORD delay = 0;
  for (const OpenDelay& d : delays)
    if (d.prefix.size() >= longest && name.compare(0, d.prefix.size(), d.prefix) == 0) {
      longest = d.prefix.size();
      delay = d.milliseconds;
    }
  return delay;
}

bool Piece(Timeline& t, DWORD routineMs) {
  if (t.fileWaitedMs >= kFileBudgetMs || t.late.running) return false;
  DWORD left = kFileBudgetMs - t.fileWaitedMs;
  if (routineMs < left) {
    t.now += routineMs;
    t.fileWaitedMs += routineMs;
    return true;
  }
  t.late.running = true;
  t.late.end = t.now + routineMs;
  t.now += left;
  t.fileWaitedMs = kFileBudgetMs;
  return false;
}

}  // namespace fuzz
