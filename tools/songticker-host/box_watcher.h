// Message boxes without a person: a thread that finds each box the plug-in opens in this
// process, prints it and presses its first button (OK for the plug-in's MB_OK boxes).
// Its line: box: caption="CAPTION" text="TEXT" buttons=LABEL[,LABEL...][ icon=yes], the
// texts with line feeds as \n; "icon=yes" only when the box shows an icon.
//
// Ordering: the box is printed before it is pressed, and MessageBoxA returns to the
// plug-in only once it is pressed, so every box line comes before the result line of the
// command that opened it, and none is missed: the plug-in's call cannot end while its box
// is open.
#pragma once

void StartBoxWatcher();
// Ends the watcher thread and waits for it. Called before the program ends, so that the
// thread is never cut off inside a window call while the process shuts down (which can
// leave a lock of the window system held and the exit waiting for ever).
void StopBoxWatcher();
// Bracket every call into the plug-in: the watcher looks for boxes only in between.
void BeginPluginCall();
void EndPluginCall();
// Boxes printed so far.
int BoxesSeen();
