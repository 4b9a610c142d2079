// What a fake player is told on its command line.
//
//   fakeplayer --kind winamp2|winamp3|musicmatch [options]
//     --entry "PATH|ARTIST|TITLE|SECONDS"  one playlist entry (repeat for more; SECONDS
//                                          defaults to 245, missing pieces are empty)
//     --entries FILE        one entry a line, in the same form (ANSI text)
//     --index N             the current entry, counted from 0 (default 0)
//     --caption TEXT        the whole caption, kept whatever the current entry
//     --dir DIR             install directory: query 120 writes DIR\winamp.m3u
//     --register            also set HKCU\SOFTWARE\Winamp (default value) to DIR
//     --position-ms N       answer to query 105, wParam 0 (default 83000)
//     --length-s N          answer to query 105, wParam 1 (default: the entry's SECONDS)
//     --khz N               answer to query 126, wParam 0 (default 44)
//     --kbps N              answer to query 126, wParam 1 (default 128)
//     --log FILE            append a line for every message received, written at once
//     --hang-after-ms N     stop answering N ms after start (the thread sleeps 10 min)
//     --hang-file FILE      stop answering as soon as FILE exists (checked every 50 ms)
//     --class NAME          a window of this class instead of the player's (a bystander
//                           window that the plug-in does not look for)
//     --activate            take the foreground at start (else shown without activation)
#pragma once

#include <string>
#include <vector>

enum FakePlayerKind { FakeWinamp2, FakeWinamp3, FakeMusicMatch };

struct PlaylistEntry {
  std::string path;
  std::string artist;
  std::string title;
  int seconds = 245;
};

struct PlayerOptions {
  FakePlayerKind kind = FakeWinamp2;
  std::vector<PlaylistEntry> entries;
  int index = 0;
  bool fixedCaption = false;
  std::string caption;
  std::string directory;
  bool registerDirectory = false;
  int positionMs = 83000;
  bool fixedLength = false;  // false: the current entry's own length
  int lengthSeconds = 0;
  int khz = 44;
  int kbps = 128;
  std::string logPath;
  int hangAfterMs = -1;  // -1: never
  std::string hangFile;
  std::string windowClass;  // empty: the kind's own class
  bool activate = false;
};

// Reads the process's command line. False, with a message in error, when it is not
// understood.
bool ParsePlayerOptions(PlayerOptions& options, std::string& error);
