// A whole chat session from one input: commands and song tags one after another, with the
// player changing between them (it appears, closes, turns into another kind, stops
// answering, answers slowly, shows a new caption, answers other status values and playlist
// indexes, writes another playlist) and the display name and the registered install directory
// changing too, and the song files and the playlist opening slowly; with the settings file shared
// (another messenger window saves over it, another program holds it open for a while, temporary
// files that killed hosts left lie beside it) and the host stopping and a new one starting. After
// every step the result is checked against the reference model, so a state one command leaves
// behind (a stored template, what this process set, a settings file left unread, the saved name, a
// player remembered as silent, the settings file, a piece of file work still running) must be right
// for every command after it. The first start finds no settings file (the defaults serve); a later
// one may find it held (the first song text reads it again). The session ends with the host's stop.
//
// Input: steps separated by NUL bytes, at most kMaxSteps. A step's first byte chooses what
// happens (modulo 16), the rest is its text:
//   0 a command: the second byte chooses the word (modulo 16; 15: the text is the word
//     itself, with no argument), the text after it is the argument
//   1 the text is a tag handed to ParseTag
//   2 a player appears (the previous one closes): the second byte chooses the kind as
//     PlayerKindOf does, the text after it is the caption
//   3 the player closes            4 the player stops answering, or answers again
//   5 the text is the player's new caption
//   6 the text holds the status answers: position, length, sample rate, bitrate and
//     playlist index, as decimal numbers separated by spaces
//   7 the text is the new playlist file, in which "@/" stands for the scratch folder (it
//     holds "song.mp3", an entry that can be sent, and "huge.iso" once step 14 made it);
//     device names (NUL, AUX, COM1, "@/nul.mp3") are no devices in the stand-in yet
//   8 the text is the messenger's new display name (each byte one UTF-16 unit)
//   9 the install directory is registered, or no longer
//  10 another messenger window saves the settings file: the text up to its first '|' is
//     its song template, the rest its nick template; an empty text: another program removes
//     the file. Neither can while the file is held (step 11).
//  11 another program holds the settings file open without sharing, or lets it go (only a
//     file that is there can be held)
//  12 a file beside the settings file, by the text's bytes: the first (modulo 5) chooses a
//     stale temporary file of another process, a fresh one, a stale one of this process's
//     id, a fresh one of it, or a stale file of another name; the second the attempt digits
//     (modulo 16) or the other name, the third its age
//  13 the host stops (its save is checked) and a new host process starts, reading the file
//     (or, while it is held, leaving it for the first song text to read again)
//  14 "@/huge.iso" becomes a sparse file of 2 GiB - 1, 2 GiB, 3 GiB, 4 GiB or 4 GiB + 1
//     bytes, by the text's first byte (modulo 5)
//  15 the text is up to four decimal numbers separated by spaces, milliseconds of the
//     simulated clock (a missing or negative one is 0, none counts for more than a minute):
//     from now on the player (and every player after it) answers each message it is sent
//     that many late (0: at once), so a call has only the answers that come within its
//     second; every open of "@/song.mp3" and "@/huge.iso" (and of any name that begins with
//     one) takes the second; every open in the install directory (the playlist, the look for
//     paths.ini) the third; then the host waits the fourth before the next step. A command's
//     pieces of file work wait 250 ms in all, a piece that ends later (or just as they run
//     out) runs on until its open ends, every piece handed over before then is refused at
//     once (the next tag's, the next command's), and the piece ends once the host's thread
//     waits past its open's end (for the player's answers, a save's retry, this step's wait);
//     each command's result and its time on the clock are checked against that timeline
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

#include "fuzz/support/command_checks.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_open_delays.h"
#include "player/player_facts.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/pending_settings.h"
#include "tests/support/reference_model.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

namespace {

const size_t kMaxSteps = 64;
const unsigned kStepKinds = 16;

// The plug-in's process id in the session, and those of other hosts that left temporary
// files behind.
const uint32_t kProcessId = 0x00C0FFEE;
const uint32_t kOtherProcessIds[] = {0x00001234, 0x7FFFFFF0, 0xDEADBEEF};
// Names beside the settings file that are no temporary file of the plug-in's.
const char* const kOtherNames[] = {"SongTicker.tmp", "ST0000123G.t00", "st00001234.t00",
                                   "ST00001234.t000", "ST0000abcd.t00"};
const int64_t kHugeSizes[] = {INT32_MAX, int64_t(INT32_MAX) + 1, 3LL << 30, 4LL << 30,
                              (4LL << 30) + 1};

const char* const kWords[] = {
    "/xstplay",     "/xststop",    "/xstpause",   "/xstnext",     "/xstprev",
    "/xstopenfile", "/xstopenurl", "/xlconfig",   "/xstsong",     "/xstsetsong",
    "/xstnick",     "/xstsetnick", "/xstoldnick", "/xstsendsong", "/xstad",
};

// What the simulated player answers; its window reads it at every message, so a step can
// change an answer without a new window.
const fixture::PlayerAnswers* answersNow = nullptr;

HWND StartSessionPlayer(PlayerKind kind, const std::string& caption) {
  return sim::CreateTopWindow(
      fixture::WindowClassOf(kind), caption, [](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_USER) return LRESULT(0);
        const fixture::PlayerAnswers& answers = *answersNow;
        if (lParam == kQueryPosition)
          return LRESULT(wParam == 0 ? answers.positionMs : answers.lengthSeconds);
        if (lParam == kQueryRates)
          return LRESULT(wParam == 0 ? answers.sampleRateKhz : answers.bitrateKbps);
        if (lParam == kQueryPlaylistIndex) return LRESULT(answers.playlistIndex);
        return LRESULT(0);
      });
}

unsigned char ByteAt(const std::string& text, size_t at) {
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
}

// Another window's save of the settings file, or another program removing it.
void OtherWindowSaves(const std::string& text, const fuzz::Call& call) {
  if (call.settingsHeld) return;  // its save is refused as this one's would be
  if (text.empty()) {
    std::remove(fixture::SettingsPath().c_str());
    return;
  }
  size_t bar = text.find('|');
  std::string nick = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  fixture::WriteFileBytes(fixture::SettingsPath(),
                          expected::SettingsFile(text.substr(0, bar), nick));
}

void HoldOrLetGo(fuzz::Call& call) {
  if (call.settingsHeld) {
    sim::ReleaseFile(fixture::SettingsPath());
    call.settingsHeld = false;
  } else if (fixture::FileExists(fixture::SettingsPath())) {
    sim::HoldFile(fixture::SettingsPath());
    call.settingsHeld = true;
  }
}

// A file beside the settings file, as step 12 chooses it; the record keeps one entry a path.
void PlantFile(const std::string& text, fuzz::Call& call) {
  unsigned kind = ByteAt(text, 0) % 5;
  int attempt = ByteAt(text, 1) % fixture::kPendingSettingsAttempts;
  uint32_t otherId = kOtherProcessIds[ByteAt(text, 3) % 3];
  fuzz::PlantedFile file;
  file.pattern = kind < 4;
  file.stale = kind % 2 == 0;
  std::string name = kind == 4   ? kOtherNames[ByteAt(text, 1) % 5]
                     : kind >= 2 ? fixture::PendingSettingsName(kProcessId, attempt)
                                 : fixture::PendingSettingsName(otherId, attempt);
  file.path = fixture::ModuleDirectory() + name;
  // Stale: eleven minutes to about five days; fresh: up to nine minutes, so that no save
  // of the session comes near the ten minutes after which a file is a leftover.
  int minutes = file.stale ? 11 + ByteAt(text, 2) % 200 * 37 : ByteAt(text, 2) % 10;
  fixture::WriteFileBytes(file.path, "left by a host killed while writing");
  if (minutes > 0) sim::AgeFile(file.path, minutes);
  for (fuzz::PlantedFile& planted : call.planted)
    if (planted.path == file.path) {
      planted = file;
      return;
    }
  call.planted.push_back(file);
}

// A host process has started the plug-in, which read the settings file as it stands: its
// templates when it can be read; none (both empty) when it is missing, or when it is held,
// and then it is left unread, for the first song text to read again. The record of call
// starts afresh from the model's start.
void ExpectStart(fuzz::Call& call) {
  bool exists = false;
  std::string file = fixture::ReadFileBytes(fixture::SettingsPath(), &exists);
  model::HeldTemplates held = model::ExpectedStart(exists ? &file : nullptr, !call.settingsHeld);
  fuzz::Require(held.advert == PluginState.advertTemplate && held.nick == PluginState.nickTemplate,
                "the start read %s and %s, expected %s and %s: %s",
                fixture::Show(PluginState.advertTemplate).c_str(),
                fixture::Show(PluginState.nickTemplate).c_str(), fixture::Show(held.advert).c_str(),
                fixture::Show(held.nick).c_str(), call.what.c_str());
  call.advert = held.advert;
  call.nick = held.nick;
  call.settingsUnread = held.unread;
  call.advertSet = call.nickSet = false;
}

// The host stops; a new host process loads the plug-in.
void Restart(fuzz::Call& call, fixture::FakeMessenger& messenger) {
  fuzz::RunStop(call);
  fixture::RestartPlugin(&messenger);
  ExpectStart(call);
}

// The longest time any one of step 15's numbers stands for: a minute of the simulated clock
// (far past every bound of a call, and within the ten simulated minutes that the stand-in
// lets a thread run at the end of a case).
const DWORD kLongestWaitMs = 60 * 1000;

// Step 15's numbers, in milliseconds: a missing one is 0, one below 0 is 0, one above
// kLongestWaitMs is kLongestWaitMs.
DWORD Milliseconds(std::istringstream& numbers) {
  std::string number;
  if (!(numbers >> number)) return 0;
  int32_t value = fuzz::ParseNumber(number);
  if (value < 0) return 0;
  return static_cast<DWORD>(value) < kLongestWaitMs ? static_cast<DWORD>(value) : kLongestWaitMs;
}

// Where step 15's slow opens apply: the two songs of the scratch folder (each by its whole
// name; a playlist entry that begins with one is as slow), and the install directory, which
// holds the playlist and where paths.ini is looked for. The plug-in's own folder (its
// settings) stays quick: the plug-in reads it on the host's thread, as the Parts have it.
std::vector<std::string> SongPrefixes() {
  return {fixture::Scratch("song.mp3"), fixture::Scratch("huge.iso")};
}
std::string PlaylistFolderPrefix() { return fixture::InstallDirectory() + "\\"; }

void SetOpenDelay(fuzz::Call& call, const std::string& prefix, DWORD milliseconds) {
  sim::SetOpenDelay(prefix, milliseconds);
  std::vector<fuzz::OpenDelay>& delays = call.openDelays;
  for (auto it = delays.begin(); it != delays.end(); ++it)
    if (it->prefix == prefix) {
      delays.erase(it);
      break;
    }
  if (milliseconds > 0) delays.push_back({prefix, milliseconds});
}

// Step 15: the player's answer delay, the songs' and the playlist folder's open delays, and
// then a wait of the host between chat lines, during which a piece of file work that ended
// late may end.
void SlowDown(const std::string& text, fuzz::Call& call) {
  std::istringstream numbers(text);
  call.answerDelayMs = Milliseconds(numbers);
  if (call.player != nullptr) sim::SetAnswerDelay(call.player, call.answerDelayMs);
  DWORD songs = Milliseconds(numbers);
  for (const std::string& prefix : SongPrefixes()) SetOpenDelay(call, prefix, songs);
  SetOpenDelay(call, PlaylistFolderPrefix(), Milliseconds(numbers));
  DWORD pause = Milliseconds(numbers);
  if (pause == 0) return;
  call.clockBefore = GetTickCount();
  sim::AdvanceClock(pause);
  call.clockAfter = GetTickCount();
  fuzz::FollowClock(call);
}

void MakeHugeFile(const std::string& text) {
  const std::string path = fixture::Scratch("huge.iso");
  fixture::WriteFileBytes(path, "");
  if (truncate(path.c_str(), kHugeSizes[ByteAt(text, 0) % 5]) != 0)
    fuzz::Require(false, "cannot make the sparse file %s", path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> steps = fuzz::SplitParts(data, size, kMaxSteps);
  fixture::ResetPlugin();
  sim::SetProcessId(kProcessId);
  fixture::WriteFileBytes(fixture::Scratch("song.mp3"), "ID3 a song");

  fuzz::Call call;  // the session's lasting set-up; each step fills what its call leaves
  call.processId = kProcessId;
  answersNow = &call.answers;
  call.playlistPath = fixture::PlaylistPath();
  fixture::WriteFileBytes(call.playlistPath, call.playlist);
  call.registered = true;
  sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());

  fixture::FakeMessenger messenger;
  messenger.name = u"Me";
  fixture::StartPlugin(&messenger);
  call.what = "the first start, without a settings file";
  ExpectStart(call);

  std::string session;  // what happened so far, for the report
  for (size_t i = 0; i < steps.size(); ++i) {
    // The last part takes the rest of a long input, NUL bytes and all: a step ends at its
    // first NUL, as every text the host hands over does.
    std::string step = steps[i].substr(0, steps[i].find('\0'));
    if (step.empty()) continue;
    unsigned char op = static_cast<unsigned char>(step[0]) % kStepKinds;
    std::string text = step.substr(1);
    session +=
        "\n  step " + std::to_string(i) + " op " + std::to_string(op) + ": " + fixture::Show(text);
    switch (op) {
      case 0: {
        // One choice past the words: the rest of the step is the word, with no argument.
        const size_t words = std::size(kWords);
        size_t choice = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (words + 1);
        std::string rest = text.empty() ? std::string() : text.substr(1);
        std::string word = choice < words ? kWords[choice] : rest;
        call.argument = choice < words ? rest : std::string();
        call.displayName = fuzz::StartsWithWord(word, "/xstnick", true)
                               ? fuzz::SavedName(&messenger)
                               : std::string(PluginState.savedNickname);
        call.boxes.clear();
        call.what = "word " + fixture::Show(word) + " in the session" + session;
        if (call.player != nullptr) sim::ClearMessages(call.player);
        fuzz::RunCommand(word, call);
        break;
      }
      case 1:
        call.what = "tag " + fixture::Show(text) + " in the session" + session;
        fuzz::RunSongTag(text, call);
        break;
      case 2:
        if (call.player != nullptr) sim::DestroyTopWindow(call.player);
        call.kind = fuzz::PlayerKindOf(text);
        call.caption = text.empty() ? std::string() : text.substr(1);
        call.player = StartSessionPlayer(call.kind, call.caption);
        sim::SetAnswerDelay(call.player, call.answerDelayMs);
        call.hung = false;
        break;
      case 3:
        if (call.player != nullptr) sim::DestroyTopWindow(call.player);
        call.player = nullptr;
        call.hung = false;
        break;
      case 4:
        if (call.player != nullptr) {
          call.hung = !call.hung;
          sim::SetHung(call.player, call.hung);
        }
        break;
      case 5:
        if (call.player != nullptr) {
          call.caption = text;
          sim::SetCaption(call.player, text);
        }
        break;
      case 6: {
        std::istringstream numbers(text);
        std::string number;
        fixture::PlayerAnswers& answers = call.answers;
        int32_t* fields[] = {&answers.positionMs, &answers.lengthSeconds, &answers.sampleRateKhz,
                             &answers.bitrateKbps, &answers.playlistIndex};
        for (int32_t* field : fields)
          if (numbers >> number) *field = fuzz::ParseNumber(number);
        break;
      }
      case 7:
        call.playlist = fuzz::Replace(text, "@/", fixture::Scratch(""));
        fixture::WriteFileBytes(call.playlistPath, call.playlist);
        break;
      case 8:
        messenger.name.clear();
        for (unsigned char c : text) messenger.name.push_back(static_cast<char16_t>(c));
        break;
      case 9:
        call.registered = !call.registered;
        if (call.registered)
          sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());
        else
          sim::DeleteRegistryKey(kWinampRegistryKey);
        break;
      case 10:
        OtherWindowSaves(text, call);
        break;
      case 11:
        HoldOrLetGo(call);
        break;
      case 12:
        PlantFile(text, call);
        break;
      case 13:
        call.what = "the stop and a new start in the session" + session;
        Restart(call, messenger);
        break;
      case 14:
        MakeHugeFile(text);
        break;
      case 15:
        SlowDown(text, call);
        break;
    }
  }
  call.what = "the stop at the end of the session" + session;
  fuzz::RunStop(call);
  sim::ReleaseFile(fixture::SettingsPath());
  return 0;
}
