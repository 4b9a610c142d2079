// Synchronous messages to the player window, each with a bounded wait.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Sends the message and returns the answer as a signed 32-bit integer. Waits at most
// timeoutMs; a player that does not answer in time gives 0 and is sent nothing more until
// the next FindPlayerWindow, so one command costs at most one wait.
int32_t AskPlayer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs);

// Whether window let a wait run out since the last FindPlayerWindow: an answer asked of it
// since then, a 0 from AskPlayer, was never had.
bool PlayerFellSilent(HWND window);

// Called by FindPlayerWindow: each command gives the player a fresh chance to answer.
void ForgetSilentPlayer();
