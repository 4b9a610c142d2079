// The promise of each command word and of the song tag, checked against the reference model
// after a call through the exports, as the host makes it. Shared by the fuzz targets that
// run one command and the one that runs a whole session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/command_timeline.h"
#include "platform/win32.h"
#include "tests/support/stand_ins.h"

namespace fuzz {

// A file that a case put beside the settings file.
struct PlantedFile {
  std::string path;
  bool pattern;  // named as a temporary settings file: "ST", eight upper-case hex digits,
                 // ".t", two more
  bool stale;    // last written more than ten minutes ago
};

// What the case set up and what the call left: all that the check of a word's command
// reads. The caller fills the set-up; RunCommand fills the rest, and keeps the record of
// the settings (what this process set, the files beside the settings file) as a save
// changes it.
struct Call {
  std::string argument;
  std::string what;                  // the case, for every report
  bool hung = false;                 // the player does not answer
  DWORD answerDelayMs = 0;           // each message the player is sent is answered this many
                                     // ms of the simulated clock late (0: at once)
  bool registered = false;           // the install directory is in the registry
  HWND player = nullptr;             // null: none runs
  PlayerKind kind = PlayerKindNone;  // the player's kind
  std::string caption;               // the player's caption
  fixture::PlayerAnswers answers;    // what the player answers when it answers at all
  std::string advert, nick;          // the templates held, as the model has them: set up
                                     // before the first call, kept by every call after it
  std::string displayName;           // what the messenger gives, as savedNickname is to hold it
  std::string playlist;              // the playlist file's bytes
  std::string playlistPath;          // where the plug-in reads it
  std::string settingsBefore;        // the settings file's bytes before the call
  bool settingsExisted = false;      // whether there was a settings file before the call
  bool settingsHeld = false;         // another program holds it open without sharing
  bool advertSet = false;            // this process set the template since its start
  bool nickSet = false;
  bool settingsUnread = false;         // the settings file was there at the start but could
                                       // not be read, and has not been read since
  std::string advertInUse, nickInUse;  // what the call's song text took, as the model has it
  uint32_t processId = 0;              // the plug-in's process id, as its temporary names say
  std::vector<PlantedFile> planted;    // beside the settings file, put there by the case
  bool untouched = false;              // every byte of the host's buffer is still the sentinel
  std::string text;                    // the buffer's text when it is terminated, else empty
  std::vector<std::string> boxes;      // the texts of the boxes shown during the call

  // The simulated clock: what the case made slow to open (as it told the stand-in), the
  // plug-in's piece of file work that ended late if it still runs (kept by every call), and
  // the clock as the call began and as it returned.
  std::vector<OpenDelay> openDelays;
  LatePiece late;
  DWORD clockBefore = 0;
  DWORD clockAfter = 0;
};

// The display name as the plug-in keeps it from this messenger (null: none): the name up to
// its first NUL in the ANSI code page, cut to the field; empty when it gives no name.
std::string SavedName(const fixture::FakeMessenger* messenger);

// A call or a pause whose waits the model does not follow one by one (no message to a
// player, no file work; the host's thread between chat lines): the host's thread waited only
// where the simulated clock moved, from call.clockBefore on through call.clockAfter, so the
// late piece in call ended when its open ended by then. Where the clock stood still, nothing
// waited, and a late piece whose open ended just as the call began still runs.
void FollowClock(Call& call);

// Calls ParseCommand(word, call.argument) with a watched host buffer, as the host does, and
// checks what it left: the answer (1 for the plug-in's fifteen words, 0 and nothing touched
// for any other), a terminated result within the buffer, the boxes' form, at most one
// synchronous message to a player that does not answer, and the word's own promise; for a
// word that talks to the player, also its time on the simulated clock, its pieces of file
// work and the late piece it leaves (command_timeline.h). A broken promise stops the run with
// call.what. A template command updates the record of the templates and settings in call (and
// its save the files beside them); song text for a player found ("/xstsong", "/xstnick") the
// templates held, which the settings file left unread gives when it can be read now, and the
// plug-in's must then be the same.
void RunCommand(const std::string& word, Call& call);

// Calls Uninitialize as the host does at its end and checks the save it makes, as a template
// command's: the status, the settings file (what this process set, the rest from the file
// as it stands) and the files beside it (stale temporary files removed, nothing else).
void RunStop(Call& call);

// Calls ParseTag(tag) as the host does and checks it against the advertisement template in
// use: 0 and the buffer untouched for a text that is not the song tag, else the song text of
// the model, or the not-found note with no player. The templates held are kept in call as
// for "/xstsong".
void RunSongTag(const std::string& tag, Call& call);

}  // namespace fuzz
