#include "fuzz/support/command_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "platform/sim/sim_desktop.h"
#include "player/player_facts.h"
#include "player/song_info.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/pending_settings.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/text_helpers.h"

namespace fuzz {

namespace {

using fixture::Show;

// The nick text: an expansion of 120 characters or more is cut to 120 and marked.
std::string NickText(const std::string& expansion) {
  return expansion.size() >= 120 ? expansion.substr(0, 120) + "..." : expansion;
}

// The caption's song title that the playlist's information line must agree with.
std::string CaptionTitleOf(const Call& c) {
  return model::ExpectedCaptionSongTitle(c.kind, c.caption);
}

// ---- What the player is sent, and when -------------------------------------------------

// The bounds the plug-in puts on its messages: about a second for a status query or a
// transport command, about ten for query 120 (the player writes its playlist first). Each
// waits at most what is left of the call's second, so only their order matters here.
const DWORD kStatusBoundMs = 1000;
const DWORD kPlaylistQueryBoundMs = 10000;

// The four status queries, {wParam, lParam} of WM_USER, in the order they are sent.
const WPARAM kStatusWParams[] = {0, 1, 0, 1};
const LPARAM kStatusLParams[] = {kQueryPosition, kQueryPosition, kQueryRates, kQueryRates};

Timeline CallTimeline(const Call& c) { return StartTimeline(c.clockBefore, c.late); }

bool AskPlayerOf(const Call& c, Timeline& t, WPARAM wParam, LPARAM lParam, DWORD boundMs) {
  return Ask(t, wParam, lParam, boundMs, c.answerDelayMs, c.hung);
}

// A piece of file work that opens name once (with the slow opens the case set up).
bool PieceOpening(const Call& c, Timeline& t, const std::string& name) {
  return Piece(t, OpenDelayOf(c.openDelays, name));
}

// The call took exactly as long on the simulated clock as the model says, and leaves the
// late piece, if any, as the model has it.
void EndTimeline(Call& c, const Timeline& t, const char* what) {
  Require(c.clockAfter == t.now,
          "%s: the call took %u ms of the simulated clock, expected %u (a late piece still "
          "ran as it began: %s, its open ending %d ms after the call's start): %s",
          what, static_cast<unsigned>(c.clockAfter - c.clockBefore),
          static_cast<unsigned>(t.now - c.clockBefore), c.late.running ? "yes" : "no",
          static_cast<int>(static_cast<int32_t>(c.late.end - c.clockBefore)), c.what.c_str());
  c.late = t.late;
}

// paths.ini in the registered install directory (the plug-in looks for it before it takes
// the playlist from that directory; the cases never make one).
std::string PathsIniPath() { return fixture::InstallDirectory() + "\\paths.ini"; }

// Whether the plug-in has the entry as a wide path (the code page's conversion with invalid
// bytes refused): only then is it looked at for sending.
bool Widens(const std::string& entry) {
  std::u16string wide(entry.size() + 1, u'\0');
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, entry.c_str(), -1, &wide[0],
                             static_cast<int>(wide.size())) > 0;
}

// The Winamp 2.x playlist search, for whichever player was found, on the timeline: with the
// install directory registered, the look for paths.ini (a piece), query 120, and with an
// index of 0 or more the playlist read (a piece). True with the entry when each came in time
// and the playlist has one at the index that agrees with the caption (none when query 120
// is not answered within the call's second). The stand-ins run in no process the plug-in may
// read, so the Winamp window is asked none of its own queries first.
bool PlaylistEntryOf(const Call& c, Timeline& t, std::string& entry) {
  if (!c.registered) return false;
  if (!PieceOpening(c, t, PathsIniPath())) return false;
  if (!AskPlayerOf(c, t, 0, kQueryPlaylistIndex, kPlaylistQueryBoundMs)) return false;
  if (c.answers.playlistIndex < 0) return false;  // an empty playlist: nothing to read
  if (!PieceOpening(c, t, c.playlistPath)) return false;
  return model::ExpectedEntry(c.playlist, c.answers.playlistIndex, CaptionTitleOf(c), entry);
}

// What a song text for a player found gets, on the timeline: for Winamp 2.x, when the
// template shows the song's file, the playlist entry and the look at its file (a piece that
// opens it: the entry's bytes, or its UTF-8 form when it widens; the same for the ASCII
// prefixes the cases slow down); then the four status queries.
struct SongRun {
  bool statusHad[4] = {false, false, false, false};
  bool entryFound = false;
  std::string entry;
  int64_t bytes = 0;  // the size of a regular file looked at in time, else 0
  Timeline timeline;
};

SongRun RunSongText(const Call& c, const std::string& songTemplate) {
  SongRun run;
  run.timeline = CallTimeline(c);
  Timeline& t = run.timeline;
  if (c.kind == PlayerKindWinamp2 && model::ExpectedShowsSongFile(songTemplate)) {
    run.entryFound = PlaylistEntryOf(c, t, run.entry);
    if (run.entryFound && PieceOpening(c, t, run.entry))
      model::ExpectedRegularFile(run.entry, run.bytes);
  }
  for (size_t i = 0; i < 4; ++i)
    run.statusHad[i] = AskPlayerOf(c, t, kStatusWParams[i], kStatusLParams[i], kStatusBoundMs);
  return run;
}

// The player's record since it was last cleared is exactly the queries the timeline sent,
// in order, every one WM_USER (a player that does not answer is checked by the count of
// messages alone).
void RequireQueries(const Call& c, const Timeline& t, const char* what) {
  if (c.player == nullptr || c.hung) return;
  std::string got, wanted;
  for (const sim::Message& m : sim::Messages(c.player))
    got += " " + std::to_string(m.message) + ":" + std::to_string(m.wParam) + "," +
           std::to_string(m.lParam);
  for (size_t i = 0; i < t.sentWParams.size(); ++i)
    wanted += " " + std::to_string(WM_USER) + ":" + std::to_string(t.sentWParams[i]) + "," +
              std::to_string(t.sentLParams[i]);
  Require(got == wanted, "%s: the player was sent%s, expected%s: %s", what, got.c_str(),
          wanted.c_str(), c.what.c_str());
}

// The song fields a song text must have seen, from what the case set up and the run, not
// from the plug-in: the caption cut by the player's rule, the four status answers (0 for
// each not had within the call's second: all from a player that does not answer), and for
// Winamp 2.x the playlist entry found with the size of its file (0.00 when it is no regular
// file or was not looked at in time).
SongInfo SongOf(const Call& c, const SongRun& run) {
  SongInfo song;
  std::memset(&song, 0, sizeof song);
  std::string artist, title;
  model::ExpectedPieces(c.kind, model::ExpectedTitle(c.kind, c.caption), artist, title);
  std::memcpy(song.artist, artist.c_str(), artist.size() + 1);
  std::memcpy(song.title, title.c_str(), title.size() + 1);
  fixture::PlayerAnswers answers = c.answers;
  int32_t* status[] = {&answers.positionMs, &answers.lengthSeconds, &answers.sampleRateKhz,
                       &answers.bitrateKbps};
  for (size_t i = 0; i < 4; ++i)
    if (!run.statusHad[i]) *status[i] = 0;
  auto put = [](char* field, size_t width, const std::string& text) {
    std::memcpy(field, text.c_str(), std::min(text.size() + 1, width));
    field[width - 1] = '\0';
  };
  put(song.elapsed, sizeof song.elapsed, model::MinutesText(answers.positionMs / 1000));
  put(song.length, sizeof song.length, model::MinutesText(answers.lengthSeconds));
  put(song.sampleRate, sizeof song.sampleRate, model::SampleRateText(answers.sampleRateKhz));
  put(song.bitrate, sizeof song.bitrate, model::DecimalText(answers.bitrateKbps));
  if (c.kind != PlayerKindWinamp2) return song;
  if (run.entryFound) {
    put(song.fileName, sizeof song.fileName, run.entry);
    size_t backslash = run.entry.rfind('\\');
    put(song.baseName, sizeof song.baseName,
        backslash == std::string::npos ? run.entry : run.entry.substr(backslash + 1));
  }
  put(song.fileSize, sizeof song.fileSize, model::FileSizeText(run.bytes));
  return song;
}

// ---- The settings file -------------------------------------------------------------------

// What a call must do to the settings file, from the case's record: whether it saves, the
// status, and the file it leaves.
struct SaveOutcome {
  bool saves;  // WriteSettings runs (and first removes the stale temporary files)
  bool writes;
  std::string file;  // the settings file's bytes after the save
  int status;        // what WriteSettings answers
};

bool StaleLeftover(const PlantedFile& file) { return file.pattern && file.stale; }

// Every name this process may write its temporary file under is taken by a planted file
// that the save's removal of stale ones leaves.
bool OwnNamesTaken(const Call& c) {
  for (int attempt = 0; attempt < fixture::kPendingSettingsAttempts; ++attempt) {
    std::string path =
        fixture::ModuleDirectory() + fixture::PendingSettingsName(c.processId, attempt);
    bool taken = std::any_of(c.planted.begin(), c.planted.end(), [&](const PlantedFile& f) {
      return f.path == path && !StaleLeftover(f);
    });
    if (!taken) return false;
  }
  return true;
}

// The templates after the call (as this process holds them and whether it set them) saved
// over the settings file as it was before the call.
SaveOutcome ExpectedSaveOutcome(const Call& c, const std::string& advert, bool advertSet,
                                const std::string& nick, bool nickSet) {
  SaveOutcome outcome = {true, false, c.settingsBefore, 0};
  std::string written;
  if (!model::ExpectedSave(c.settingsExisted ? &c.settingsBefore : nullptr, !c.settingsHeld, advert,
                           advertSet, nick, nickSet, written))
    return outcome;  // a template must come from a file that cannot be read
  if (OwnNamesTaken(c)) return outcome;
  // Written whole under a temporary name, but the replace of a file that another program
  // holds is refused: the data could not be stored.
  if (c.settingsHeld) {
    outcome.status = -1;
    return outcome;
  }
  outcome.writes = true;
  outcome.file = written;
  return outcome;
}

// The settings file and what lies beside it after the call: the planted files (after a save
// without the stale temporary files), and no temporary file of the save itself.
void CheckSave(const Call& c, const SaveOutcome& outcome, const char* command) {
  bool exists = false;
  std::string onDisk = fixture::ReadFileBytes(fixture::SettingsPath(), &exists);
  bool expectedExists = c.settingsExisted || outcome.writes;
  Require(exists == expectedExists && onDisk == outcome.file,
          "%s: settings file %s, expected %s: %s", command,
          exists ? Show(onDisk).c_str() : "missing",
          expectedExists ? Show(outcome.file).c_str() : "none", c.what.c_str());
  std::vector<std::string> beside;
  if (exists) beside.push_back(fixture::SettingsPath());
  for (const PlantedFile& file : c.planted)
    if (!outcome.saves || !StaleLeftover(file)) beside.push_back(file.path);
  std::sort(beside.begin(), beside.end());
  std::vector<std::string> found = fixture::FilesIn(fixture::ModuleDirectory());
  std::string shown;
  for (const std::string& path : found) shown += " " + Show(path);
  Require(found == beside, "%s: %zu files beside the settings file, expected %zu:%s: %s", command,
          found.size(), beside.size(), shown.c_str(), c.what.c_str());
}

// A save removed the stale temporary files.
void ForgetRemovedLeftovers(Call& c) {
  c.planted.erase(std::remove_if(c.planted.begin(), c.planted.end(), StaleLeftover),
                  c.planted.end());
}

// ---- One check for each command word ----------------------------------------------------

// The seven transport words: handed to the player, the buffer left alone; with no player
// the one box.
void CheckTransport(const Call& c) {
  Require(c.untouched, "a transport command wrote the buffer: %s", c.what.c_str());
  Require(
      c.player != nullptr || c.boxes == std::vector<std::string>{expected::kTransportNoPlayerBox},
      "no player, but not the one box: %s", c.what.c_str());
}

// Play, stop, pause, next and previous: the Winamp 2.x window is sent its WM_COMMAND and its
// answer waited for within the call's second; every other player is only posted to.
void CheckTransportAnswered(Call& c) {
  CheckTransport(c);
  if (c.player == nullptr || c.kind != PlayerKindWinamp2) return FollowClock(c);
  Timeline t = CallTimeline(c);
  AskPlayerOf(c, t, 0, 0, kStatusBoundMs);
  EndTimeline(c, t, "a transport command");
}

// Open file and open url: the Winamp 2.x window gets its WM_COMMAND without a wait (it opens
// a dialog first).
void CheckTransportHanded(Call& c) {
  CheckTransport(c);
  FollowClock(c);
}

void CheckConfig(Call& c) {
  Require(!c.untouched && c.text.empty(), "/xlconfig: buffer not emptied: %s", c.what.c_str());
  Require(c.boxes == std::vector<std::string>{expected::kConfigNotice},
          "/xlconfig: %zu boxes, not the one notice: %s", c.boxes.size(), c.what.c_str());
}

void CheckSong(Call& c) {
  std::string expected = expected::kPlayerNotFoundNote;
  const std::string& songTemplate = c.argument.empty() ? c.advertInUse : c.argument;
  if (c.player == nullptr) {
    Require(!c.untouched && c.text == expected, "/xstsong: expected %s, got %s: %s",
            Show(expected).c_str(), Show(c.text).c_str(), c.what.c_str());
    return FollowClock(c);
  }
  SongRun run = RunSongText(c, songTemplate);
  expected = model::ExpectedExpansion(songTemplate, SongOf(c, run), true, kHostResultWidth);
  Require(!c.untouched && c.text == expected, "/xstsong: expected %s, got %s: %s",
          Show(expected).c_str(), Show(c.text).c_str(), c.what.c_str());
  RequireQueries(c, run.timeline, "/xstsong");
  EndTimeline(c, run.timeline, "/xstsong");
}

// "/xstsetsong" (isSong) and "/xstsetnick": a non-empty argument is the new template, cut to
// its field, set by this process and saved when the command returns (with the other
// template as the file gives it, unless this process set that one too); an empty one shows
// the help and changes nothing.
void CheckSetter(const Call& c, bool isSong) {
  const char* command = isSong ? "/xstsetsong" : "/xstsetnick";
  std::string newAdvert = c.advert, newNick = c.nick;
  bool advertSet = c.advertSet, nickSet = c.nickSet;
  if (!c.argument.empty()) {
    (isSong ? newAdvert : newNick) = c.argument.substr(0, kTemplateWidth - 1);
    (isSong ? advertSet : nickSet) = true;
  }
  Require(!c.untouched && c.text.empty(), "%s: buffer not emptied: %s", command, c.what.c_str());
  Require(newAdvert == PluginState.advertTemplate && newNick == PluginState.nickTemplate,
          "%s: templates not as set: %s", command, c.what.c_str());
  SaveOutcome outcome = {false, false, c.settingsBefore, 0};
  if (!c.argument.empty()) outcome = ExpectedSaveOutcome(c, newAdvert, advertSet, newNick, nickSet);
  CheckSave(c, outcome, command);
  std::vector<std::string> help;
  if (c.argument.empty())
    help.push_back(isSong ? expected::SetSongHelp() : expected::SetNickHelp());
  Require(c.boxes == help, "%s: %zu boxes, expected %zu help: %s", command, c.boxes.size(),
          help.size(), c.what.c_str());
}

void CheckSetSong(Call& c) { CheckSetter(c, true); }
void CheckSetNick(Call& c) { CheckSetter(c, false); }

void CheckNick(Call& c) {
  Require(c.displayName == PluginState.savedNickname, "/xstnick: saved name %s, expected %s",
          Show(PluginState.savedNickname).c_str(), Show(c.displayName).c_str());
  if (c.player == nullptr) {
    Require(c.untouched && c.boxes == std::vector<std::string>{expected::kNickNoPlayerBox},
            "/xstnick without a player: %s", c.what.c_str());
    return FollowClock(c);
  }
  const std::string& nickTemplate = c.argument.empty() ? c.nickInUse : c.argument;
  SongRun run = RunSongText(c, nickTemplate);
  std::string expected =
      "/nick " + NickText(model::ExpectedExpansion(nickTemplate, SongOf(c, run), false, 4096));
  Require(!c.untouched && c.text == expected, "/xstnick: expected %s, got %s: %s",
          Show(expected).c_str(), Show(c.text).c_str(), c.what.c_str());
  RequireQueries(c, run.timeline, "/xstnick");
  EndTimeline(c, run.timeline, "/xstnick");
}

void CheckOldNick(Call& c) {
  std::string expected = "/nick " + c.displayName;
  Require(!c.untouched && c.text == expected, "/xstoldnick: expected %s, got %s",
          Show(expected).c_str(), Show(c.text).c_str());
}

// The playlist search on the timeline, then, for an entry the plug-in has as a wide path,
// the look at its file (a piece): offered when that came in time, names a regular file and
// fits after "/dropfile " (every byte of the code page converts back as it was: the ANSI
// path as the playlist holds it); else the box. No entry (no playlist, no index, none at
// the index, or a piece refused or late): nothing at all.
void CheckSendSong(Call& c) {
  if (c.player == nullptr) {
    Require(!c.untouched && c.text == expected::kPlayerNotFoundNote,
            "/xstsendsong without a player: %s", c.what.c_str());
    return FollowClock(c);
  }
  Timeline t = CallTimeline(c);
  std::string entry;
  bool found = PlaylistEntryOf(c, t, entry);
  bool looked = found && Widens(entry) && PieceOpening(c, t, entry);
  int64_t bytes = 0;
  bool sendable = looked && model::ExpectedRegularFile(entry, bytes) &&
                  entry.size() + 11 <= static_cast<size_t>(kHostResultWidth);
  RequireQueries(c, t, "/xstsendsong");
  if (!found) {
    Require(c.untouched && c.boxes.empty(),
            "/xstsendsong without a playlist, an index or an entry in time: %s", c.what.c_str());
  } else if (sendable) {
    Require(!c.untouched && c.text == "/dropfile " + entry,
            "/xstsendsong: expected /dropfile %s, got %s: %s", Show(entry).c_str(),
            Show(c.text).c_str(), c.what.c_str());
  } else {
    Require(c.untouched && c.boxes == std::vector<std::string>{expected::kCannotSendBox},
            "/xstsendsong, entry %s not to be sent (looked at in time: %s): %s",
            Show(entry).c_str(), looked ? "yes" : "no", c.what.c_str());
  }
  EndTimeline(c, t, "/xstsendsong");
}

void CheckAdvert(Call& c) {
  Require(c.text == expected::AdvertLine(), "/xstad: got %s", Show(c.text).c_str());
}

// One row for each word the plug-in answers, written out here rather than read from
// CommandTable, so that a word the table gains or loses shows as a broken promise. A check
// that follows the call's clock itself says so; for the others the call's waits are
// followed from the clock alone (FollowClock).
struct CheckRow {
  const char* word;
  void (*check)(Call& call);
  bool followsClock;
};

// clang-format off
const CheckRow kChecks[] = {
    {"/xstplay",     CheckTransportAnswered, true},
    {"/xststop",     CheckTransportAnswered, true},
    {"/xstpause",    CheckTransportAnswered, true},
    {"/xstnext",     CheckTransportAnswered, true},
    {"/xstprev",     CheckTransportAnswered, true},
    {"/xstopenfile", CheckTransportHanded,   true},
    {"/xstopenurl",  CheckTransportHanded,   true},
    {"/xlconfig",    CheckConfig,            false},
    {"/xstsong",     CheckSong,              true},
    {"/xstsetsong",  CheckSetSong,           false},
    {"/xstnick",     CheckNick,              true},
    {"/xstsetnick",  CheckSetNick,           false},
    {"/xstoldnick",  CheckOldNick,           false},
    {"/xstsendsong", CheckSendSong,          true},
    {"/xstad",       CheckAdvert,            false},
};
// clang-format on

// The row whose word is word, letters A to Z in any case, the whole word; null for none.
const CheckRow* FindCheck(const std::string& word) {
  for (const CheckRow& row : kChecks)
    if (StartsWithWord(word, row.word, true)) return &row;
  return nullptr;
}

// ---- Shared by every word ----------------------------------------------------------------

size_t SentCount(HWND window) {
  size_t sent = 0;
  if (window == nullptr) return 0;
  for (const sim::Message& m : sim::Messages(window))
    if (m.delivery == sim::Delivery::Sent) ++sent;
  return sent;
}

// A song text is made for a player found: the templates in use as the model has them, from
// the settings file as it stood before the call (read again when it is unread), kept in c.
void TakeTemplatesInUse(Call& c, bool settingsExisted, const std::string& settingsBefore) {
  model::HeldTemplates held;
  held.advert = c.advert;
  held.nick = c.nick;
  held.advertSet = c.advertSet;
  held.nickSet = c.nickSet;
  held.unread = c.settingsUnread;
  model::ExpectedInUse(settingsExisted ? &settingsBefore : nullptr, !c.settingsHeld, held,
                       c.advertInUse, c.nickInUse);
  c.advert = held.advert;
  c.nick = held.nick;
  c.settingsUnread = held.unread;
}

// The templates the plug-in holds after a call are the model's.
void RequireHeld(const Call& c, const char* after) {
  Require(c.advert == PluginState.advertTemplate && c.nick == PluginState.nickTemplate,
          "after %s the templates held are %s and %s, expected %s and %s: %s", after,
          Show(PluginState.advertTemplate).c_str(), Show(PluginState.nickTemplate).c_str(),
          Show(c.advert).c_str(), Show(c.nick).c_str(), c.what.c_str());
}

bool StateTerminated() {
  return fixture::Terminated(PluginState.advertTemplate, kTemplateWidth) &&
         fixture::Terminated(PluginState.nickTemplate, kTemplateWidth) &&
         fixture::Terminated(PluginState.savedNickname, kNicknameWidth) &&
         fixture::Terminated(PluginState.moduleDirectory, kModulePathWidth);
}

}  // namespace

std::string SavedName(const fixture::FakeMessenger* messenger) {
  if (messenger == nullptr || !messenger->hasName) return std::string();
  std::u16string name = messenger->name.substr(0, messenger->name.find(u'\0'));
  std::string ansi(name.size() + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &ansi[0], static_cast<int>(ansi.size()), nullptr,
                      nullptr);
  return ansi.substr(0, name.size()).substr(0, kNicknameWidth - 1);
}

void FollowClock(Call& call) {
  if (call.clockAfter == call.clockBefore) return;
  Timeline t = CallTimeline(call);
  Wait(t, call.clockAfter - call.clockBefore);
  call.late = t.late;
}

void RunCommand(const std::string& word, Call& call) {
  PluginRecord before;
  std::memcpy(&before, &PluginState, sizeof before);
  call.settingsBefore = fixture::ReadFileBytes(fixture::SettingsPath(), &call.settingsExisted);
  size_t boxesBefore = sim::MessageBoxes().size();
  const char* what = call.what.c_str();

  fixture::HostBuffer result;
  call.clockBefore = GetTickCount();
  int handled = ParseCommand(word.c_str(), call.argument.c_str(), 0, result.data());
  call.clockAfter = GetTickCount();
  size_t sent = SentCount(call.player);
  for (size_t i = boxesBefore; i < sim::MessageBoxes().size(); ++i) {
    const sim::MessageBoxRecord& box = sim::MessageBoxes()[i];
    Require(box.owner == nullptr && box.caption == expected::kBoxCaption && box.style == MB_OK,
            "a box without the plug-in's form: %s", what);
    call.boxes.push_back(box.text);
  }
  call.untouched = result.Untouched();
  call.text = result.Terminated() ? result.Text() : std::string();

  const CheckRow* row = FindCheck(word);
  if (row == nullptr) {
    Require(handled == 0, "not our word, but answered %d: %s", handled, what);
    Require(call.untouched, "not our word, but the buffer was written: %s", what);
    Require(std::memcmp(&before, &PluginState, sizeof before) == 0,
            "not our word, but the state changed: %s", what);
    Require(sent == 0 && call.boxes.empty(), "not our word, but the player or user was told: %s",
            what);
    FollowClock(call);
    return;
  }
  Require(handled == 1, "our word, but answered %d: %s", handled, what);
  Require(call.untouched || result.Terminated(), "buffer not terminated: %s", what);
  Require(StateTerminated(), "a field of the state is not terminated: %s", what);
  if (call.hung && call.player != nullptr)
    Require(sent <= 1, "%zu synchronous messages to a player that does not answer: %s", sent, what);
  bool songText = (row->check == CheckSong || row->check == CheckNick) && call.player != nullptr;
  if (songText) TakeTemplatesInUse(call, call.settingsExisted, call.settingsBefore);
  row->check(call);
  if (!row->followsClock) FollowClock(call);
  bool setter = row->check == CheckSetSong || row->check == CheckSetNick;
  if (setter && !call.argument.empty()) {
    bool song = row->check == CheckSetSong;
    (song ? call.advert : call.nick) = call.argument.substr(0, kTemplateWidth - 1);
    (song ? call.advertSet : call.nickSet) = true;
    ForgetRemovedLeftovers(call);
  }
  RequireHeld(call, row->word);
}

void RunStop(Call& call) {
  call.settingsBefore = fixture::ReadFileBytes(fixture::SettingsPath(), &call.settingsExisted);
  SaveOutcome outcome =
      ExpectedSaveOutcome(call, call.advert, call.advertSet, call.nick, call.nickSet);
  call.clockBefore = GetTickCount();
  int status = Uninitialize();
  call.clockAfter = GetTickCount();
  FollowClock(call);
  Require(status == outcome.status, "the stop answered %d, expected %d: %s", status, outcome.status,
          call.what.c_str());
  CheckSave(call, outcome, "the stop");
  ForgetRemovedLeftovers(call);
}

void RunSongTag(const std::string& tag, Call& call) {
  bool settingsExisted = false;
  std::string settingsBefore = fixture::ReadFileBytes(fixture::SettingsPath(), &settingsExisted);
  if (call.player != nullptr) sim::ClearMessages(call.player);
  fixture::HostBuffer result;
  call.clockBefore = GetTickCount();
  int handled = ParseTag(tag.c_str(), 0, result.data());
  call.clockAfter = GetTickCount();
  const char* what = call.what.c_str();
  bool songTag = StartsWithWord(tag, "(!xsong", false);
  if (songTag && call.player != nullptr) TakeTemplatesInUse(call, settingsExisted, settingsBefore);
  RequireHeld(call, "the song tag");
  if (!songTag || call.player == nullptr) FollowClock(call);
  if (!songTag) {
    Require(handled == 0, "not the song tag, but ParseTag answered %d: %s", handled, what);
    Require(result.Untouched(), "not the song tag, but the host buffer was written: %s", what);
    return;
  }
  Require(handled == 1, "the song tag, but ParseTag answered %d: %s", handled, what);
  Require(result.Terminated(), "host buffer not terminated for the song tag: %s", what);
  // The template the tag stands for: the stored one for "(!XSONG)", else its own text
  // without a closing ")".
  std::string rest = tag.substr(7);
  std::string songTemplate =
      rest == ")"
          ? call.advertInUse
          : rest.substr(0, !rest.empty() && rest.back() == ')' ? rest.size() - 1 : rest.size());
  if (call.player == nullptr) {
    Require(result.Text() == expected::kPlayerNotFoundNote, "the song tag: expected %s, got %s: %s",
            Show(expected::kPlayerNotFoundNote).c_str(), Show(result.Text()).c_str(), what);
    return;
  }
  SongRun run = RunSongText(call, songTemplate);
  std::string expected = model::ExpectedSongTag(rest, call.advertInUse, SongOf(call, run));
  Require(result.Text() == expected, "the song tag: expected %s, got %s: %s",
          Show(expected).c_str(), Show(result.Text()).c_str(), what);
  RequireQueries(call, run.timeline, "the song tag");
  EndTimeline(call, run.timeline, "the song tag");
}

}  // namespace fuzz
