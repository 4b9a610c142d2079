// A command word with its argument text, as the host hands them over, against a simulated
// player: only the fifteen words of the plug-in are answered with 1, any other leaves the
// host's buffer and the plug-in's state exactly as they were; every result is one
// terminated text within the host's buffer and is what the command promises; a template
// change is on disk when the command returns; a player that does not answer is sent one
// synchronous message per command.
//
// Input: NUL-separated parts:
//   0 the command word          1 the argument text
//   2 the player: empty for none, else '1' Winamp 2.x, '2' Winamp 3.x, '3' MusicMatch
//     Jukebox (first byte modulo 3), then the caption
//   3 the display name (each byte one UTF-16 unit)
//   4 flags: 'h' the player does not answer, 'n' the messenger gives no name, 'm' there is
//     no messenger, 'r' no install directory is registered
//   5 and 6 the stored advertisement and nick templates (as the settings file gives them)
//   7 the playlist file, in which "@/" stands for the scratch folder; the folder holds
//     "song.mp3", so "@/song.mp3" is an entry that can be sent
#include <cstdio>
#include <cstring>

#include "fuzz/support/command_checks.h"
#include "fuzz/support/fuzz_support.h"
#include "player/player_facts.h"
#include "player/song_info.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitParts(data, size, 8);
  fixture::ResetPlugin();
  const std::string& word = parts[0];
  const std::string& flags = parts[4];
  fuzz::Call call;
  call.argument = parts[1];
  call.hung = flags.find('h') != std::string::npos;

  // The stored templates come from the settings file, as at a start.
  fixture::WriteFileBytes(fixture::SettingsPath(), expected::SettingsFile(parts[5], parts[6]));
  model::ExpectedTemplates(expected::SettingsFile(parts[5], parts[6]), call.advert, call.nick);

  call.playlistPath = fixture::PlaylistPath();
  call.playlist = fuzz::Replace(parts[7], "@/", fixture::Scratch(""));
  fixture::WriteFileBytes(call.playlistPath, call.playlist);
  fixture::WriteFileBytes(fixture::Scratch("song.mp3"), "ID3 a song");
  call.registered = flags.find('r') == std::string::npos;
  if (call.registered) sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());

  if (!parts[2].empty()) {
    fixture::PlayerAnswers answers;
    answers.positionMs = 83000;
    answers.lengthSeconds = 245;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    call.kind = fuzz::PlayerKindOf(parts[2]);
    call.caption = parts[2].substr(1);
    call.answers = answers;
    call.player = fixture::StartPlayer(call.kind, call.caption, answers);
  }

  fixture::FakeMessenger messenger;
  for (unsigned char c : parts[3]) messenger.name.push_back(static_cast<char16_t>(c));
  messenger.hasName = flags.find('n') == std::string::npos;
  bool hasMessenger = flags.find('m') == std::string::npos;
  fixture::StartPlugin(hasMessenger ? &messenger : nullptr);
  fuzz::Require(call.advert == PluginState.advertTemplate && call.nick == PluginState.nickTemplate,
                "the settings file did not give the stored templates");
  call.displayName = fuzz::SavedName(hasMessenger ? &messenger : nullptr);
  if (call.player != nullptr) sim::SetHung(call.player, call.hung);
  if (call.player != nullptr) sim::ClearMessages(call.player);

  call.what = "word " + fixture::Show(word) + ", argument " + fixture::Show(call.argument) +
              ", flags " + fixture::Show(flags);
  fuzz::RunCommand(word, call);
  return 0;
}
