// A whole chat session from one input: commands and song tags one after another, with the
// player changing between them (it appears, closes, turns into another kind, stops
// answering, shows a new caption, answers other status values and playlist indexes, writes
// another playlist) and the display name and the registered install directory changing
// too. After every step the result is checked against the reference model, so a state one
// command leaves behind (a stored template, the saved name, a player remembered as silent,
// the settings file) must be right for every command after it.
//
// Input: steps separated by NUL bytes, at most kMaxSteps. A step's first byte chooses what
// happens (modulo 10), the rest is its text:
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
//     holds "song.mp3", an entry that can be sent)
//   8 the text is the messenger's new display name (each byte one UTF-16 unit)
//   9 the install directory is registered, or no longer
#include <cstring>
#include <sstream>

#include "fuzz/support/command_checks.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/sim/sim_desktop.h"
#include "player/player_facts.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

namespace {

const size_t kMaxSteps = 64;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> steps = fuzz::SplitParts(data, size, kMaxSteps);
  fixture::ResetPlugin();
  fixture::WriteFileBytes(fixture::Scratch("song.mp3"), "ID3 a song");

  fuzz::Call call;  // the session's lasting set-up; each step fills what its call leaves
  answersNow = &call.answers;
  call.playlistPath = fixture::PlaylistPath();
  fixture::WriteFileBytes(call.playlistPath, call.playlist);
  call.registered = true;
  sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());

  fixture::FakeMessenger messenger;
  messenger.name = u"Me";
  fixture::StartPlugin(&messenger);

  std::string session;  // what happened so far, for the report
  for (size_t i = 0; i < steps.size(); ++i) {
    // The last part takes the rest of a long input, NUL bytes and all: a step ends at its
    // first NUL, as every text the host hands over does.
    std::string step = steps[i].substr(0, steps[i].find('\0'));
    if (step.empty()) continue;
    unsigned char op = static_cast<unsigned char>(step[0]) % 10;
    std::string text = step.substr(1);
    session +=
        "\n  step " + std::to_string(i) + " op " + std::to_string(op) + ": " + fixture::Show(text);
    switch (op) {
      case 0: {
        unsigned char choice = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 16;
        std::string rest = text.empty() ? std::string() : text.substr(1);
        std::string word = choice < 15 ? kWords[choice] : rest;
        call.argument = choice < 15 ? rest : std::string();
        call.advert = PluginState.advertTemplate;
        call.nick = PluginState.nickTemplate;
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
    }
  }
  return 0;
}
