// Shared ground for the unit tests: a fresh plug-in state and simulated desktop per test,
// a scratch folder, simulated players and a messenger object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "player/song_info.h"
#include "plugin/plugin_state.h"
#include "tests/support/stand_ins.h"

namespace fixture {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The messages a window received, as text for readable failure messages.
std::string Describe(const std::vector<sim::Message>& messages);

}  // namespace fixture

// Each test starts from a zeroed PluginState, a fresh desktop and an empty scratch folder.
// The module path is set so that the settings file lies in that folder.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A path inside the scratch folder.
  std::string Scratch(const std::string& name) const { return scratch_ + "/" + name; }
  // What the plug-in takes for its directory: the scratch folder and "plugins\".
  std::string ModuleDirectory() const { return scratch_ + "/plugins\\"; }
  std::string SettingsPath() const { return ModuleDirectory() + "SongTicker.dat"; }
  // Initialize as the host calls it, with the module path inside the scratch folder.
  void StartPlugin(void* messenger = nullptr);

  std::string scratch_;
};
