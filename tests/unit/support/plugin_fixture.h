// The GoogleTest face of the shared test support: each test starts from a fresh plug-in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_desktop.h"
#include "player/song_info.h"
#include "plugin/plugin_state.h"
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/pending_settings.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

// Each test starts from a zeroed PluginState, no player remembered as silent, a fresh
// desktop and an empty scratch folder, with the module path inside that folder.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ResetPlugin(); }
  std::string ScratchFolder() const { return fixture::ScratchFolder(); }
  std::string Scratch(const std::string& name) const { return fixture::Scratch(name); }
  std::string ModuleDirectory() const { return fixture::ModuleDirectory(); }
  std::string SettingsPath() const { return fixture::SettingsPath(); }
  // Initialize as the host calls it, with the module path inside the scratch folder.
  void StartPlugin(void* messenger = nullptr) { fixture::StartPlugin(messenger); }
};
