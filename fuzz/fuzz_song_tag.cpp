// The song tag as the host hands it over from an outgoing message: only a text beginning
// with "(!XSONG" (letters in any case) is the plug-in's, any other leaves the host's buffer
// byte for byte as it was; the replacement is terminated within the host's buffer.
//
// Input: NUL-separated parts: the tag text, the stored advertisement template, and the
// player (empty: none running; else '1' Winamp 2.x, '2' Winamp 3.x, '3' MusicMatch Jukebox
// by its first byte modulo 3, then the caption).
#include <cstring>

#include "player/player_window.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "support/fuzz_support.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

namespace {

bool IsSongTag(const std::string& text) {
  static const char kTag[] = "(!xsong";
  if (text.size() < 7) return false;
  for (size_t i = 0; i < 7; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTag[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitParts(data, size, 3);
  fixture::ResetPlugin();
  const std::string& tag = parts[0];
  std::string advert = parts[1].substr(0, kTemplateWidth - 1);
  std::memcpy(PluginState.advertTemplate, advert.c_str(), advert.size() + 1);
  bool playerRuns = !parts[2].empty();
  if (playerRuns) {
    fixture::StartPlayer(fuzz::PlayerKindOf(parts[2]), parts[2].substr(1),
                         fixture::PlayerAnswers());
  }

  fixture::HostBuffer result;
  int handled = ParseTag(tag.c_str(), 0, result.data());
  fuzz::Require(std::strcmp(PluginState.advertTemplate, advert.c_str()) == 0,
                "the stored template changed for tag %s", fixture::Show(tag).c_str());
  if (!IsSongTag(tag)) {
    fuzz::Require(handled == 0, "tag %s is not ours but ParseTag answered %d",
                  fixture::Show(tag).c_str(), handled);
    fuzz::Require(result.Untouched(), "tag %s is not ours but the host buffer was written",
                  fixture::Show(tag).c_str());
    return 0;
  }
  fuzz::Require(handled == 1, "tag %s is ours but ParseTag answered %d", fixture::Show(tag).c_str(),
                handled);
  fuzz::Require(result.Terminated(), "host buffer not terminated for tag %s",
                fixture::Show(tag).c_str());
  std::string expected = expected::kPlayerNotFoundNote;
  if (playerRuns) {
    HWND window = FindPlayerWindow();
    SongInfo song;
    GatherSongInfo(window, song);
    expected = model::ExpectedSongTag(tag.substr(7), advert, song);
  }
  fuzz::Require(result.Text() == expected, "tag %s: expected %s, got %s",
                fixture::Show(tag).c_str(), fixture::Show(expected).c_str(),
                fixture::Show(result.Text()).c_str());
  return 0;
}
