// Stand-ins for the players and the host's messenger object over the simulated desktop,
// shared by the unit tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sim/sim_desktop.h"
#include "player/song_info.h"

namespace fixture {

// What a simulated player answers to the status queries.
struct PlayerAnswers {
  int32_t positionMs = 0;
  int32_t lengthSeconds = 0;
  int32_t sampleRateKhz = 0;
  int32_t bitrateKbps = 0;
  int32_t playlistIndex = 0;
  // Runs when the player is asked for its playlist index, before it answers (a real
  // player writes its playlist file then).
  std::function<void()> onPlaylistQuery;
};

const char* WindowClassOf(PlayerKind kind);
// A top-level window of the player's class answering the status queries as answers says.
HWND StartPlayer(PlayerKind kind, const std::string& caption,
                 const PlayerAnswers& answers = PlayerAnswers());

// A messenger object laid out as the host's: a method table whose slot 28 is
// GetDisplayName, which hands out a fresh BSTR of name; with hasName false it leaves the
// out-parameter untouched.
struct FakeMessenger {
  void** methods;
  std::u16string name;
  bool hasName = true;
  int calls = 0;
  FakeMessenger();
};

}  // namespace fixture
